// The check's window, headless: results stream into the table while the
// window stays usable, even with a share that hangs; the kind filter, the CSV
// export, copying a path and choosing a movie.
#include "tests/check/CheckRecorder.h"
#include "check/window/CheckWindow.h"
#include "tests/check/HangingFileSystem.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int kindRow(const QComboBox& box, FindingKind kind)
{
    return box.findData(int(kind));
}

} // namespace

class CheckWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resultsFilterExportAndCopy();
    void hangingShareLeavesWindowUsable();
    void doubleClickChoosesTheMovie();
    void failedLoadReported();
    void exportNeverReplacesTheCatalogsFiles();

private:
    std::unique_ptr<CheckWindow> window(std::vector<MovieRecord> movies, std::shared_ptr<FileSystem> fileSystem = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mountTable;
    std::shared_ptr<HangingFileSystem> m_hanging;
    QList<Failure> m_reported;
};

// //nas/good holds a.avi; //nas/slow hangs once the hanging file system is used.
void CheckWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("good") && root.mkpath("slow"));
    QVERIFY(writeFile(root.filePath("good/a.avi"), "movie"));
    m_mountTable = root.filePath("mounts");
    QVERIFY(writeFile(m_mountTable, "//nas/good " + QFile::encodeName(root.filePath("good")) + " cifs rw 0 0\n"
                                    "//nas/slow " + QFile::encodeName(root.filePath("slow")) + " cifs rw 0 0\n"));
    m_hanging = std::make_shared<HangingFileSystem>(root.filePath("slow"));
    m_reported.clear();
}

void CheckWindowTest::cleanup()
{
    m_hanging->Release();
    QTRY_COMPARE_WITH_TIMEOUT(RunningCheckThreads(), 0, 30000);
}

std::unique_ptr<CheckWindow> CheckWindowTest::window(std::vector<MovieRecord> movies, std::shared_ptr<FileSystem> fileSystem)
{
    // Row ids that are not the movies' places: a link must carry the row's own.
    std::vector<qint64> rowids;
    for (std::size_t movie = 0; movie < movies.size(); ++movie)
        rowids.push_back(qint64(movie + 1) * 10);
    auto input = std::make_shared<CheckInput>(CheckInput{std::move(movies), R"(\\nas\good)", R"(\\nas\good)",
                                                         std::move(rowids), QDir(m_dir->path()).filePath("tarvio.mdb")});
    CheckOptions options;
    options.mountTable = m_mountTable;
    options.timeLimit = std::chrono::hours(1); // only a cancel ends a hang here
    options.fileSystem = std::move(fileSystem);
    auto source = [input]() -> Result<std::shared_ptr<const CheckInput>> { return std::shared_ptr<const CheckInput>(input); };
    return std::make_unique<CheckWindow>(source, options, [this](const Failure& failure) { m_reported.append(failure); });
}

// The save dialog's "replace it?" answered yes does not let the report land
// on the checked folder's catalog or settings file, nor through a link.
void CheckWindowTest::exportNeverReplacesTheCatalogsFiles()
{
    const QDir root(m_dir->path());
    QVERIFY(writeFile(root.filePath("tarvio.mdb"), "the catalog"));
    QVERIFY(writeFile(root.filePath("mediaserver.ini"), "[设置]"));
    QVERIFY(QFile::link(root.filePath("tarvio.mdb"), root.filePath("report.csv")));
    auto check = window({Movie("剧情", "甲", R"(\\nas\good\gone.avi)", "")});
    check->Start();
    QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);
    QVERIFY(check->Findings().rowCount() > 0); // the export button needs a row to export

    for (const char* target : {"tarvio.mdb", "mediaserver.ini", "report.csv"}) {
        m_reported.clear();
        QVERIFY(!check->ExportCsv(root.filePath(target)));
        QCOMPARE(m_reported.size(), 1);
        QCOMPARE(m_reported[0].number, EPERM);
    }
    QFile catalog(root.filePath("tarvio.mdb"));
    QVERIFY(catalog.open(QIODevice::ReadOnly));
    QCOMPARE(catalog.readAll(), QByteArray("the catalog"));
    QFile settings(root.filePath("mediaserver.ini"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QCOMPARE(settings.readAll(), QByteArray("[设置]"));
}

void CheckWindowTest::resultsFilterExportAndCopy()
{
    auto check = window({
        Movie("剧情", "甲", R"(\\nas\good\a.avi;\\nas\good\gone.avi)", ""),
        Movie("剧情", "乙", R"(\\nas\offline\b.avi)", "", "2024/1/1"),
        Movie("剧情", "丙", R"(\\nas\good\c,"引号".avi)", ""),
    });
    check->show();
    check->Start();
    QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);
    QCOMPARE(check->Findings().rowCount(), 4); // missing x2, unreachable, bad date
    QCOMPARE(check->ProgressBar().value(), 4);
    QCOMPARE(check->ProgressBar().maximum(), 4);
    QVERIFY(check->StatusLine().text().contains("发现 4 项"));

    check->KindFilter().setCurrentIndex(kindRow(check->KindFilter(), FindingKind::Missing));
    QCOMPARE(check->Table().model()->rowCount(), 2);

    // The export holds what the table shows.
    const QString csvPath = m_dir->filePath("report.csv");
    QVERIFY(check->ExportCsv(csvPath));
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"类别\",\"类型\",\"标题\",\"路径\",\"说明\"\r\n"));
    QCOMPARE(bytes.count("\r\n"), 3);
    QVERIFY(bytes.contains(R"("缺失","剧情","丙","\\nas\good\c,""引号"".avi",)"));

    check->Table().selectRow(0);
    QVERIFY(check->CopyPathButton().isEnabled());
    check->CopyPathButton().click();
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied == R"(\\nas\good\gone.avi)" || copied == R"(\\nas\good\c,"引号".avi)", qPrintable(copied));

    check->KindFilter().setCurrentIndex(0);
    QCOMPARE(check->Table().model()->rowCount(), 4);
    QVERIFY(m_reported.isEmpty());
}

// While a share hangs the window keeps answering: what was found shows, the
// cancel takes effect, and the check's thread is left to its call.
void CheckWindowTest::hangingShareLeavesWindowUsable()
{
    auto check = window({
                            Movie("剧情", "甲", R"(\\nas\offline\a.avi)", ""),
                            Movie("剧情", "乙", R"(\\nas\slow\b.avi)", ""),
                        },
                        m_hanging);
    check->show();
    check->Start();
    QTRY_VERIFY_WITH_TIMEOUT(m_hanging->Waiting() >= 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(check->Findings().rowCount(), 1, 30000); // the unmounted share, streamed
    QVERIFY(check->IsRunning());
    QVERIFY(check->CancelButton().isEnabled());

    QTest::mouseClick(&check->CancelButton(), Qt::LeftButton);
    QVERIFY(!check->IsRunning());
    QVERIFY(check->RestartButton().isEnabled());
    QVERIFY(check->StatusLine().text().contains("已取消"));
    QVERIFY(m_hanging->Waiting() >= 1);
    // The abandoned run sends nothing more to the window.
    QTest::qWait(300);
    QCOMPARE(check->Findings().rowCount(), 1);
}

void CheckWindowTest::doubleClickChoosesTheMovie()
{
    const std::vector<MovieRecord> movies = {
        Movie("剧情", "甲", R"(\\nas\good\a.avi)", "", "2024-01-01"),
        Movie("剧情", "甲", R"(\\nas\good\gone.avi)", "", "2024-01-01"),
    };
    auto check = window(movies);
    QSignalSpy chosen(check.get(), &CheckWindow::MovieChosen);
    check->show();
    check->Start();
    QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);
    check->KindFilter().setCurrentIndex(kindRow(check->KindFilter(), FindingKind::Missing));
    QCOMPARE(check->Table().model()->rowCount(), 1);

    const QModelIndex cell = check->Table().model()->index(0, 2);
    check->Table().scrollTo(cell);
    const QPoint centre = check->Table().visualRect(cell).center();
    // A view takes a double click on the row the press before it chose.
    QTest::mouseClick(check->Table().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(check->Table().viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(chosen.count(), 1);
    // The second 甲 of that date, by its row.
    QCOMPARE(chosen[0][0].toLongLong(), qint64(20));
    QCOMPARE(chosen[0][1].toString(), QStringLiteral("甲"));
}

void CheckWindowTest::failedLoadReported()
{
    CheckOptions options;
    options.mountTable = m_mountTable;
    CheckWindow check([]() -> Result<std::shared_ptr<const CheckInput>> { return Failure{14, "无法打开数据库"}; },
                      options, [this](const Failure& failure) { m_reported.append(failure); });
    check.show();
    check.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!check.IsRunning(), 30000);
    QCOMPARE(m_reported, (QList<Failure>{Failure{14, "无法打开数据库"}}));
    QVERIFY(check.StatusLine().text().contains("无法检查"));
}

QTEST_MAIN(CheckWindowTest)
#include "tst_check_window.moc"
