// The programs as the run command starts them: selvaro without a display,
// and selvaro-demo laying its demo catalog beside the program.
#include "catalog/CatalogStore.h"
#include "settings/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;

namespace {

// Maps each file under the folder, including files in subfolders, from its path relative to the
// folder to the SHA-256 of its contents. Files that cannot be opened are left out. Two snapshots
// compare equal only when no file was added, removed or changed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// Starts the demo program with the folder as its only argument. It succeeds only if the program
// finishes within 60 s with a normal exit and code 0. If asked, output and error are joined into
// *output after the run, for failure messages.
bool runDemo(const QString& folder, QString* output = nullptr)
{
    QProcess demo;
    demo.start(QStringLiteral(SELVARO_DEMO_PROGRAM), {folder});
    const bool done = demo.waitForFinished(60000) && demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(demo.readAllStandardOutput() + demo.readAllStandardError());
    return done;
}

// True only if the file opens and every byte is written. WriteOnly truncates a file that already
// exists, so its old contents are replaced.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class ProgramsTest : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void withoutDisplay_data();
    void withoutDisplay();
    void demoCatalog();
    void demoKeepsWhatExists();
};

// Help and version need no display and exit 0; a wrong command line names
// the problem, shows the usage and exits 64, before a window or a display is
// looked for.
void ProgramsTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // When the expected text is empty, the stream must be empty; otherwise it only has to contain
    // the text.
    QTest::addColumn<QString>("out"); // a text standard output holds; empty: none at all
    QTest::addColumn<QString>("err"); // a text standard error holds; empty: none at all

    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("用法：selvaro [选项] [目录]") << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("selvaro-catalog") << QString();
    // The version line is compared with its trailing newline, so nothing else may follow on the
    // same line.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("selvaro " SELVARO_VERSION "\n") << QString();
    // The folder comes before --help, and help still ends the run with exit code 0.
    QTest::newRow("help wins over a folder") << QStringList{"/srv/媒体", "--help"} << 0 << QStringLiteral("用法：") << QString();
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << 64 << QString() << QStringLiteral("未知的选项：--bogus");
    QTest::newRow("unknown short option") << QStringList{"-x", "/srv"} << 64 << QString() << QStringLiteral("未知的选项：-x");
    QTest::newRow("usage with the problem") << QStringList{"--bogus"} << 64 << QString() << QStringLiteral("用法：selvaro");
    QTest::newRow("two folders") << QStringList{"/srv/a", "/srv/b"} << 64 << QString() << QStringLiteral("只能指定一个目录");
    // An empty string given as the folder is rejected, not treated as no folder.
    QTest::newRow("empty folder") << QStringList{""} << 64 << QString() << QStringLiteral("目录不能是空的");
}

void ProgramsTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // All display variables are removed, so every row shows that these exits happen without any
    // display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SELVARO_PROGRAM), arguments);
    // Fails the row if the program is still running after 30 s.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // An empty expectation demands an empty stream, so any stray output on that stream fails the
    // row.
    if (out.isEmpty())
        QCOMPARE(output, QString());
    else
        QVERIFY2(output.contains(out), qPrintable(output));
    if (err.isEmpty())
        QCOMPARE(errors, QString());
    else
        QVERIFY2(errors.contains(err), qPrintable(errors));
}

void ProgramsTest::withoutDisplay_data()
{
    QTest::addColumn<QString>("display"); // DISPLAY; empty: none
    QTest::addColumn<QString>("said");

    QTest::newRow("none") << QString() << QStringLiteral("没有显示器");
    // As a DISPLAY left over from an earlier login: nothing answers there.
    QTest::newRow("one that does not answer") << QStringLiteral(":187") << QStringLiteral("连接不上显示器 :187（DISPLAY）");
}

// No display, or one that does not answer: a clear line that says how to run
// it, and exit code 1, not a crash.
void ProgramsTest::withoutDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, said);
    // The environment starts with no display variables. DISPLAY is put back only for rows that
    // name one, so the "none" row really has none.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SELVARO_PROGRAM), {});
    QVERIFY(program.waitForFinished(30000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // Nothing at all may go to standard output; the only message belongs on standard error.
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    // Standard error ends with a newline, so the section after it is empty and -2 picks the final
    // line with its newline. For "a\nselvaro：x\n" the sections are "a", "selvaro：x" and "", and
    // the result is "selvaro：x\n".
    const QString last = error.section(QLatin1Char('\n'), -2);
    QVERIFY2(last.startsWith(QStringLiteral("selvaro：")), qPrintable(error));
    QVERIFY2(last.contains(said), qPrintable(error));
    // The last line must end with the command to run the program under xvfb-run, with the
    // program's absolute path.
    QVERIFY2(last.endsWith(QStringLiteral("xvfb-run -a %1\n").arg(QFileInfo(QStringLiteral(SELVARO_PROGRAM)).absoluteFilePath())),
             qPrintable(error));
}

// The demo: a catalog of several movies of several types whose pictures are
// real files and whose folders are the settings' folders; a second run
// changes nothing.
void ProgramsTest::demoCatalog()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString output;
    QVERIFY2(runDemo(folder.path(), &output), qPrintable(output));

    // The picture and movie folders are read from the settings file the demo wrote into the
    // folder.
    const QString settings = QDir(folder.path()).filePath(QString::fromUtf8(SettingsFileName));
    const QString section = QString::fromUtf8(SettingsSection);
    const QString pictureFolder = ReadSetting(settings, section, QString::fromUtf8(PictureFolderKey));
    const QString movieFolder = ReadSetting(settings, section, QString::fromUtf8(MovieFolderKey));
    QVERIFY(QFileInfo(pictureFolder).isDir());
    QVERIFY(QFileInfo(movieFolder).isDir());
    // The picture folder's parent is the demo folder itself, so the pictures sit directly inside
    // it.
    QVERIFY(QFileInfo(pictureFolder).absolutePath() == QFileInfo(folder.path()).absoluteFilePath());

    Result<CatalogConnection> catalog = OpenCatalog(folder.path());
    QVERIFY(catalog);
    const auto movies = ListMovies(catalog.value());
    QVERIFY(movies);
    // Only lower bounds are checked: at least 5 movies and at least 3 types.
    QVERIFY(movies.value().size() >= 5);
    const auto types = ListTypes(catalog.value());
    QVERIFY(types);
    QVERIFY(types.value().size() >= 3);
    int fromVideo = 0;
    for (const MovieSummary& summary : movies.value()) {
        const auto movie = FetchMovie(catalog.value(), summary.rowid);
        QVERIFY(movie && movie.value());
        const MovieRecord& record = *movie.value();
        // A movie with no picture path counts as one that takes its picture from its video, so its
        // video must exist, be over 1000 bytes and lie in the movie folder.
        if (record.page.isEmpty()) {
            // A movie to take a picture from: its video is there.
            ++fromVideo;
            QVERIFY2(QFileInfo(record.ul).isFile() && QFileInfo(record.ul).size() > 1000, qPrintable(record.ul));
            QCOMPARE(QFileInfo(record.ul).absolutePath(), movieFolder);
            continue;
        }
        QCOMPARE(QFileInfo(record.page).absolutePath(), pictureFolder);
        // The picture has to decode as an image, not just exist.
        QVERIFY2(!QImageReader(record.page).read().isNull(), qPrintable(record.page));
        QCOMPARE(QFileInfo(record.ul).absolutePath(), movieFolder);
        QVERIFY(!record.man.isEmpty() && !record.note.isEmpty());
        // A date must survive a round trip through yyyy-MM-dd. An invalid date comes back empty,
        // and a date not in that exact form comes back different, so both fail.
        QCOMPARE(QDate::fromString(record.date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyy-MM-dd")), record.date);
    }
    // The build made the demo videos wherever it found ffmpeg.
    if (QFileInfo::exists(QFileInfo(QStringLiteral(SELVARO_DEMO_PROGRAM)).absolutePath() + QStringLiteral("/demo-videos")))
        QCOMPARE(fromVideo, 3);
    // Drops this test's catalog connection before the second run and the snapshot.
    catalog = Failure{};

    const QMap<QString, QByteArray> before = snapshot(folder.path());
    QVERIFY(runDemo(folder.path()));
    // Equal snapshots show that the second run added, removed or changed no file.
    QCOMPARE(snapshot(folder.path()), before);
}

// An operator's catalog, settings file and pictures are never overwritten;
// only what is missing is made.
void ProgramsTest::demoKeepsWhatExists()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // The catalog with one movie is made in its own scope, so its connection is closed before
        // the demo runs.
        Result<CatalogConnection> catalog = OpenCatalog(folder.path());
        QVERIFY(catalog);
        QCOMPARE(AppendMovie(catalog.value(), MovieRecord{QStringLiteral("纪录片"), {}, QStringLiteral("我的电影"), {}, {}, QStringLiteral("2020-01-01"), {}}).value(),
                 WriteOutcome::Done);
    }
    const QString settings = QDir(folder.path()).filePath(QString::fromUtf8(SettingsFileName));
    // A settings file of the folder's own, with one section and one key, written as CRLF lines.
    QVERIFY(writeBytes(settings, QByteArray("[\xc9\xe8\xd6\xc3]\r\nimagenetpath=\\\\srv\\pic\r\n")));
    // An empty picture folder already exists before the demo's first run.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("demo-pictures")));
    QString output;
    QVERIFY2(runDemo(folder.path(), &output), qPrintable(output));
    QStringList pictures = QDir(QDir(folder.path()).filePath(QStringLiteral("demo-pictures"))).entryList(QDir::Files);
    QVERIFY(!pictures.isEmpty());
    const QString kept = QDir(folder.path()).filePath(QStringLiteral("demo-pictures/") + pictures.first());
    // One picture is overwritten with other bytes and another is deleted. The snapshot taken next
    // records these changes as the folder's state.
    QVERIFY(writeBytes(kept, QByteArray("the operator's own picture")));
    QVERIFY(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("demo-pictures/") + pictures.last())));
    const QMap<QString, QByteArray> before = snapshot(folder.path());

    QVERIFY(runDemo(folder.path()));

    QMap<QString, QByteArray> after = snapshot(folder.path());
    // The deleted picture is made again. Once it is taken out of the comparison, everything else
    // must match, including the overwritten picture, the catalog and the settings file.
    QVERIFY(after.contains(QStringLiteral("demo-pictures/") + pictures.last())); // the missing one is made again
    after.remove(QStringLiteral("demo-pictures/") + pictures.last());
    QCOMPARE(after, before);
    Result<CatalogConnection> catalog = OpenCatalog(folder.path());
    QVERIFY(catalog);
    const auto movies = ListMovies(catalog.value());
    QVERIFY(movies);
    // The existing catalog still holds only its own one movie; no demo movies were added to it.
    QCOMPARE(movies.value().size(), std::size_t(1));
    // The existing settings file gained no movie folder key.
    QCOMPARE(ReadSetting(settings, QString::fromUtf8(SettingsSection), QString::fromUtf8(MovieFolderKey)), QString());
}

QTEST_MAIN(ProgramsTest)
#include "tst_programs.moc"
