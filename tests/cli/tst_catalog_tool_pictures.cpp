// selvaro-catalog pictures and check --media, run as a server runs them, on
// real videos made by ffmpeg: pictures only for the movies without one, a
// backup first, files already in the picture folder never written over, a
// dry run that writes nothing, and the files that cannot be played.
#include "tests/cli/CatalogToolFixture.h"
#include "tests/support/TestVideos.h"

#include <QImageReader>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

// Runs the installed selvaro-catalog as a child process against a folder that makeFolder rebuilds
// from scratch before each test, then compares the exit code, printed lines, the catalog's page
// column and the picture folder's files with exact expectations. One Installation is shared by all
// slots, so makeFolder wipes the media, movies and pictures folders before filling them again. The
// catalog's stored paths join a folder and a name with a backslash, while files on disk are made
// with '/'. The settings file written in GBK points the program at the pictures and movies
// folders. initTestCase skips every slot when ffmpeg is absent.
class tst_catalog_tool_pictures : public QObject
{
    Q_OBJECT

private:
    Installation m_install;
    QString m_folder;
    QString m_movies;
    QString m_pictures;
    // The bytes of the operator's own 英雄.jpg, compared after a run to show that the file was not
    // written over.
    QByteArray m_theirs = "a poster the operator put there";

    // A path on this disk, used to make and remove the files; the catalog stores the same file
    // with a backslash instead (see add below).
    QString movie(const QString& name) const { return m_movies + QLatin1Char('/') + name; }
    // As the fill buttons store it: the local folder setting, a backslash, the name.
    QString storedPicture(const QString& name) const { return m_pictures + QLatin1Char('\\') + name; }

    // Five movies: two without a picture whose files play, one with a
    // picture, one whose file is no video, one whose picture file is gone.
    void makeFolder()
    {
        m_folder = m_install.Path(QStringLiteral("media"));
        m_movies = m_install.Path(QStringLiteral("movies"));
        m_pictures = m_install.Path(QStringLiteral("pictures"));
        for (const QString& folder : {m_folder, m_movies, m_pictures}) {
            // Removing first matters because m_install outlives each slot: pictures made by an
            // earlier test would otherwise change the file lists compared later.
            QDir(folder).removeRecursively();
            QVERIFY(QDir().mkpath(folder));
        }
        const test::TestVideo kind = test::TestVideoKinds().front();
        const QString error = MakeTestVideo(movie(QStringLiteral("hero.mp4")), kind, 4);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFile::copy(movie(QStringLiteral("hero.mp4")), movie(QStringLiteral("other.mp4"))));
        // Copies of one real video, so every movie but 噪声 points at a file that plays.
        QVERIFY(QFile::copy(movie(QStringLiteral("hero.mp4")), movie(QStringLiteral("gone.mp4"))));
        // 50000 bytes of 'x' and no video: the file that fails with error 1601.
        QVERIFY(WriteFile(movie(QStringLiteral("noise.avi")), QByteArray(50000, 'x')));
        // The operator's file takes the name 英雄.jpg, so the picture made for the movie 英雄 must
        // take 英雄 (2).jpg.
        QVERIFY(WriteFile(m_pictures + QStringLiteral("/英雄.jpg"), m_theirs));
        {
            Result<CatalogConnection> catalog = OpenCatalog(m_folder);
            QVERIFY(catalog.ok());
            // The rows are added in this order, and the page column compared below lists them in
            // the same order.
            const auto add = [&](const QString& title, const QString& file, const QString& page) {
                return AppendMovie(catalog.value(), MovieRecord{QStringLiteral("动作"), m_movies + QLatin1Char('\\') + file,
                                                                title, {}, page, QStringLiteral("2024-01-08"), {}})
                    .ok();
            };
            QVERIFY(add(QStringLiteral("英雄"), QStringLiteral("hero.mp4"), {}));
            QVERIFY(add(QStringLiteral("有图"), QStringLiteral("other.mp4"), storedPicture(QStringLiteral("英雄.jpg"))));
            QVERIFY(add(QStringLiteral("噪声"), QStringLiteral("noise.avi"), {}));
            QVERIFY(add(QStringLiteral("图丢了"), QStringLiteral("gone.mp4"), storedPicture(QStringLiteral("丢了.jpg"))));
            // A title with characters a file name cannot hold; the tests expect its picture to be
            // named A B C.jpg. It reuses other.mp4, which is why check --media names that file
            // twice.
            QVERIFY(add(QStringLiteral("A/B: C?"), QStringLiteral("other.mp4"), {}));
        }
        QStringEncoder gbk("GBK");
        // [设置] section with CRLF lines: imagenetpath holds the pictures folder and movesnetpath
        // the movies folder.
        QVERIFY(WriteFile(SettingsFileIn(m_folder), gbk(QStringLiteral("[设置]\r\nimagenetpath=%1\r\nmovesnetpath=%2\r\n")
                                                            .arg(m_pictures, m_movies))));
    }

    // Hidden files are listed too, so a hidden leftover in the picture folder would make the
    // comparisons fail.
    QStringList pictureFiles() const { return QDir(m_pictures).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_install.IsValid());
        if (FfmpegProgram().isEmpty())
            QSKIP("Debian's ffmpeg program is not installed (scripts/install-deps.sh installs it)");
        // The video reader is placed beside the program, where the tests expect the program to
        // find it.
        QVERIFY(m_install.AddBeside(QStringLiteral(SELVARO_VIDEO_READER)));
    }

    void givesPicturesToMoviesWithout()
    {
        makeFolder();
        const Outcome outcome = m_install.Run({QStringLiteral("pictures"), QStringLiteral("--folder"), m_folder});
        // One movie's file is no video: not every movie got its picture.
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(!PrintedBackup(outcome.out).isEmpty(), qPrintable(outcome.out));
        QVERIFY(QFile::exists(PrintedBackup(outcome.out)));
        // 英雄 gets 英雄 (2).jpg, 有图 keeps its picture, 噪声 stays empty, 图丢了 keeps its stale path
        // because a path is set, and A/B: C? gets A B C.jpg.
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("page")),
                 QStringList({storedPicture(QStringLiteral("英雄 (2).jpg")), storedPicture(QStringLiteral("英雄.jpg")),
                              QString(), storedPicture(QStringLiteral("丢了.jpg")), storedPicture(QStringLiteral("A B C.jpg"))}));
        // The operator's own file keeps its bytes.
        QCOMPARE(ReadFile(m_pictures + QStringLiteral("/英雄.jpg")), m_theirs);
        QCOMPARE(pictureFiles(), QStringList({QStringLiteral("A B C.jpg"), QStringLiteral("英雄 (2).jpg"), QStringLiteral("英雄.jpg")}));
        QImageReader made(m_pictures + QStringLiteral("/英雄 (2).jpg"));
        QCOMPARE(made.format(), QByteArray("jpeg"));
        QCOMPARE(made.size(), QSize(320, 240));
        QVERIFY(outcome.out.contains(QStringLiteral("MP4/MOV · 0:04 · 320×240 · h264")));
        QVERIFY(outcome.out.contains(QStringLiteral("噪声\t\t没有截图（错误 1601）")));
        // Three rows have an empty page (英雄, 噪声, A/B: C?), and two of them get a picture.
        QVERIFY(outcome.out.contains(QStringLiteral("缺图片的电影 3 部，截图 2 部")));

        // Run again: the movies with a picture are left, the one that failed is tried again.
        const Outcome again = m_install.Run({QStringLiteral("pictures"), QStringLiteral("--folder"), m_folder});
        QCOMPARE(again.exitCode, 2);
        // Only 噪声 still has an empty page; no picture is made, so the exit code is still 2 and the
        // folder still holds 3 files.
        QVERIFY(again.out.contains(QStringLiteral("缺图片的电影 1 部，截图 0 部")));
        QCOMPARE(pictureFiles().size(), 3);
    }

    void missingPictureFilesWithMissing()
    {
        makeFolder();
        // With noise.avi gone, --missing also counts 图丢了, whose picture file does not exist: 4
        // missing, and 3 pictures are taken because 噪声's file is absent.
        QVERIFY(QFile::remove(movie(QStringLiteral("noise.avi"))));
        const Outcome outcome = m_install.Run({QStringLiteral("pictures"), QStringLiteral("--missing"), QStringLiteral("--folder"), m_folder});
        QVERIFY(outcome.out.contains(QStringLiteral("缺图片的电影 4 部，截图 3 部")));
        // Row 3 is 图丢了; its new picture is named after its title.
        QCOMPARE(ColumnTexts(m_folder, QStringLiteral("page")).at(3), storedPicture(QStringLiteral("图丢了.jpg")));
    }

    void dryRunWritesNothing()
    {
        makeFolder();
        const QByteArray before = Hash(CatalogFileIn(m_folder));
        // The hash and the folder listing together show that the dry run wrote neither the catalog
        // nor any file, such as a backup, beside it.
        const QStringList entries = Entries(m_folder);
        const QString csv = m_install.Path(QStringLiteral("report.csv"));
        QFile::remove(csv);
        const Outcome outcome = m_install.Run({QStringLiteral("pictures"), QStringLiteral("--dry-run"), QStringLiteral("--csv"),
                                               csv, QStringLiteral("--folder"), m_folder});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(Hash(CatalogFileIn(m_folder)), before);
        QCOMPARE(Entries(m_folder), entries);
        QCOMPARE(pictureFiles(), QStringList{QStringLiteral("英雄.jpg")});
        QVERIFY(outcome.out.contains(QStringLiteral("可以截图（320×240）")));
        const QString report = QString::fromUtf8(ReadFile(csv));
        // The report's fields are in double quotes, header included.
        QVERIFY(report.contains(QStringLiteral("\"行号\",\"片名\"")));
        QVERIFY(report.contains(QStringLiteral("\"噪声\"")));
        // A CSV file already there is not replaced.
        const Outcome refused = m_install.Run({QStringLiteral("pictures"), QStringLiteral("--dry-run"), QStringLiteral("--csv"),
                                               csv, QStringLiteral("--folder"), m_folder});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(QString::fromUtf8(ReadFile(csv)), report);
    }

    void checkMediaReportsUnplayableFiles()
    {
        makeFolder();
        // Cut short in the middle of its data, its index kept at the front.
        const QString faststart = movie(QStringLiteral("other.mp4"));
        QVERIFY(QFile::remove(faststart));
        QVERIFY(RunFfmpeg({QStringLiteral("-i"), movie(QStringLiteral("hero.mp4")), QStringLiteral("-c"), QStringLiteral("copy"),
                           QStringLiteral("-movflags"), QStringLiteral("+faststart"), faststart})
                    .isEmpty());
        const QByteArray full = ReadFile(faststart);
        // Halving the file keeps the index at its front but drops data, so the file is reported as
        // incomplete rather than as no video.
        QVERIFY(WriteFile(faststart, full.left(full.size() / 2)));
        const QByteArray before = Hash(CatalogFileIn(m_folder));
        const Outcome outcome = m_install.Run({QStringLiteral("check"), QStringLiteral("--media"), QStringLiteral("--folder"), m_folder});
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(outcome.out.contains(QStringLiteral("无法播放\t动作\t噪声\t%1\\noise.avi\t错误 1601").arg(m_movies)), qPrintable(outcome.out));
        QVERIFY2(outcome.out.contains(QStringLiteral("无法播放\t动作\t有图\t%1\\other.mp4\t文件不完整").arg(m_movies)), qPrintable(outcome.out));
        // hero.mp4 plays in full, so it is never named.
        QVERIFY(!outcome.out.contains(QStringLiteral("hero.mp4")));
        QVERIFY(outcome.out.contains(QStringLiteral("无法播放的影片文件：3 个"))); // other.mp4 is named twice
        // check --media only reads: the catalog's bytes are unchanged.
        QCOMPARE(Hash(CatalogFileIn(m_folder)), before);
    }
};

QTEST_GUILESS_MAIN(tst_catalog_tool_pictures)
#include "tst_catalog_tool_pictures.moc"
