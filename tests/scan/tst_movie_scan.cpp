// The scan on real folders: shares behind a mount table of the test's own, a
// catalog's known files and titles, pictures, NFOs, parts, and what it must
// pass over without hanging (FIFOs, link loops, odd names, huge NFOs).
#include "tests/support/ActAsOrdinaryUser.h"
#include "scan/KnownMovies.h"
#include "check/MoviePaths.h"
#include "scan/MovieScan.h"
#include "scan/NfoFile.h"
#include "tests/catalog/RawCatalog.h"
#include "scan/ScanAddition.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>

using namespace selvaro;

namespace {

// Every proposal gets this synopsis. proposesWhatIsNew compares a whole record against it.
const QString Synopsis = QStringLiteral("默认简介");

// Each skipped file becomes a "path | reason" line, so a test can filter on the end of a file name
// and its reason together. For example, "pipe.mkv | 不是普通文件" matches the end of the full path plus
// the reason.
QStringList skippedReasons(const ScanReport& report)
{
    QStringList lines;
    for (const SkippedFile& skipped : report.skipped)
        lines.append(skipped.path + QStringLiteral(" | ") + skipped.reason);
    return lines;
}

// Returns a pointer into report.movies, valid only while that report lives. It is null when no
// movie has exactly this name.
const ProposedMovie* movieTitled(const ScanReport& report, const QString& title)
{
    for (const ProposedMovie& movie : report.movies) {
        if (movie.record.name == title)
            return &movie;
    }
    return nullptr;
}

} // namespace

class tst_movie_scan : public QObject
{
    Q_OBJECT

private:
    // One temporary tree serves the whole class. init resets only mnt, so folders such as local,
    // elsewhere, twice and catalog stay between tests.
    QTemporaryDir m_dir;
    // The mount table written in initTestCase. It is passed through ScanOptions so the scan maps
    // the //nas shares onto folders inside m_dir.
    QString m_mountTable;

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Parent folders are made first. The default content "x" gives every file a nonzero size. A
    // failed QVERIFY here returns only from the helper, but the test is already marked failed.
    void makeFile(const QString& relative, const QByteArray& bytes = "x")
    {
        QVERIFY(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        QFile file(path(relative));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(relative));
        file.write(bytes);
    }

    // The shares are named by UNC paths with backslashes, the form the catalog stores. The mount
    // table maps \\nas\movies to mnt/movies and \\nas\pictures to mnt/pictures. today is fixed so
    // expected records hold a known date.
    ScanOptions shareOptions() const
    {
        ScanOptions options;
        options.movieFolder = QStringLiteral("\\\\nas\\movies");
        options.pictureFolder = QStringLiteral("\\\\nas\\pictures");
        options.chosenType = QStringLiteral("新片");
        options.today = QStringLiteral("2026-12-13");
        options.defaultSynopsis = Synopsis;
        options.mountTable = m_mountTable;
        return options;
    }

    // Builds a catalog from rows of {type, stored path, title}, calling Seal after all the Add
    // calls. The locator resolves stored paths through the same mount table and folder settings
    // the scan uses.
    KnownMovies known(const ScanOptions& options, const QList<QStringList>& movies) const
    {
        const PathLocator locator(PathResolver(options.mountTable), options.movieFolder, options.pictureFolder);
        KnownMovies catalog;
        for (const QStringList& movie : movies)
            catalog.Add(locator, movie.at(0), movie.at(1), movie.at(2));
        catalog.Seal();
        return catalog;
    }

    // Runs before every test function and every data row. mnt is removed and the two mounted
    // folders are made again, empty, so files from one test never show up in another. mnt/gone is
    // never made, so that share's mount point is missing.
    void resetShare()
    {
        QDir(path("mnt")).removeRecursively();
        QVERIFY(QDir().mkpath(path("mnt/movies")));
        QVERIFY(QDir().mkpath(path("mnt/pictures")));
    }

private slots:
    // The table uses the mounts format: source, mount point, type, options, dump, pass. The gone
    // entry points at a folder that does not exist, which gives unreachableShare its "mount point
    // gone" case.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_mountTable = path("mounts");
        QFile mounts(m_mountTable);
        QVERIFY(mounts.open(QIODevice::WriteOnly));
        mounts.write("//nas/movies " + QFile::encodeName(path("mnt/movies")) + " cifs rw 0 0\n"
                     "//nas/pictures " + QFile::encodeName(path("mnt/pictures")) + " cifs rw 0 0\n"
                     "//nas/gone " + QFile::encodeName(path("mnt/gone")) + " cifs rw 0 0\n");
    }

    void init() { resetShare(); }

    // A share as operators fill it: each kind of new movie, and the fields it gets.
    void proposesWhatIsNew()
    {
        // The title sits behind a bracketed site prefix and tags. The picture is found in the
        // picture folder by title even though the extension is in capitals.
        makeFile("mnt/movies/动作/[电影天堂www.dy2018.com]功夫BD国语中字.mkv");
        makeFile("mnt/pictures/功夫.JPG");
        // A generic file name, so the title comes from the NFO beside it, the folder name being a
        // fallback.
        makeFile("mnt/movies/The Matrix (1999)/movie.mkv");
        makeFile("mnt/movies/The Matrix (1999)/poster.jpg");
        makeFile("mnt/movies/The Matrix (1999)/movie.nfo",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<movie><title>黑客帝国</title>"
                 "<actor><name>基努·里维斯</name><role>Neo</role></actor><actor><name>凯瑞-安·莫斯</name></actor>"
                 "<plot>一名黑客发现世界是假的。</plot><genre>科幻</genre><genre>动作</genre></movie>\n"
                 "https://www.themoviedb.org/movie/603\n");
        // CD2 is written before CD1, so the order of the parts joined in ul does not follow
        // creation order.
        makeFile("mnt/movies/泰坦尼克号CD2.rmvb");
        makeFile("mnt/movies/泰坦尼克号CD1.rmvb");
        // The catalog holds this title at another path, so the file is proposed but flagged
        // titleInCatalog.
        makeFile("mnt/movies/霸王别姬.1993.BluRay.1080p.mkv");
        makeFile("mnt/movies/已收录.mkv");
        makeFile("mnt/movies/Odd.Case.MKV");

        ScanOptions options = shareOptions();
        // The catalog spells its files in another case: on a share that is the same file.
        const KnownMovies catalog = known(options, {{"动作", "\\\\NAS\\Movies\\已收录.MKV", "已收录"},
                                                    {"剧情", "\\\\nas\\movies\\旧\\霸王别姬.rmvb", "霸王别姬"},
                                                    {"动作", "\\\\nas\\movies\\odd.case.mkv", "Odd"}});
        // Four movies are new: 功夫, 黑客帝国, 泰坦尼克号 (both parts as one movie) and 霸王别姬. 已收录 and
        // Odd.Case are already in the catalog despite the case difference, so alreadyInCatalog is
        // 2.
        const ScanReport report = ScanForNewMovies(options, catalog, {});
        QVERIFY(report.unreachable.empty());
        QCOMPARE(report.movies.size(), size_t(4));
        QCOMPARE(report.alreadyInCatalog, 2);

        const ProposedMovie* kungFu = movieTitled(report, QStringLiteral("功夫"));
        QVERIFY(kungFu);
        // The record fields are type, ul, name, man, page, date and note. With no NFO, man is
        // empty, note is the default synopsis and the date is options.today.
        QCOMPARE(kungFu->record, (MovieRecord{QStringLiteral("动作"),
                                              QStringLiteral("\\\\nas\\movies\\动作\\[电影天堂www.dy2018.com]功夫BD国语中字.mkv"),
                                              QStringLiteral("功夫"), QString(), QStringLiteral("\\\\nas\\pictures\\功夫.JPG"),
                                              QStringLiteral("2026-12-13"), Synopsis}));
        QCOMPARE(kungFu->source, TitleSource::FileName);

        const ProposedMovie* matrix = movieTitled(report, QStringLiteral("黑客帝国"));
        QVERIFY(matrix);
        QCOMPARE(matrix->source, TitleSource::Nfo);
        QCOMPARE(matrix->record.type, QStringLiteral("科幻")); // the folder names no catalog type
        // Actor names are joined with a full-width semicolon; the role Neo is dropped.
        QCOMPARE(matrix->record.man, QStringLiteral("基努·里维斯；凯瑞-安·莫斯"));
        QCOMPARE(matrix->record.note, QStringLiteral("一名黑客发现世界是假的。"));
        QCOMPARE(matrix->record.page, QStringLiteral("\\\\nas\\movies\\The Matrix (1999)\\poster.jpg"));

        const ProposedMovie* titanic = movieTitled(report, QStringLiteral("泰坦尼克号"));
        QVERIFY(titanic);
        QCOMPARE(titanic->parts, 2);
        // The parts are joined with ";" into one ul, CD1 first.
        QCOMPARE(titanic->record.ul, QStringLiteral("\\\\nas\\movies\\泰坦尼克号CD1.rmvb;\\\\nas\\movies\\泰坦尼克号CD2.rmvb"));
        // Neither a catalog folder type nor a genre applies, so the chosen type is used.
        QCOMPARE(titanic->record.type, QStringLiteral("新片"));
        QVERIFY(titanic->noPicture);
        QVERIFY(titanic->record.page.isEmpty());

        const ProposedMovie* farewell = movieTitled(report, QStringLiteral("霸王别姬"));
        QVERIFY(farewell);
        QVERIFY(farewell->titleInCatalog);
        QVERIFY(!kungFu->titleInCatalog);
    }

    // Samples, trailers, extras and disc structures are listed with a reason, never proposed.
    void skipsExtrasAndDiscs()
    {
        // Of these files, only 功夫/功夫.mkv and Sampler are movies.
        makeFile("mnt/movies/功夫/功夫.mkv");
        makeFile("mnt/movies/功夫/功夫-sample.mkv");
        makeFile("mnt/movies/功夫/Sample/功夫.mkv");
        makeFile("mnt/movies/功夫/功夫预告片.mp4");
        makeFile("mnt/movies/功夫/Trailers/a.mkv");
        makeFile("mnt/movies/英雄/VIDEO_TS/VTS_01_1.VOB");
        makeFile("mnt/movies/英雄/BDMV/STREAM/00000.m2ts");
        makeFile("mnt/movies/Sampler.2019.mkv");
        const ScanReport report = ScanForNewMovies(shareOptions(), KnownMovies(), {});
        QStringList titles;
        for (const ProposedMovie& movie : report.movies)
            titles.append(movie.record.name);
        // "Sampler" merely begins with the same letters as "sample", so it is proposed. The six
        // skipped entries are the sample file, the Sample folder's file, the trailer, the Trailers
        // folder's file, VIDEO_TS and BDMV. Each disc structure is reported once, by its folder.
        QCOMPARE(titles, QStringList({QStringLiteral("Sampler"), QStringLiteral("功夫")}));
        const QStringList skipped = skippedReasons(report);
        QCOMPARE(skipped.size(), 6);
        QVERIFY2(skipped.filter(QStringLiteral("VIDEO_TS | 光盘结构（VIDEO_TS）")).size() == 1, qPrintable(skipped.join('\n')));
        QVERIFY2(skipped.filter(QStringLiteral("BDMV | 光盘结构（BDMV）")).size() == 1, qPrintable(skipped.join('\n')));
        QVERIFY(skipped.filter(QStringLiteral("功夫-sample.mkv | 样片")).size() == 1);
        QVERIFY(skipped.filter(QStringLiteral("功夫预告片.mp4 | 样片")).size() == 1);
    }

    // Where the movie folder cannot be reached, nothing is proposed: its files
    // are not "all new".
    void unreachableShare_data()
    {
        QTest::addColumn<QString>("movieFolder");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("why");
        // The share does not appear in the mount table at all.
        QTest::newRow("share not mounted") << "\\\\other\\movies" << QStringList() << "共享 \\\\other\\movies 没有挂载";
        // The share is in the mount table, but its mount point folder is missing.
        QTest::newRow("mount point gone") << "\\\\nas\\gone" << QStringList() << "无法访问";
        QTest::newRow("no setting") << "" << QStringList() << "没有设置电影文件夹";
        // A drive letter has no meaning on this system, so it cannot be opened.
        QTest::newRow("drive letter") << "D:\\movies" << QStringList() << "不是本机能打开的路径";
        // The movie folder itself is reachable, but an explicit source is not, and that alone
        // makes the scan unreachable.
        QTest::newRow("source missing") << "\\\\nas\\movies" << QStringList{"/nonexistent/selvaro-scan"} << "文件夹不存在";
    }

    void unreachableShare()
    {
        QFETCH(QString, movieFolder);
        QFETCH(QStringList, sources);
        QFETCH(QString, why);
        // A movie exists on the share, so an empty result shows the scan refused to run, not that
        // it found nothing.
        makeFile("mnt/movies/功夫.mkv");
        ScanOptions options = shareOptions();
        options.movieFolder = movieFolder;
        options.sources = sources;
        const ScanReport report = ScanForNewMovies(options, KnownMovies(), {});
        QVERIFY(report.movies.empty());
        QCOMPARE(report.unreachable.size(), size_t(1));
        QVERIFY2(report.unreachable.front().reason.contains(why), qPrintable(report.unreachable.front().reason));
    }

    // A local folder setting: paths stored as the buttons store them there,
    // and names compared exactly.
    void localSetting()
    {
        makeFile("local/movies/新片/功夫.mkv");
        makeFile("local/movies/英雄.mkv");
        ScanOptions options = shareOptions();
        options.movieFolder = path("local/movies");
        options.pictureFolder = path("local/pictures");
        // The catalog stores a local path with a backslash separator and a capitalised extension.
        // Local names are compared exactly, so 英雄.mkv is proposed again.
        const KnownMovies catalog = known(options, {{"动作", path("local/movies") + "\\英雄.MKV", "英雄"}});
        const ScanReport report = ScanForNewMovies(options, catalog, {});
        QStringList files;
        for (const ProposedMovie& movie : report.movies)
            files.append(movie.record.ul);
        // Below a local setting, stored paths continue with backslashes, just as they do below a
        // share.
        QCOMPARE(files, QStringList({path("local/movies") + QStringLiteral("\\新片\\功夫.mkv"),
                                     path("local/movies") + QStringLiteral("\\英雄.mkv")}));

        // A chosen folder outside every setting and share: local paths.
        makeFile("elsewhere/天下无贼.mkv");
        // sources replaces the default source, the movie folder. The second scan finds one movie,
        // so only elsewhere is scanned.
        options.sources = QStringList{path("elsewhere")};
        const ScanReport chosen = ScanForNewMovies(options, catalog, {});
        QCOMPARE(chosen.movies.size(), size_t(1));
        // A folder under no setting or share keeps its plain local path with forward slashes.
        QCOMPARE(chosen.movies.front().record.ul, path("elsewhere/天下无贼.mkv"));
    }

    // Whatever lies on the share, the scan ends, opens nothing it should not
    // and says what it passed over.
    void badInput()
    {
        makeFile("mnt/movies/好.mkv");
        // An NFO that declares entities. The movie is still proposed, and the refusal is put in
        // its note.
        makeFile("mnt/movies/好.nfo", QByteArray("<!DOCTYPE movie [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                 "<movie><title>&b;&b;&b;&b;</title></movie>"));
        // Qt cannot create a name that is not valid UTF-8. So the file is made under a valid name,
        // renamed to a plain one, and given its raw bytes through ::rename.
        makeFile(QString::fromUtf8("mnt/movies/bad-\xef\xbf\xbd.mkv"));
        QVERIFY(QFile::rename(path(QString::fromUtf8("mnt/movies/bad-\xef\xbf\xbd.mkv")), path("mnt/movies/placeholder")));
        const QByteArray badName = QFile::encodeName(path("mnt/movies")) + "/bad-\xff\xfe.mkv";
        QCOMPARE(::rename(QFile::encodeName(path("mnt/movies/placeholder")).constData(), badName.constData()), 0);
        makeFile("mnt/movies/line\nbreak.mkv");
        makeFile("mnt/movies/a;b.mkv");
        // A FIFO that looks like a movie file. Opening it would block, so it must be skipped
        // without being read.
        QCOMPARE(::mkfifo(QFile::encodeName(path("mnt/movies/pipe.mkv")).constData(), 0644), 0);
        makeFile("mnt/movies/管道/管道.mkv");
        // A FIFO in the NFO's place, next to a real movie file.
        QCOMPARE(::mkfifo(QFile::encodeName(path("mnt/movies/管道/管道.nfo")).constData(), 0644), 0);
        makeFile("mnt/movies/大/大.mkv");
        {
            QFile huge(path("mnt/movies/大/大.nfo"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(100 * 1024 * 1024)); // sparse: costs no disk
        }
        // up points back at movies, so following it would loop without end.
        QVERIFY(QDir().mkpath(path("mnt/movies/loop")));
        QCOMPARE(::symlink("..", QFile::encodeName(path("mnt/movies/loop/up")).constData()), 0);
        QCOMPARE(::symlink("nowhere.mkv", QFile::encodeName(path("mnt/movies/dangling.mkv")).constData()), 0);

        const ScanReport report = ScanForNewMovies(shareOptions(), KnownMovies(), {});
        ::unlink(badName.constData()); // QDir cannot remove a name it cannot decode
        QStringList titles;
        for (const ProposedMovie& movie : report.movies)
            titles.append(movie.record.name);
        titles.sort();
        QCOMPARE(titles, QStringList({QStringLiteral("大"), QStringLiteral("好"), QStringLiteral("管道")}));
        // NFO problems do not stop the proposal; each one is explained in the movie's note.
        QVERIFY(movieTitled(report, QStringLiteral("好"))->note.contains(QStringLiteral("声明了实体")));
        QVERIFY(movieTitled(report, QStringLiteral("大"))->note.contains(QStringLiteral("太大")));
        QVERIFY(movieTitled(report, QStringLiteral("管道"))->note.contains(QStringLiteral("不是普通文件")));

        const QString skipped = skippedReasons(report).join(QLatin1Char('\n'));
        // The undecodable bytes appear in the report escaped as text.
        QVERIFY2(skipped.contains(QStringLiteral("bad-\\xff\\xfe.mkv | 名字不是有效的 UTF-8")), qPrintable(skipped));
        // The path holds a newline, so the match starts after it.
        QVERIFY2(skipped.contains(QStringLiteral("break.mkv | 文件名含有分号或控制字符")), qPrintable(skipped));
        QVERIFY2(skipped.contains(QStringLiteral("a;b.mkv | 文件名含有分号或控制字符")), qPrintable(skipped));
        QVERIFY2(skipped.contains(QStringLiteral("pipe.mkv | 不是普通文件")), qPrintable(skipped));
        QVERIFY2(skipped.contains(QStringLiteral("dangling.mkv | 链接无法访问")), qPrintable(skipped));
        QVERIFY2(skipped.contains(QStringLiteral("loop/up | 链接形成循环")), qPrintable(skipped));
    }

    // A folder closed to the operator is listed and the rest is scanned; a
    // source that cannot be read at all is unreachable.
    void unreadableFolder()
    {
        makeFile("mnt/movies/open/英雄.mkv");
        makeFile("mnt/movies/closed/功夫.mkv");
        // Owner rwx, group and others r-x along the path, so an ordinary user can reach
        // mnt/movies/open.
        for (const char* folder : {"", "mnt", "mnt/movies", "mnt/movies/open"})
            QVERIFY(QFile::setPermissions(path(folder), QFileDevice::Permissions(0x7755)));
        // No permission bits at all, so an ordinary user can neither list nor enter closed.
        QVERIFY(QFile::setPermissions(path("mnt/movies/closed"), QFileDevice::Permissions()));
        ScanReport report;
        ScanReport closedRoot;
        {
            // Both scans run inside this block, where permissions are enforced against an ordinary
            // user. The test is skipped when that is not possible here.
            const test::ActAsOrdinaryUser nobody;
            if (!nobody.ok())
                QSKIP("cannot act as an ordinary user here");
            report = ScanForNewMovies(shareOptions(), KnownMovies(), {});
            ScanOptions options = shareOptions();
            options.sources = QStringList{path("mnt/movies/closed")};
            closedRoot = ScanForNewMovies(options, KnownMovies(), {});
        }
        // Owner permissions come back, so the temporary tree can be removed.
        QVERIFY(QFile::setPermissions(path("mnt/movies/closed"), QFileDevice::Permissions(0x7700)));
        QCOMPARE(report.movies.size(), size_t(1));
        QCOMPARE(report.movies.front().record.name, QStringLiteral("英雄"));
        // Error 13 is EACCES. The folder is listed as skipped while its sibling is still scanned.
        QVERIFY(skippedReasons(report).join('\n').contains(QStringLiteral("closed | 文件夹无法读取（错误 13：没有权限）")));
        // When the closed folder is itself the source, it is unreachable rather than skipped.
        QVERIFY(closedRoot.movies.empty());
        QCOMPARE(closedRoot.unreachable.size(), size_t(1));
    }

    // The type: the first folder below the scanned one when the catalog has
    // that type; else the NFO's genre; else the chosen type.
    void types()
    {
        // The type is taken from the first folder below the scanned one, however deep the file
        // lies.
        makeFile("mnt/movies/动作/深/层/英雄.mkv");
        makeFile("mnt/movies/未知/功夫.mkv");
        makeFile("mnt/movies/未知/功夫.nfo", "<movie><genre>喜剧</genre></movie>");
        makeFile("mnt/movies/天下无贼.mkv");
        ScanOptions options = shareOptions();
        // The only catalog type is 动作. The row's empty path and title x exist only to supply that
        // type.
        const KnownMovies catalog = known(options, {{"动作", "", "x"}});
        const ScanReport report = ScanForNewMovies(options, catalog, {});
        QCOMPARE(movieTitled(report, QStringLiteral("英雄"))->record.type, QStringLiteral("动作"));
        // 未知 is not a catalog type, so the NFO's genre is used.
        QCOMPARE(movieTitled(report, QStringLiteral("功夫"))->record.type, QStringLiteral("喜剧"));
        QCOMPARE(movieTitled(report, QStringLiteral("天下无贼"))->record.type, QStringLiteral("新片"));
    }

    // A file is proposed only when its stored path reads back as that file:
    // a ";" or control character in any folder above it, or a "\" in a name,
    // would make the path name another file (or two).
    void unstorablePaths_data()
    {
        QTest::addColumn<bool>("localSetting"); // the movie folder setting a local folder, not a share
        QTest::addColumn<QString>("file");      // below the movie folder
        QTest::addColumn<QString>("why");
        // Every case runs under both a share setting and a local setting.
        for (const bool local : {false, true}) {
            const char* where = local ? " (local)" : " (share)";
            QTest::addRow("semicolon in a folder%s", where) << local << "A;B/movie.mkv" << "所在文件夹的名字含有分号或控制字符";
            QTest::addRow("newline in a folder%s", where) << local << "line\nfeed/movie.mkv" << "所在文件夹的名字含有分号或控制字符";
            // DEL (0x7f) counts as a control character, even two folders up from the file.
            QTest::addRow("DEL in a deeper folder%s", where) << local << "a/b\x7f" "c/d/movie.mkv" << "所在文件夹的名字含有分号或控制字符";
            QTest::addRow("tab in the name%s", where) << local << "tab\there.mkv" << "文件名含有分号或控制字符";
            QTest::addRow("backslash in the name%s", where) << local << "Back\\slash.Movie.2001.mkv" << "文件名含有反斜杠";
            QTest::addRow("backslash in a folder%s", where) << local << "Back\\slash/movie.mkv" << "所在文件夹的名字含有反斜杠";
        }
    }

    void unstorablePaths()
    {
        QFETCH(bool, localSetting);
        QFETCH(QString, file);
        QFETCH(QString, why);
        ScanOptions options = shareOptions();
        QString folder = QStringLiteral("mnt/movies");
        if (localSetting) {
            folder = QStringLiteral("local/movies");
            // init resets only mnt, so the local folder is cleared here, which keeps each row to
            // one bad file.
            QDir(path(folder)).removeRecursively();
            options.movieFolder = path(folder);
        }
        makeFile(folder + QLatin1Char('/') + file);
        // A good file next to the bad one shows that the scan goes on past it.
        makeFile(folder + QStringLiteral("/fine/英雄.mkv"));
        const ScanReport report = ScanForNewMovies(options, KnownMovies(), {});
        QCOMPARE(report.movies.size(), size_t(1));
        QCOMPARE(report.movies.front().record.name, QStringLiteral("英雄"));
        QCOMPARE(report.skipped.size(), size_t(1));
        // Exactly one entry is skipped, and it names the file's full local path, even when the
        // fault lies in a folder above it.
        QCOMPARE(report.skipped.front().path, path(folder + QLatin1Char('/') + file));
        QVERIFY2(report.skipped.front().reason.contains(why), qPrintable(report.skipped.front().reason));
    }

    // A row whose path holds "." or ".." segments, or "/" for "\", names the
    // file it leads to: the scan does not propose that file again.
    void knownInAnySpelling_data()
    {
        QTest::addColumn<bool>("localSetting");
        QTest::addColumn<QString>("row"); // after the movie folder setting
        for (const bool local : {false, true}) {
            const char* where = local ? " (local)" : " (share)";
            QTest::addRow("..%s", where) << local << "\\sub\\..\\sub\\F4.mkv";
            QTest::addRow(".%s", where) << local << "\\.\\sub\\F4.mkv";
            QTest::addRow("slashes, doubled%s", where) << local << "/sub//F4.mkv";
            if (local) // above a share's root there is nothing to climb to
                QTest::addRow("climbing out and back%s", where) << local << "\\sub\\..\\..\\movies\\sub\\F4.mkv";
        }
    }

    void knownInAnySpelling()
    {
        QFETCH(bool, localSetting);
        QFETCH(QString, row);
        ScanOptions options = shareOptions();
        QString folder = QStringLiteral("mnt/movies");
        if (localSetting) {
            folder = QStringLiteral("local/movies");
            QDir(path(folder)).removeRecursively();
            options.movieFolder = path(folder);
        }
        makeFile(folder + QStringLiteral("/sub/F4.mkv"));
        // The catalog row is the setting's own text followed by the oddly spelled rest.
        const KnownMovies catalog = known(options, {{"动作", options.movieFolder + row, "F4"}});
        const ScanReport report = ScanForNewMovies(options, catalog, {});
        QVERIFY2(report.movies.empty(), qPrintable(report.movies.empty() ? QString() : report.movies.front().record.ul));
        // The file counts as already in the catalog, not as skipped or new.
        QCOMPARE(report.alreadyInCatalog, 1);
    }

    // A symbolic link is followed only while it leads inside the folder
    // scanned, or inside another folder being scanned.
    void linksStayInside()
    {
        // outside is not under mnt, so init does not clear it.
        QDir(path("outside")).removeRecursively();
        makeFile("outside/sub/外面.mkv");
        makeFile("outside/逃出.mkv");
        makeFile("mnt/movies/real/里面.mkv");
        const auto link = [&](const QString& target, const QString& at) {
            return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(at)).constData()) == 0;
        };
        QVERIFY(link(path("outside"), "mnt/movies/away"));
        QVERIFY(link(path("outside/逃出.mkv"), "mnt/movies/逃出.mkv"));
        // An absolute link to a system folder, which must never be walked.
        QVERIFY(link(QStringLiteral("/proc"), "mnt/movies/proc"));
        // A relative link that climbs out of movies and back into real, so it stays inside.
        QVERIFY(link(QStringLiteral("../movies/real"), "mnt/movies/inner"));

        const ScanReport report = ScanForNewMovies(shareOptions(), KnownMovies(), {});
        QStringList titles;
        for (const ProposedMovie& movie : report.movies)
            titles.append(movie.record.name);
        // 里面 is reachable both through real and through inner, yet it appears once.
        QCOMPARE(titles, QStringList{QStringLiteral("里面")});
        const QString skipped = skippedReasons(report).join(QLatin1Char('\n'));
        for (const char* leaving : {"away", "逃出.mkv", "proc"})
            QVERIFY2(skipped.contains(QStringLiteral("%1 | 符号链接指向扫描的文件夹之外").arg(QString::fromUtf8(leaving))),
                     qPrintable(skipped));

        // The folder it leads to scanned too: then it leads inside.
        ScanOptions both = shareOptions();
        // With outside scanned as well, the away link now leads inside.
        both.sources = QStringList{path("mnt/movies"), path("outside")};
        const ScanReport together = ScanForNewMovies(both, KnownMovies(), {});
        QVERIFY(movieTitled(together, QStringLiteral("外面")));
        const QString passedOver = skippedReasons(together).join(QLatin1Char('\n'));
        // proc stays outside every source, so it is still reported.
        QVERIFY2(!passedOver.contains(QStringLiteral("away | 符号链接")) && passedOver.contains(QStringLiteral("proc | 符号链接")),
                 qPrintable(passedOver));
    }

    // One part already in the catalog: the others are not proposed as a movie of their own.
    void partlyKnownParts()
    {
        makeFile("mnt/movies/Titanic.CD1.avi");
        makeFile("mnt/movies/Titanic.CD2.avi");
        ScanOptions options = shareOptions();
        const KnownMovies catalog = known(options, {{"剧情", "\\\\nas\\movies\\Titanic.CD1.avi", "泰坦尼克号"}});
        const ScanReport report = ScanForNewMovies(options, catalog, {});
        QVERIFY(report.movies.empty());
        // CD2 is not offered as a movie of its own; it is listed with this reason.
        QVERIFY(skippedReasons(report).join('\n').contains(QStringLiteral("Titanic.CD2.avi | 同一部电影的其他部分已在目录中")));
    }

    void dateFromFile()
    {
        makeFile("mnt/movies/英雄.mkv");
        const timeval times[2] = {{1000000000, 0}, {1000000000, 0}}; // 2001-09-09
        QCOMPARE(::utimes(QFile::encodeName(path("mnt/movies/英雄.mkv")).constData(), times), 0);
        ScanOptions options = shareOptions();
        // The date comes from the file's modification time, not options.today.
        options.dateFromFile = true;
        const ScanReport report = ScanForNewMovies(options, KnownMovies(), {});
        QCOMPARE(report.movies.size(), size_t(1));
        // The expected date is converted with local time, as the scan's date is, so the check
        // holds in any time zone.
        QCOMPARE(report.movies.front().record.date,
                 QDateTime::fromSecsSinceEpoch(1000000000).date().toString(QStringLiteral("yyyy-MM-dd")));
    }

    void cancel()
    {
        makeFile("mnt/movies/a/英雄.mkv");
        // Cancelled before the scan starts, so the scan must notice it before proposing anything.
        const std::atomic_bool cancelled = true;
        ScanControl control;
        control.cancel = &cancelled;
        const ScanReport report = ScanForNewMovies(shareOptions(), KnownMovies(), control);
        QVERIFY(report.cancelled);
        QVERIFY(report.movies.empty());
    }

    // A share that stops answering: a folder whose listing never comes. The
    // scan waits its time limit, then proposes nothing from that share; a
    // cancel ends it at once even while the share keeps silent.
    void silentShare_data()
    {
        QTest::addColumn<QString>("silent"); // the folder that gives no answer
        QTest::addColumn<bool>("cancelWhileWaiting");
        QTest::addColumn<QString>("why");
        QTest::newRow("the share's root") << "mnt/movies" << false << "共享 \\\\nas\\movies 无法访问（文件夹";
        QTest::newRow("a folder mid-scan") << "mnt/movies/b" << false << "扫描途中文件夹";
        QTest::newRow("cancelled while it keeps silent") << "mnt/movies/b" << true << "";
    }

    void silentShare()
    {
        QFETCH(QString, silent);
        QFETCH(bool, cancelWhileWaiting);
        QFETCH(QString, why);
        makeFile("mnt/movies/a/英雄.mkv");
        makeFile("mnt/movies/b/功夫.mkv");
        makeFile("mnt/movies/c/无间道.mkv");
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
        };
        // The lister copy holds a shared pointer, so the gate outlives a scan thread still blocked
        // in it.
        const auto gate = std::make_shared<Gate>();
        const QString silentFolder = QDir::cleanPath(path(silent));
        ScanOptions options = shareOptions();
        // Only the silent folder waits on the gate; every other folder is read normally.
        options.lister = [gate, silentFolder](const QString& folder) {
            // Both sides are cleaned, so a trailing slash or doubled separator cannot hide a
            // match.
            if (QDir::cleanPath(folder) == silentFolder) {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
            }
            return ReadScanFolder(folder);
        };
        // With an hour's limit, only the cancel can end the wait within the 20 seconds allowed.
        options.timeLimit = cancelWhileWaiting ? std::chrono::hours(1) : std::chrono::milliseconds(300);
        std::atomic_bool cancelled = false;
        ScanControl control;
        control.cancel = &cancelled;
        // The scan runs on its own thread, so this thread can cancel it and later open the gate.
        auto running = std::async(std::launch::async, [&] { return ScanForNewMovies(options, KnownMovies(), control); });
        if (cancelWhileWaiting) {
            // The pause gives the scan time to reach the silent folder before the cancel.
            QTest::qWait(300);
            cancelled = true;
        }
        // The gate is opened before the verdict, so a failed check never leaves the scan thread
        // blocked. The future's destructor waits for that thread.
        const bool ended = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        QVERIFY2(ended, "the scan waited on the silent share");
        const ScanReport report = running.get();
        QCOMPARE(report.cancelled, cancelWhileWaiting);
        if (!cancelWhileWaiting) {
            QVERIFY(report.movies.empty());
            // Silence mid-scan makes the whole share unreachable: nothing from a or c is proposed
            // either.
            QCOMPARE(report.unreachable.size(), size_t(1));
            QVERIFY2(report.unreachable.front().reason.contains(why), qPrintable(report.unreachable.front().reason));
            // The 300 ms limit appears in the report as 0.3 seconds.
            QVERIFY2(report.unreachable.front().reason.contains(QStringLiteral("0.3 秒内没有应答")),
                     qPrintable(report.unreachable.front().reason));
        }
    }

    // A side-car NFO or a movie file's date on a share that stops answering
    // holds the scan up no longer than a silent folder: the movie is proposed
    // without what the read would have given, and said why.
    void silentFileRead_data()
    {
        QTest::addColumn<bool>("date");
        QTest::newRow("NFO") << false;
        QTest::newRow("file date") << true;
    }
    void silentFileRead()
    {
        QFETCH(bool, date);
        makeFile("mnt/movies/a/英雄.mkv");
        makeFile("mnt/movies/a/英雄.nfo");
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
            void Wait()
            {
                std::unique_lock lock(mutex);
                opened.wait(lock, [&] { return open; });
            }
        };
        const auto gate = std::make_shared<Gate>();
        ScanOptions options = shareOptions();
        options.watchEveryFolder = true;
        options.timeLimit = std::chrono::milliseconds(300);
        options.dateFromFile = date;
        if (date)
            options.fileDate = [gate](const QString&) {
                gate->Wait();
                return QStringLiteral("1999-01-01");
            };
        else
            options.nfoReader = [gate](const QString&) {
                gate->Wait();
                return NfoReading{};
            };
        std::atomic_bool cancelled = false;
        ScanControl control;
        control.cancel = &cancelled;
        auto running = std::async(std::launch::async, [&] { return ScanForNewMovies(options, KnownMovies(), control); });
        const bool ended = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        QVERIFY2(ended, "the scan waited on the silent file");
        const ScanReport report = running.get();
        QVERIFY(!report.cancelled);
        QCOMPARE(report.movies.size(), size_t(1));
        const ProposedMovie& movie = report.movies.front();
        QCOMPARE(movie.record.name, QStringLiteral("英雄"));
        if (date)
            QCOMPARE(movie.record.date, options.today);
        else
            QVERIFY2(movie.note.contains(QStringLiteral("0.3 秒内没有应答")), qPrintable(movie.note));
    }

    void nfo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("actors");
        QTest::addColumn<QString>("note");
        // The title is trimmed. originaltitle is read but does not replace the title.
        QTest::newRow("full") << QByteArray("<movie><title> 功夫 </title><originaltitle>Kung Fu</originaltitle>"
                                            "<actor><name>周星驰</name></actor><actor><name>元秋</name></actor></movie>")
                              << "功夫" << "周星驰|元秋" << "";
        // Text after the closing tag, such as a link, does not make the NFO malformed.
        QTest::newRow("link after it") << QByteArray("<movie><title>功夫</title></movie>\nhttps://www.imdb.com/title/tt0373074/")
                                       << "功夫" << "" << "";
        // Only a title directly under movie counts; the one inside set is ignored.
        QTest::newRow("nested title is no title") << QByteArray("<movie><set><title>合集</title></set><title>功夫</title></movie>")
                                                  << "功夫" << "" << "";
        QTest::newRow("malformed") << QByteArray("<movie><title>功夫</movie>") << "" << "" << "NFO 格式不对";
        QTest::newRow("only a link") << QByteArray("https://www.themoviedb.org/movie/9470") << "" << "" << "NFO 格式不对";
        // Any entity declaration is refused before expansion, whether it is internal or external.
        QTest::newRow("entity bomb") << QByteArray("<!DOCTYPE m [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><movie><title>&b;</title></movie>")
                                     << "" << "" << "声明了实体";
        QTest::newRow("external entity") << QByteArray("<!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><movie><title>&x;</title></movie>")
                                         << "" << "" << "声明了实体";
        // An entity XML does not define makes the NFO fail without a movie.
        QTest::newRow("undeclared entity") << QByteArray("<movie><title>&nbsp;</title></movie>") << "" << "" << "NFO";
        QTest::newRow("tv show") << QByteArray("<tvshow><title>x</title></tvshow>") << "" << "" << "不是电影的资料";
        QTest::newRow("empty") << QByteArray() << "" << "" << "NFO";
    }

    void nfo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(QString, actors);
        QFETCH(QString, note);
        const NfoReading reading = ParseNfo(bytes);
        // An empty expected note means the row expects a parsed movie.
        if (note.isEmpty()) {
            QVERIFY2(reading.movie, qPrintable(reading.note));
            QCOMPARE(reading.movie->title, title);
            QCOMPARE(reading.movie->actors.join(QLatin1Char('|')), actors);
        } else {
            QVERIFY(!reading.movie);
            QVERIFY2(reading.note.contains(note), qPrintable(reading.note));
        }
    }

    // A proposal added twice (two scans made before either added) adds each
    // movie once: the second addition reads the catalog's files again.
    void neverAddsTwice()
    {
        const QString folder = path("twice");
        QVERIFY(QDir().mkpath(folder));
        {
            // The scope closes the raw connection before the catalog is opened.
            test::RawCatalog raw(folder + QStringLiteral("/tarvio.mdb"));
            raw.exec(QString::fromLatin1(test::MovTable));
        }
        Result<CatalogConnection> catalog = OpenCatalog(folder);
        QVERIFY(catalog.ok());
        const ScanOptions options = shareOptions();
        const PathLocator locator(PathResolver(options.mountTable), options.movieFolder, options.pictureFolder);
        // The second record holds two parts in one ul.
        const std::vector<MovieRecord> proposal{
            {QStringLiteral("动作"), QStringLiteral("\\\\nas\\movies\\英雄.mkv"), QStringLiteral("英雄"), {}, {}, QStringLiteral("2026-12-13"), Synopsis},
            {QStringLiteral("动作"), QStringLiteral("\\\\nas\\movies\\功夫.mkv;\\\\nas\\movies\\功夫2.mkv"), QStringLiteral("功夫"), {}, {}, QStringLiteral("2026-12-13"), Synopsis}};
        const Result<ScanAddition> first = AddScannedMovies(catalog.value(), proposal, locator);
        QVERIFY(first.ok());
        QCOMPARE(first.value().added, 2);
        QCOMPARE(first.value().addedRowIds.size(), size_t(2));

        // The other scan spelled one file in another case: on a share, the same file.
        std::vector<MovieRecord> again = proposal;
        // Only the second part's spelling differs from the first addition, yet it is still found
        // in the catalog.
        again[1].ul = QStringLiteral("\\\\NAS\\Movies\\功夫2.MKV");
        again.push_back({QStringLiteral("动作"), QStringLiteral("\\\\nas\\movies\\新.mkv"), QStringLiteral("新"), {}, {}, QStringLiteral("2026-12-13"), Synopsis});
        const Result<ScanAddition> second = AddScannedMovies(catalog.value(), again, locator);
        QVERIFY(second.ok());
        QCOMPARE(second.value().added, 1);
        // Both earlier titles are reported as already added, in proposal order, and only 新 is
        // inserted.
        QCOMPARE(second.value().alreadyAdded, QStringList({QStringLiteral("英雄"), QStringLiteral("功夫")}));
        QCOMPARE(test::readRows(folder + QStringLiteral("/tarvio.mdb"), QStringLiteral("SELECT name FROM mov ORDER BY rowid")),
                 QList<QStringList>({{QStringLiteral("英雄")}, {QStringLiteral("功夫")}, {QStringLiteral("新")}}));
    }

    // The catalog and settings are read through a read-only connection: the
    // files stay byte for byte, and no journal appears.
    void readsCatalogReadOnly()
    {
        const QString folder = path("catalog");
        QVERIFY(QDir().mkpath(folder));
        {
            test::RawCatalog raw(folder + QStringLiteral("/tarvio.mdb"));
            raw.exec(QString::fromLatin1(test::MovTable));
            raw.insert({"动作", "\\\\nas\\movies\\英雄.mkv", "英雄", "", "", "2020-01-01", ""});
            raw.insert({"喜剧", "\\\\nas\\movies\\功夫.mkv;\\\\nas\\movies\\功夫2.mkv", "功夫", "", "", "2020-01-01", ""});
        }
        QVERIFY(WriteSetting(folder + QStringLiteral("/mediaserver.ini"), QStringLiteral("设置"), QStringLiteral("movesnetpath"),
                             QStringLiteral("\\\\nas\\movies")).ok());
        const QByteArray before = test::fileBytes(folder + QStringLiteral("/tarvio.mdb"));
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files);
        // The owner may only read the file, so any attempt to write to it would fail.
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/tarvio.mdb"), QFileDevice::ReadOwner));

        const Result<ScanCatalog> catalog = ReadScanCatalog(folder, m_mountTable);
        QVERIFY2(catalog.ok(), catalog.ok() ? "" : qPrintable(catalog.failure().description));
        QCOMPARE(catalog.value().movieFolder, QStringLiteral("\\\\nas\\movies"));
        // Types are listed in the order their rows appear.
        QCOMPARE(catalog.value().known.Types(), QStringList({QStringLiteral("动作"), QStringLiteral("喜剧")}));
        // The title matches despite the spaces around and inside it.
        QVERIFY(catalog.value().known.HasTitle(QStringLiteral(" 功 夫 ")));
        // A later part of a multi-part row counts as a known file too.
        QVERIFY(catalog.value().known.NamesFile(QStringLiteral("\\\\nas\\movies\\功夫2.mkv"), path("mnt/movies/功夫2.mkv")));
        QVERIFY(!catalog.value().known.NamesFile(QStringLiteral("\\\\nas\\movies\\功夫3.mkv"), path("mnt/movies/功夫3.mkv")));
        QCOMPARE(test::fileBytes(folder + QStringLiteral("/tarvio.mdb")), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);

        // A missing catalog fails to read, and no file is created in its place.
        const Result<ScanCatalog> missing = ReadScanCatalog(path("no-catalog"), m_mountTable);
        QVERIFY(!missing.ok());
        QVERIFY(!QFileInfo::exists(path("no-catalog/tarvio.mdb")));
    }
};

QTEST_GUILESS_MAIN(tst_movie_scan)
#include "tst_movie_scan.moc"
