// A share that stops answering, through the file-system seam: its paths are
// reported unreachable once the time limit passes, the other shares are
// checked all the same, and a cancel ends the check while the call still
// hangs. Nothing here waits for the hung call: the check must come back
// while it is still held.
#include "check/CatalogCheck.h"
#include "tests/check/CheckRecorder.h"
#include "tests/check/HangingFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// Far longer than any honest wait here: a failing check shows as a timeout,
// never as a test that hangs.
constexpr std::chrono::seconds Patience{60};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class CheckHangTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hungShareReportedUnreachable_data();
    void hungShareReportedUnreachable();
    void cancelWhileHanging();

private:
    std::shared_ptr<CheckInput> input() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mountTable;
    std::shared_ptr<HangingFileSystem> m_fileSystem;
};

// //nas/good answers; //nas/slow hangs on every call.
void CheckHangTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("good") && root.mkpath("slow"));
    QVERIFY(writeFile(root.filePath("good/a.avi"), "movie"));
    QVERIFY(writeFile(root.filePath("slow/b.avi"), "movie"));
    m_mountTable = root.filePath("mounts");
    QVERIFY(writeFile(m_mountTable, "//nas/good " + QFile::encodeName(root.filePath("good")) + " cifs rw 0 0\n"
                                    "//nas/slow " + QFile::encodeName(root.filePath("slow")) + " cifs rw 0 0\n"));
    m_fileSystem = std::make_shared<HangingFileSystem>(root.filePath("slow"));
}

void CheckHangTest::cleanup()
{
    // Let the abandoned calls come back, and their threads end, before the
    // folders go.
    m_fileSystem->Release();
    QTRY_COMPARE_WITH_TIMEOUT(RunningCheckThreads(), 0, 30000);
}

std::shared_ptr<CheckInput> CheckHangTest::input() const
{
    auto input = std::make_shared<CheckInput>();
    input->movieFolder = QStringLiteral(R"(\\nas\good)");
    input->pictureFolder = QStringLiteral(R"(\\nas\slow)");
    input->movies = {
        Movie("剧情", "甲", R"(\\nas\good\a.avi)", ""),
        Movie("剧情", "乙", R"(\\nas\slow\b.avi;\\nas\slow\c.avi)", R"(\\nas\slow\b.jpg)"),
        Movie("剧情", "丙", R"(\\nas\good\gone.avi)", ""),
        Movie("剧情", "丁", R"(\\nas\slow\d.avi)", ""),
    };
    return input;
}

void CheckHangTest::hungShareReportedUnreachable_data()
{
    QTest::addColumn<int>("limitMs");
    QTest::newRow("short limit") << 200;
    QTest::newRow("one second") << 1000;
}

void CheckHangTest::hungShareReportedUnreachable()
{
    QFETCH(int, limitMs);
    CheckOptions options;
    options.mountTable = m_mountTable;
    options.timeLimit = std::chrono::milliseconds(limitMs);
    options.fileSystem = m_fileSystem;
    CheckRecorder recorder;
    const std::atomic_bool cancel{false};

    auto done = std::async(std::launch::async, [&] { return RunCheck(input(), options, recorder, cancel); });
    QCOMPARE(done.wait_for(Patience), std::future_status::ready);
    const CheckSummary summary = done.get();
    // Back while the share still hangs: nothing waited for it.
    QVERIFY(m_fileSystem->Waiting() >= 1);

    const QList<QPair<QString, QString>> expected = {
        {"无法访问", R"(\\nas\slow)"},
        {"无法访问", R"(\\nas\slow\b.avi)"},
        {"无法访问", R"(\\nas\slow\b.jpg)"},
        {"无法访问", R"(\\nas\slow\c.avi)"},
        {"无法访问", R"(\\nas\slow\d.avi)"},
        {"缺失", R"(\\nas\good\gone.avi)"},
    };
    QCOMPARE(recorder.kindsAndPaths(), expected);
    for (const Finding& finding : recorder.findings()) {
        if (finding.kind == FindingKind::Unreachable)
            QVERIFY2(finding.detail.contains(R"(共享 \\nas\slow)") && finding.detail.contains("没有应答"),
                     qPrintable(finding.detail));
    }
    QCOMPARE(summary.checked, 6);
    QCOMPARE(summary.present, 1);
    QVERIFY(!summary.cancelled);
}

// The limit is far away; the cancel alone must end the check, soon after it
// is asked for (within a second is the aim; the bound here allows for a
// loaded machine).
void CheckHangTest::cancelWhileHanging()
{
    CheckOptions options;
    options.mountTable = m_mountTable;
    options.timeLimit = std::chrono::hours(1);
    options.fileSystem = m_fileSystem;
    CheckRecorder recorder;
    std::atomic_bool cancel{false};

    auto done = std::async(std::launch::async, [&] { return RunCheck(input(), options, recorder, cancel); });
    QTRY_VERIFY_WITH_TIMEOUT(m_fileSystem->Waiting() >= 1, 30000);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    cancel = true;
    QCOMPARE(done.wait_for(Patience), std::future_status::ready);
    const qint64 took = sinceCancel.elapsed();
    const CheckSummary summary = done.get();
    QVERIFY(summary.cancelled);
    QVERIFY(m_fileSystem->Waiting() >= 1);
    QVERIFY2(took < 10000, qPrintable(QStringLiteral("cancel took %1 ms").arg(took)));
    // What was found before the cancel is kept; the hung path is not called missing.
    QCOMPARE(recorder.count(FindingKind::Missing), 0);
}

QTEST_GUILESS_MAIN(CheckHangTest)
#include "tst_check_hang.moc"
