// A writer killed at any moment leaves a file that can be recovered: the
// file is one whole version, or a whole copy of the old version waits
// beside it. Kills land at random points; every outcome is checked, so no
// timing matters.
#include "tests/files/FileFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

class KilledRewriteTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesAWholeVersion_data();
    void killedWriterLeavesAWholeVersion();
};

namespace {

constexpr qsizetype SizeA = 300000;
constexpr qsizetype SizeB = 200000;

bool isWholeVersion(const QByteArray& bytes)
{
    return bytes == QByteArray(SizeA, 'A') || bytes == QByteArray(SizeB, 'B');
}

} // namespace

void KilledRewriteTest::killedWriterLeavesAWholeVersion_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replaced by a new file") << false;
    QTest::newRow("rewritten in place") << true;
}

void KilledRewriteTest::killedWriterLeavesAWholeVersion()
{
    QFETCH(bool, hardLinked);
    QTemporaryDir folder;
    const QString path = folder.filePath("mediaserver.ini");
    const QString copy = path + ".selvaro-old";
    QVERIFY(WriteBytes(path, QByteArray(SizeA, 'A')));
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(folder.filePath("second")).constData()) == 0);

    int copiesSeen = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(SELVARO_REWRITE_FOREVER),
                     {path, QString::number(SizeA), QString::number(SizeB)});
        QVERIFY(writer.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(2, 60));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(60000));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());

        const QByteArray file = ReadBytes(path);
        if (QFile::exists(copy)) {
            // The copy is whole, so the operator can put it back.
            ++copiesSeen;
            const QByteArray kept = ReadBytes(copy);
            QVERIFY2(isWholeVersion(kept), qPrintable(QStringLiteral("copy of %1 bytes").arg(kept.size())));
            QVERIFY(WriteBytes(path, kept));
            QVERIFY(QFile::remove(copy));
        } else {
            QVERIFY2(isWholeVersion(file), qPrintable(QStringLiteral("file of %1 bytes").arg(file.size())));
        }
        if (hardLinked)
            QCOMPARE(ReadBytes(folder.filePath("second")), ReadBytes(path));
        // Scratch files a killed writer leaves are its own, hidden or marked.
        for (const QString& name : Entries(folder.path())) {
            if (name.startsWith('.') || name.endsWith(".part"))
                QVERIFY(QFile::remove(folder.filePath(name)));
        }
    }
    qInfo("kills that left a copy of the old bytes: %d of 30", copiesSeen);
}

QTEST_GUILESS_MAIN(KilledRewriteTest)
#include "tst_killed_rewrite.moc"
