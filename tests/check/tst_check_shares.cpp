// The check on real folders behind a fake mount table: mounted, unmounted and
// dead shares, an unreadable folder, files that are no pictures, a pipe named
// as a picture, and strays; nothing is written.
#include "tests/support/ActAsOrdinaryUser.h"
#include "check/CatalogCheck.h"
#include "tests/check/CheckRecorder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::test;

namespace {

const QByteArray Jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
const QByteArray Png("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Names, sizes, kinds and modification times of everything under `root`.
QStringList snapshot(const QString& root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        struct stat s {};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &s);
        lines.append(QStringLiteral("%1 %2 %3 %4.%5").arg(info.filePath()).arg(s.st_mode).arg(s.st_size)
                         .arg(s.st_mtim.tv_sec).arg(s.st_mtim.tv_nsec));
    }
    lines.sort();
    return lines;
}

// Counts opens of files watched with inotify.
class OpenWatch
{
public:
    OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watch(const QString& path)
    {
        return m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    // Open events of each watch, by watch descriptor (1, 2, ... in order).
    QList<int> opened() const
    {
        QList<int> watches;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                watches.append(event->wd);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return watches;
    }

private:
    int m_fd;
};

} // namespace

class CheckSharesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachPathClassified();
    void deadShareNeverMissing();
    void unreadableFolderAsOrdinaryUser();
    void pipeRefusedWithoutOpening();
    void foldersOnUnmountedShare();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    CheckSummary check(const std::vector<MovieRecord>& movies, CheckRecorder& recorder,
                       const QString& movieFolder = QStringLiteral(R"(\\nas\movies)"),
                       const QString& pictureFolder = QStringLiteral(R"(\\nas\pictures)"));

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mountTable;
};

// Shares //nas/movies and //nas/pictures are mounted on real folders;
// //nas/gone is listed as mounted but its folder is gone; //nas/offline is
// not mounted at all.
void CheckSharesTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Reachable by the ordinary user of the permission case.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("mnt/movies/locked") && root.mkpath("mnt/pictures/dir.jpg") && root.mkpath("local"));
    for (const char* name : {"a.avi", "b.avi", "stray.mkv", "Thumbs.db", "locked/f.avi"})
        QVERIFY(writeFile(path(QStringLiteral("mnt/movies/") + name), "movie"));
    QVERIFY(writeFile(path("mnt/pictures/a.jpg"), Jpeg));
    QVERIFY(writeFile(path("mnt/pictures/b.png"), Png));
    QVERIFY(writeFile(path("mnt/pictures/unused.jpg"), Jpeg));
    QVERIFY(writeFile(path("mnt/pictures/notes.jpg"), "这是说明文字，不是图片。"));
    QVERIFY(writeFile(path("mnt/pictures/empty.jpg"), ""));
    QCOMPARE(::mkfifo(QFile::encodeName(path("mnt/pictures/pipe.jpg")).constData(), 0644), 0);
    QVERIFY(QFile::setPermissions(path("mnt/movies/locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    m_mountTable = path("mounts");
    const QByteArray table = "/dev/vda1 / ext4 rw 0 0\n"
                             "//nas/movies " + QFile::encodeName(path("mnt/movies")) + " cifs rw 0 0\n"
                             "//nas/pictures " + QFile::encodeName(path("mnt/pictures")) + " cifs rw 0 0\n"
                             "//nas/gone " + QFile::encodeName(path("mnt/gone")) + " cifs rw 0 0\n";
    QVERIFY(writeFile(m_mountTable, table));
}

CheckSummary CheckSharesTest::check(const std::vector<MovieRecord>& movies, CheckRecorder& recorder,
                                    const QString& movieFolder, const QString& pictureFolder)
{
    auto input = std::make_shared<CheckInput>(CheckInput{movies, movieFolder, pictureFolder, {}});
    CheckOptions options;
    options.mountTable = m_mountTable;
    // Generous: only a hang should ever reach it.
    options.timeLimit = std::chrono::seconds(60);
    const std::atomic_bool cancel{false};
    return RunCheck(input, options, recorder, cancel);
}

// Every kind a path can be, read through the mounts as the preview reads it;
// and the check leaves every file as it found it.
void CheckSharesTest::eachPathClassified()
{
    const QString local = path("local");
    const std::vector<MovieRecord> movies = {
        Movie("剧情", "甲", R"(\\nas\movies\a.avi)", R"(\\nas\pictures\a.jpg)"),
        Movie("剧情", "乙", R"(\\NAS\Movies\b.avi;\\nas\movies\gone.avi)", R"(\\nas\pictures\notes.jpg)"),
        Movie("剧情", "丙", R"(\\nas\offline\c.avi)", R"(\\nas\pictures\b.png)"),
        Movie("剧情", "丁", R"(D:\movies\d.avi;\\nas\movies\sub\e.avi)", R"(\\nas\pictures\empty.jpg)"),
        Movie("剧情", "戊", local + R"(\here.avi;\\nas\movies)", R"(\\nas\pictures\dir.jpg)"),
    };
    const QStringList before = snapshot(m_dir->path());
    CheckRecorder recorder;
    const CheckSummary summary = check(movies, recorder);

    QList<QPair<QString, QString>> expected = {
        {"不是图片", R"(\\nas\pictures\dir.jpg)"},
        {"不是图片", R"(\\nas\pictures\empty.jpg)"},
        {"不是图片", R"(\\nas\pictures\notes.jpg)"},
        {"不是文件", R"(\\nas\movies)"},
        // Folders, pipes and Windows' own files are no strays.
        {"多余文件", R"(\\nas\movies\stray.mkv)"},
        {"多余文件", R"(\\nas\pictures\unused.jpg)"},
        {"无法访问", R"(D:\movies\d.avi)"},
        {"无法访问", R"(\\nas\movies\sub\e.avi)"},
        {"无法访问", R"(\\nas\offline\c.avi)"},
        {"缺失", local + R"(\here.avi)"},
        {"缺失", R"(\\nas\movies\gone.avi)"},
    };
    std::sort(expected.begin(), expected.end());
    QCOMPARE(recorder.kindsAndPaths(), expected);
    QCOMPARE(summary.paths, 13);
    QCOMPARE(summary.checked, 13);
    QCOMPARE(summary.present, 4);
    QCOMPARE(recorder.lastDone(), 13);
    QVERIFY(summary.FoundProblems());
    QVERIFY(!summary.cancelled);

    QCOMPARE(snapshot(m_dir->path()), before);
}

// A share listed as mounted whose root folder is gone: every path on it is
// unreachable, none missing, and its folder setting is not searched for strays.
void CheckSharesTest::deadShareNeverMissing()
{
    std::vector<MovieRecord> movies;
    for (int i = 0; i < 20; ++i)
        movies.push_back(Movie("剧情", QStringLiteral("片%1").arg(i),
                               QStringLiteral(R"(\\nas\gone\%1-1.avi;\\nas\gone\%1-2.avi)").arg(i),
                               QStringLiteral(R"(\\nas\pictures\a.jpg)")));
    movies.push_back(Movie("剧情", "海报", R"(\\nas\movies\a.avi)", R"(\\nas\gone\poster.jpg)"));
    CheckRecorder recorder;
    const CheckSummary summary = check(movies, recorder, R"(\\nas\gone)", R"(\\nas\pictures)");

    QCOMPARE(recorder.count(FindingKind::Missing), 0);
    QCOMPARE(recorder.count(FindingKind::Unreachable), 41 + 1);
    for (const Finding& finding : recorder.findings()) {
        if (finding.kind == FindingKind::Unreachable)
            QVERIFY2(finding.detail.contains("根文件夹") && finding.detail.contains("不存在"), qPrintable(finding.detail));
    }
    QCOMPARE(recorder.moviesWith(FindingKind::Unreachable).count(-1), 1); // the folder setting
    QCOMPARE(summary.present, 21);
}

// A folder the operator's account cannot read hides whether its files are
// there: unreachable, not missing.
void CheckSharesTest::unreadableFolderAsOrdinaryUser()
{
    const std::vector<MovieRecord> movies = {
        Movie("剧情", "甲", R"(\\nas\movies\locked\f.avi;\\nas\movies\locked\none.avi)", R"(\\nas\pictures\a.jpg)"),
    };
    ActAsOrdinaryUser ordinary;
    if (!ordinary.ok())
        QSKIP("cannot act as an ordinary user here");
    CheckRecorder recorder;
    const CheckSummary summary = check(movies, recorder);
    QCOMPARE(recorder.count(FindingKind::Missing), 0);
    QCOMPARE(recorder.moviesWith(FindingKind::Unreachable), (QList<qsizetype>{0, 0}));
    for (const Finding& finding : recorder.findings()) {
        if (finding.kind == FindingKind::Unreachable)
            QVERIFY2(finding.detail.contains("没有权限"), qPrintable(finding.detail));
    }
    QCOMPARE(summary.present, 1);
}

// A pipe named as a picture is refused from what the folder says of it, on a
// share or a local disk, and never opened: opening one for reading could
// wait forever.
void CheckSharesTest::pipeRefusedWithoutOpening()
{
    const QString localPipe = path("local/pipe.jpg");
    QCOMPARE(::mkfifo(QFile::encodeName(localPipe).constData(), 0644), 0);
    OpenWatch opens;
    QVERIFY(opens.watch(path("mnt/pictures/pipe.jpg")));  // watch 1
    QVERIFY(opens.watch(localPipe));                      // watch 2
    QVERIFY(opens.watch(path("mnt/pictures/notes.jpg"))); // watch 3: shows the watch works

    const std::vector<MovieRecord> movies = {
        Movie("剧情", "甲", R"(\\nas\movies\a.avi)", R"(\\nas\pictures\pipe.jpg)"),
        Movie("剧情", "乙", R"(\\nas\movies\b.avi)", localPipe),
        Movie("剧情", "丙", R"(\\nas\movies\stray.mkv)", R"(\\nas\pictures\notes.jpg)"),
    };
    CheckRecorder recorder;
    check(movies, recorder);
    QCOMPARE(recorder.moviesWith(FindingKind::NotAPicture), (QList<qsizetype>{0, 1, 2}));
    QCOMPARE(opens.opened(), QList<int>{3});
}

// Folder settings on a share that is not mounted: said once each, no strays.
void CheckSharesTest::foldersOnUnmountedShare()
{
    const std::vector<MovieRecord> movies = {
        Movie("剧情", "甲", R"(\\nas\offline\movies\a.avi)", R"(\\nas\offline\pictures\a.jpg)"),
    };
    CheckRecorder recorder;
    check(movies, recorder, R"(\\nas\offline\movies)", R"(\\nas\offline\pictures)");
    const QList<QPair<QString, QString>> expected = {
        {"无法访问", R"(\\nas\offline\movies)"},
        {"无法访问", R"(\\nas\offline\movies\a.avi)"},
        {"无法访问", R"(\\nas\offline\pictures)"},
        {"无法访问", R"(\\nas\offline\pictures\a.jpg)"},
    };
    QCOMPARE(recorder.kindsAndPaths(), expected);
    for (const Finding& finding : recorder.findings())
        QVERIFY2(finding.detail.contains(R"(\\nas\offline 没有挂载)"), qPrintable(finding.detail));
}

QTEST_GUILESS_MAIN(CheckSharesTest)
#include "tst_check_shares.moc"
