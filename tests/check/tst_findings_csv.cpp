// The check's findings written as CSV: a file already at the path is
// replaced only when the caller says the operator confirmed it.
#include "check/FindingsCsv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace selvaro;

// Every row gets a fresh temporary folder and the same single finding, so the only file that can
// be at the path beforehand is the one the row writes itself.
class FindingsCsvTest : public QObject
{
    Q_OBJECT

private slots:
    void existingFile_data();
    void existingFile();
};

void FindingsCsvTest::existingFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("number"); // 0: written

    QTest::newRow("new file") << false << false << 0;
    // Without the replace flag an existing file is an error, EEXIST, and the operator's bytes must
    // still be there afterwards.
    QTest::newRow("existing file kept") << true << false << EEXIST;
    QTest::newRow("existing file replaced when confirmed") << true << true << 0;
}

void FindingsCsvTest::existingFile()
{
    QFETCH(bool, existing);
    QFETCH(bool, replace);
    QFETCH(int, number);

    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("结果.csv"));
    const QByteArray own("the operator's own file");
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(own) == own.size());
    }
    const Findings findings{{FindingKind::Missing, 0, QStringLiteral("剧情"), QStringLiteral("甲"),
                             QStringLiteral("\\\\nas\\a.avi"), QStringLiteral("文件不存在")}};

    const Status written = WriteFindingsCsv(path, findings, replace, QString());
    // A Status that converts to true stands for a successful write and is compared as 0; otherwise
    // the failure's number is compared, so EEXIST must come from the refusal itself.
    QCOMPARE(written ? 0 : written.failure().number, number);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A successful write must hold exactly the bytes FindingsCsv builds for the same findings.
    if (number == 0)
        QCOMPARE(bytes, FindingsCsv(findings).value());
    else
        QCOMPARE(bytes, own);
    // Hidden entries are listed too, so a temporary or leftover file beside the report fails every
    // row, the refused one included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("结果.csv")});
}

QTEST_MAIN(FindingsCsvTest)
#include "tst_findings_csv.moc"
