// Picture files made for movies: names safe on a Windows share, and a new
// file that never takes the place of one already there, whoever wrote it.
#include "video/PictureFile.h"
#include "video/PictureName.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file never
// compares equal to expected non-empty content.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot is a separate test, and every slot that writes files makes its own QTemporaryDir, so
// names taken in one test never affect another.
class PictureFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a title with the exact base name PictureBaseName must return; for example,
    // every character a share refuses in "A/B\C:D*E?F"G<H>I|J" becomes a single space, giving "A B
    // C D E F G H I J".
    void names_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("大话西游") << QStringLiteral("大话西游");
        QTest::newRow("characters a share refuses")
            << QStringLiteral("A/B\\C:D*E?F\"G<H>I|J") << QStringLiteral("A B C D E F G H I J");
        // Tabs, line breaks and the control character all count as breaks, and a run of them
        // together with spaces collapses to one space, so "片\t名\r\n  二\x01" becomes "片 名 二".
        QTest::newRow("control characters and runs of spaces")
            << QStringLiteral("片\t名\r\n  二\x01") << QStringLiteral("片 名 二");
        QTest::newRow("trailing dots and spaces") << QStringLiteral("  ...终结者 2... ") << QStringLiteral("终结者 2");
        // A reserved device name gets an underscore appended, even when an extension follows it,
        // as "COM1.part" becomes "COM1.part_"; "CONTACT" only begins with one and stays as it is.
        QTest::newRow("reserved DOS name") << QStringLiteral("con") << QStringLiteral("con_");
        QTest::newRow("reserved with extension") << QStringLiteral("COM1.part") << QStringLiteral("COM1.part_");
        QTest::newRow("not reserved") << QStringLiteral("CONTACT") << QStringLiteral("CONTACT");
        // When cleaning leaves nothing, or the title is empty, the expected name is the fixed
        // fallback 影片.
        QTest::newRow("nothing left") << QStringLiteral("???") << QStringLiteral("影片");
        QTest::newRow("empty") << QString() << QStringLiteral("影片");
    }

    void names()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(PictureBaseName(title), name);
    }

    // A long title is cut between whole characters: a character outside the
    // Basic Multilingual Plane (a surrogate pair) is never split.
    void longTitlesAreCutToWholeCharacters()
    {
        // Thirty 3-byte CJK characters (90 UTF-8 bytes) are followed by forty emoji of 4 UTF-8
        // bytes and two UTF-16 units each, so a cut falling in the emoji part can land between the
        // two halves of a pair.
        const QString title = QString(30, QChar(0x4E2D)) + QString::fromUcs4(U"😀").repeated(40);
        const QString name = PictureBaseName(title);
        QVERIFY(name.toUtf8().size() <= MaxPictureNameBytes);
        // The longest character here takes 4 bytes, so a result more than 4 bytes under the limit
        // would mean that more than one character was dropped.
        QVERIFY(name.toUtf8().size() > MaxPictureNameBytes - 4);
        QVERIFY(!name.back().isHighSurrogate());
        // A lone surrogate left at the end would not survive the UTF-8 round trip, so this
        // comparison also catches a split pair.
        QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
        // Even after PictureFileName adds a numbered suffix, the name must stay under 255 bytes.
        QVERIFY(PictureFileName(name, 99).toUtf8().size() < 255);
    }

    // The plain name and its "(2)" form are both taken, so the writer must go on to "(3)" and
    // leave both existing files byte for byte as they were.
    void anExistingFileIsNeverWrittenOver()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray theirs("the operator's own poster");
        for (const QString& taken : {QStringLiteral("英雄.jpg"), QStringLiteral("英雄 (2).jpg")}) {
            QFile file(dir.filePath(taken));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(theirs);
        }
        const Result<NewPicture> written = WriteNewPicture(dir.path(), QStringLiteral("英雄"), "new picture");
        QVERIFY2(written, qPrintable(written ? QString() : written.failure().description));
        QCOMPARE(written.value().fileName, QStringLiteral("英雄 (3).jpg"));
        QCOMPARE(readBytes(written.value().localPath), QByteArray("new picture"));
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("英雄.jpg"))), theirs);
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("英雄 (2).jpg"))), theirs);
        // No scratch file stays behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // A name taken by a folder or a dangling link counts as taken too: a link
    // would otherwise lead the write somewhere else.
    void aDanglingLinkIsNotFollowed()
    {
        QTemporaryDir dir;
        // QFile::link(target, link) makes "片.jpg" a symbolic link to elsewhere.jpg, which does not
        // exist.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.jpg")), dir.filePath(QStringLiteral("片.jpg"))));
        const Result<NewPicture> written = WriteNewPicture(dir.path(), QStringLiteral("片"), "x");
        QVERIFY(written);
        QCOMPARE(written.value().fileName, QStringLiteral("片 (2).jpg"));
        // If the write had followed the link, elsewhere.jpg would now exist.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("elsewhere.jpg"))));
    }

    void aMissingFolderFails()
    {
        QTemporaryDir dir;
        // The folder "gone" is never created, so the failure carries ENOENT and its description
        // names that folder.
        const Result<NewPicture> written = WriteNewPicture(dir.filePath(QStringLiteral("gone")), QStringLiteral("片"), "x");
        QVERIFY(!written);
        QCOMPARE(written.failure().number, ENOENT);
        QVERIFY(written.failure().description.contains(dir.filePath(QStringLiteral("gone"))));
    }

    // Both pictures get the same bytes; "b" is then overwritten, so its content no longer matches
    // PictureDigest("ours"), the removal is refused with EEXIST and the file stays; removing "a" a
    // second time still succeeds.
    void undoRemovesOnlyAnUnchangedPicture()
    {
        QTemporaryDir dir;
        const Result<NewPicture> kept = WriteNewPicture(dir.path(), QStringLiteral("a"), "ours");
        const Result<NewPicture> changed = WriteNewPicture(dir.path(), QStringLiteral("b"), "ours");
        QVERIFY(kept && changed);
        QFile file(changed.value().localPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone's edit");
        file.close();
        QVERIFY(RemoveWrittenPicture(kept.value().localPath, PictureDigest("ours")));
        QVERIFY(!QFile::exists(kept.value().localPath));
        const Status refused = RemoveWrittenPicture(changed.value().localPath, PictureDigest("ours"));
        QVERIFY(!refused);
        QCOMPARE(refused.failure().number, EEXIST);
        QVERIFY(QFile::exists(changed.value().localPath));
        QVERIFY(RemoveWrittenPicture(kept.value().localPath, PictureDigest("ours"))); // already gone
    }

    void encodesJpeg()
    {
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::red);
        const Result<QByteArray> jpeg = JpegBytes(image);
        QVERIFY(jpeg);
        // Only the leading bytes of the encoder's output are checked, not its pixels.
        QVERIFY(jpeg.value().startsWith("\xff\xd8\xff"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(PictureFileTest)
#include "tst_picture_file.moc"
