// Long work on the real window, headless: one operation at a time holds the
// catalog, a job's end never runs inside a wait of the window's, and closing
// the window while a job runs asks, stops it and lets it settle first.
#include "editor/MainMenus.h"
#include "editor/serverset.h"
#include "longwork/WorkGate.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/editor/EditorFixture.h"
#include "tests/transfer/ScriptedTransferDialogs.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"

#include <QAction>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::ScriptedTransferDialogs;

namespace {

bool anyMessageContains(const ScriptedMessageBox& messages, const QString& text)
{
    for (const QString& shown : MessageTexts(messages))
        if (shown.contains(text))
            return true;
    return false;
}

// Holds every thread of a pool until released, so that work started on it
// waits: a listing that must wait, a job that has not begun.
class HeldPool
{
public:
    explicit HeldPool(QThreadPool& pool) : m_pool(pool)
    {
        for (int thread = 0; thread < pool.maxThreadCount(); ++thread)
            pool.start([this] { m_release.acquire(); });
        ++m_held;
    }
    ~HeldPool() { Release(); }
    void Release()
    {
        if (m_held) {
            m_release.release(m_pool.maxThreadCount());
            m_held = 0;
        }
    }

private:
    QThreadPool& m_pool;
    QSemaphore m_release;
    int m_held = 0;
};

int movieCount(const QString& catalog)
{
    return test::readRows(catalog, QStringLiteral("SELECT count(*) FROM mov")).value(0).value(0).toInt();
}

QByteArray csvOf(int movies)
{
    QByteArray csv("片名,类型,收录日期\r\n");
    for (int movie = 0; movie < movies; ++movie)
        csv += QStringLiteral("电影%1,动作,2002-12-14\r\n").arg(movie).toUtf8();
    return csv;
}

// A folder with one movie, `csv` as in.csv and a movie folder with a few
// new films; a window on it whose import dialogs the script answers.
struct WorkWindow
{
    explicit WorkWindow(const QByteArray& csv = csvOf(2)) : window(folder.Path())
    {
        auto dialogs = std::make_unique<ScriptedTransferDialogs>();
        script = dialogs.get();
        window.form.SetTransferDialogs(std::move(dialogs));
        const QString share = QDir(folder.Path()).filePath(QStringLiteral("share"));
        ready = folder.AddMovies({Movie(QStringLiteral("剧情"), QStringLiteral("原有"), QStringLiteral("2001-01-01"))}).ok()
            && folder.WriteFile(QStringLiteral("in.csv"), csv) && QDir().mkpath(share)
            && folder.WriteFile(QStringLiteral("share/英雄.2002.mkv"), "x")
            && folder.WriteFile(QStringLiteral("share/花样年华.2000.mkv"), "x")
            && folder.WriteSettingsFile(QStringLiteral("[设置]\r\nmovesnetpath=%1\r\nimagenetpath=%2\r\n")
                                            .arg(share, QDir(folder.Path()).filePath(QStringLiteral("pictures"))))
            && window.Open();
    }

    void StartImport()
    {
        script->importFiles.enqueue(QDir(folder.Path()).filePath(QStringLiteral("in.csv")));
        script->encodings.enqueue(CsvEncoding::Utf8);
        QAction* item = MenuItem(window.form, MainMenus::Name::File, QStringLiteral("导入 CSV…"));
        QVERIFY(item);
        item->trigger();
    }
    // Until the import has read part of its file.
    bool PartWay()
    {
        const auto* progress = window.form.findChild<QProgressDialog*>();
        return progress && progress->value() > 0;
    }
    void StartScan()
    {
        QAction* item = MenuItem(window.form, MainMenus::Name::Tools, QStringLiteral("扫描新电影…"));
        QVERIFY(item);
        item->trigger();
    }

    ProgramFolder folder;
    EditorWindow window;
    ScriptedTransferDialogs* script = nullptr;
    bool ready = false;
};

// An import that takes a few seconds: long enough to act while it runs.
constexpr int LargeImport = 200000;

enum class Operation { Refresh, Undo, Redo, Restore, ChangeSelected, DeleteSelected, Scan, Import, OpenFolder };

} // namespace

class WindowWorkTest : public QObject
{
    Q_OBJECT

private slots:
    // An import that ends while the window waits for a listing (a refresh
    // after a save): its end (the list read anew, the report) comes after the
    // refresh, not inside it, where it replaced the connection the refresh
    // was still reading.
    void importEndingDuringARefreshWaitsForIt()
    {
        WorkWindow setUp;
        QVERIFY(setUp.ready);
        Form_Server& form = setUp.window.form;
        HeldPool listing(form.Work().CatalogReads());
        setUp.StartImport();
        QVERIFY(form.Work().Busy());
        // Once the import's work is done the listing may go on.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, &form, [&] {
            if (!form.Work().Busy())
                listing.Release();
        });
        poll.start();
        QVERIFY(serverset::StartUp(form).ok());
        QVERIFY(!form.Work().Busy());
        QVERIFY2(!anyMessageContains(*setUp.window.kit.messages, QStringLiteral("导入完成")),
                 "the import ended inside the refresh");
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*setUp.window.kit.messages, QStringLiteral("导入完成")), 20000);
        QCOMPARE(form.MSFlexGrid1().Rows(), 4); // header and three movies
    }

    // While an import holds the catalog, nothing else that opens, lists or
    // changes it starts: each is refused with the reason.
    void operationsWaitForAnImport_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("wanted");
        QTest::newRow("刷新") << Operation::Refresh << QStringLiteral("刷新");
        QTest::newRow("撤销") << Operation::Undo << QStringLiteral("撤销");
        QTest::newRow("重做") << Operation::Redo << QStringLiteral("重做");
        QTest::newRow("恢复备份") << Operation::Restore << QStringLiteral("恢复备份");
        QTest::newRow("批量修改") << Operation::ChangeSelected << QStringLiteral("批量修改");
        QTest::newRow("删除所选") << Operation::DeleteSelected << QStringLiteral("删除所选");
        QTest::newRow("扫描") << Operation::Scan << QStringLiteral("扫描");
        QTest::newRow("导入") << Operation::Import << QStringLiteral("导入");
        QTest::newRow("打开目录") << Operation::OpenFolder << QStringLiteral("打开目录");
    }
    void operationsWaitForAnImport()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, wanted);
        WorkWindow setUp(csvOf(LargeImport));
        QVERIFY(setUp.ready);
        Form_Server& form = setUp.window.form;
        // A change to undo, made before the import.
        QVERIFY(ClickMovie(form, QStringLiteral("原有")));
        form.Text2(2).SetText(QStringLiteral("某人"));
        form.Command3_Click(1);
        setUp.StartImport();
        QTRY_VERIFY_WITH_TIMEOUT(setUp.PartWay(), 20000);
        QVERIFY(form.Work().Busy());
        setUp.window.kit.messages->ClearHistory();
        switch (operation) {
        case Operation::Refresh: form.Command4_Click(); break;
        case Operation::Undo: form.UndoChange(); break;
        case Operation::Redo: form.RedoChange(); break;
        case Operation::Restore: form.RestoreFromBackup(); break;
        case Operation::ChangeSelected: form.ChangeSelectedMovies(); break;
        case Operation::DeleteSelected: form.DeleteSelectedMovies(); break;
        case Operation::Scan: setUp.StartScan(); break;
        case Operation::Import: setUp.StartImport(); break;
        case Operation::OpenFolder: form.OpenFolder(); break;
        }
        QCOMPARE(MessageTexts(*setUp.window.kit.messages),
                 QStringList{QStringLiteral("“导入 CSV”还没有结束，请等它结束后再%1。").arg(wanted)});
        // The import goes on undisturbed until the operator cancels it; then
        // the gate is free again.
        QVERIFY(form.Work().Busy());
        auto* progress = form.findChild<QProgressDialog*>();
        QVERIFY(progress);
        // Its 取消 button, as the operator presses it (cancel() alone does
        // not say so to the job).
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form.Work().Busy(), 60000);
        // All of it or none: a cancel that comes as it commits lets it end.
        const int movies = movieCount(setUp.folder.CatalogPath());
        QVERIFY2(movies == 1 || movies == 1 + LargeImport, qPrintable(QString::number(movies)));
    }

    // Closing the window (or 退出) while a job runs asks first. Stopping it:
    // the job is cancelled and waited for, the catalog holds none of its
    // work, and then the window goes. Going on: the window stays, the job
    // ends as it would have.
    void closingWhileAJobRuns_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("movies");
        QTest::newRow("import, stopped") << false << MsgAnswerOk << 1;
        QTest::newRow("import, not stopped") << false << MsgAnswerCancel << 1 + LargeImport;
        QTest::newRow("scan, stopped") << true << MsgAnswerOk << 1;
    }
    void closingWhileAJobRuns()
    {
        QFETCH(bool, scan);
        QFETCH(int, answer);
        QFETCH(int, movies);
        WorkWindow setUp(csvOf(LargeImport));
        QVERIFY(setUp.ready);
        Form_Server& form = setUp.window.form;
        std::optional<HeldPool> jobs;
        if (scan) {
            // The scan has not begun when the window is closed.
            jobs.emplace(form.Work().Jobs());
            setUp.StartScan();
        } else {
            setUp.StartImport();
            QTRY_VERIFY_WITH_TIMEOUT(setUp.PartWay(), 20000);
        }
        QVERIFY(form.Work().Busy());
        setUp.window.kit.messages->ClearHistory();
        setUp.window.kit.messages->QueueAnswer(answer);
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(MessageStyles(*setUp.window.kit.messages), QList<int>{MsgStyleOkCancel});
        QVERIFY(MessageTexts(*setUp.window.kit.messages).value(0).contains(scan ? QStringLiteral("扫描新电影")
                                                                                  : QStringLiteral("导入 CSV")));
        if (jobs)
            jobs->Release();
        if (answer == MsgAnswerOk) {
            QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 20000);
            QVERIFY(!form.Work().Busy());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*setUp.window.kit.messages, QStringLiteral("导入完成")), 60000);
            QVERIFY(form.isVisible());
        }
        // Stopped: none of it, or all of it where the stop came as it
        // committed; never a part.
        const int found = movieCount(setUp.folder.CatalogPath());
        if (answer == MsgAnswerOk && !scan)
            QVERIFY2(found == 1 || found == 1 + LargeImport, qPrintable(QString::number(found)));
        else
            QCOMPARE(found, movies);
    }
};

QTEST_MAIN(WindowWorkTest)
#include "tst_window_work.moc"
