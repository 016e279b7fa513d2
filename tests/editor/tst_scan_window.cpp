// 工具 → 扫描新电影… on the real window, headless: the scan off the window's
// thread, the real preview dialog (answered in place of its exec), the
// addition after a backup as one undo step, and the dialog's keyboard and
// screen-reader names.
#include "backups/CatalogBackup.h"
#include "undo/CatalogHistory.h"
#include "check/window/CheckWindow.h"
#include "tests/editor/EditorFixture.h"
#include "editor/MainMenus.h"
#include "tests/catalog/RawCatalog.h"
#include "editor/scan/ScanNewMovies.h"
#include "editor/scan/ScanPreviewDialog.h"
#include "toolkit/FlexGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// True if any box the scripted messages recorded contains the given text as a substring; false
// when none has been shown.
bool anyMessageContains(const ScriptedMessageBox& messages, const QString& text)
{
    for (const QString& shown : MessageTexts(messages))
        if (shown.contains(text))
            return true;
    return false;
}

// Builds the real preview dialog, lets the test look at it and change it,
// and answers 添加 without running its event loop.
class ScriptedPreview final : public ScanDialogs
{
public:
    // Called with the built dialog before it is answered; empty means the dialog's default checks
    // are taken as they are.
    std::function<void(ScanPreviewDialog&)> edit;
    // Counts the previews actually built, so a test can tell a scan that never reached the dialog
    // from one that did.
    int shown = 0;

    std::optional<std::vector<MovieRecord>> Preview(QWidget* parent, const ScanReport& report,
                                                    const QStringList& types) override
    {
        ++shown;
        ScanPreviewDialog dialog(report, types, parent);
        if (edit)
            edit(dialog);
        // Takes the place of exec and an Add click: the rows still checked after edit become the
        // result, as records.
        return dialog.CheckedMovies();
    }
};

// Puts a scripted preview in place of the window's dialog; none when the
// window has no scan.
ScriptedPreview* scriptPreview(Form_Server& form)
{
    // The scan object is found as a child of the form; returns nullptr when none exists, and the
    // callers' QVERIFY reports that. The form takes ownership of the scripted preview; the raw
    // pointer stays valid while the form lives.
    auto* scan = form.findChild<ScanNewMovies*>();
    if (!scan)
        return nullptr;
    auto preview = std::make_unique<ScriptedPreview>();
    ScriptedPreview* script = preview.get();
    scan->SetDialogs(std::move(preview));
    return script;
}

// Row whose title cell matches exactly, or -1 when none does, so callers can skip a missing row
// instead of dereferencing it.
int rowTitled(const QTableWidget& table, const QString& title)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, ScanPreviewDialog::Title)->text() == title)
            return row;
    }
    return -1;
}

QStringList catalogTitles(const QString& catalog)
{
    QStringList titles;
    // Ordered by rowid, so the titles come in the order the rows were inserted.
    for (const QStringList& row : test::readRows(catalog, QStringLiteral("SELECT name FROM mov ORDER BY rowid")))
        titles << row.at(0);
    return titles;
}

} // namespace

class tst_scan_window : public QObject
{
    Q_OBJECT

private slots:
    void addsCheckedMoviesAsOneStep()
    {
        ProgramFolder folder;
        // The catalog already holds 霸王别姬 under another share path. The scan must still show the
        // same title, but unchecked.
        QVERIFY(folder.AddMovies({MovieRecord{QStringLiteral("动作"), QStringLiteral("\\\\nas\\old\\霸王别姬.rmvb"),
                                              QStringLiteral("霸王别姬"), {}, {}, QStringLiteral("2001-01-01"), {}}})
                    .ok());
        const QString share = QDir(folder.Path()).filePath(QStringLiteral("share"));
        // The five files cover a title behind a bracketed prefix in a subfolder, one with year and
        // quality tags, a title already in the catalog and a movie split into CD1 and CD2.
        // Together they give four proposals.
        for (const char* file : {"动作/[电影天堂www.dy2018.com]功夫BD国语中字.mkv", "英雄.2002.BluRay.1080p.mkv",
                                 "霸王别姬.1993.mkv", "泰坦尼克号CD1.rmvb", "泰坦尼克号CD2.rmvb"}) {
            const QString path = QDir(share).filePath(QString::fromUtf8(file));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QVERIFY(folder.WriteFile(QDir(folder.Path()).relativeFilePath(path), "x"));
        }
        // The pictures folder is only named, never created, so no picture is found for any
        // proposal.
        QVERIFY(folder.WriteSettingsFile(QStringLiteral("[设置]\r\nmovesnetpath=%1\r\nimagenetpath=%2\r\n")
                                             .arg(share, QDir(folder.Path()).filePath(QStringLiteral("pictures")))));
        EditorWindow window(folder.Path());
        QVERIFY(window.Open());
        ScriptedPreview* script = scriptPreview(window.form);
        QVERIFY(script);
        QStringList shownTitles;
        bool knownUnchecked = false;
        // Records every proposed title and checks that the known title is unchecked and marked as
        // a duplicate. Then it renames one proposal and retypes another, so the catalog must show
        // edits made in the dialog.
        script->edit = [&](ScanPreviewDialog& dialog) {
            QTableWidget& table = dialog.Table();
            for (int row = 0; row < table.rowCount(); ++row)
                shownTitles << table.item(row, ScanPreviewDialog::Title)->text();
            const int known = rowTitled(table, QStringLiteral("霸王别姬"));
            knownUnchecked = known >= 0 && table.item(known, ScanPreviewDialog::Add)->checkState() == Qt::Unchecked
                && table.item(known, ScanPreviewDialog::Marks)->text().contains(QStringLiteral("目录中已有同名电影"));
            // A missing row fails the comparisons below instead of crashing here.
            if (const int titanic = rowTitled(table, QStringLiteral("泰坦尼克号")); titanic >= 0)
                table.item(titanic, ScanPreviewDialog::Title)->setText(QStringLiteral("铁达尼号"));
            if (const int hero = rowTitled(table, QStringLiteral("英雄")); hero >= 0)
                table.item(hero, ScanPreviewDialog::Type)->setText(QStringLiteral("武侠"));
        };

        QAction* item = MenuItem(window.form, MainMenus::Name::Tools, QStringLiteral("扫描新电影…"));
        QVERIFY(item);
        item->trigger();
        // The scan runs off the window's thread, so the test polls for its completion message for
        // up to 20 seconds instead of checking at once.
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("扫描完成")), 20000);
        QCOMPARE(script->shown, 1);
        shownTitles.sort();
        // Four rows from five files: the two CD parts become one proposal, and the duplicate is
        // listed, though unchecked.
        QCOMPARE(shownTitles, QStringList({QStringLiteral("功夫"), QStringLiteral("泰坦尼克号"), QStringLiteral("英雄"),
                                           QStringLiteral("霸王别姬")}));
        QVERIFY(knownUnchecked);
        QVERIFY(anyMessageContains(*window.kit.messages, QStringLiteral("添加了 3 部新电影；没有勾选的 1 部没有添加")));

        const QString catalog = folder.CatalogPath();
        QStringList titles = catalogTitles(catalog);
        // Three new movies plus the one already there: the unchecked duplicate was not added
        // twice.
        QCOMPARE(titles.size(), 4);
        QVERIFY(titles.contains(QStringLiteral("铁达尼号")));
        // The stored path is the share joined with a backslash and the file name, and the type is
        // the one chosen in the dialog, not one taken from the folder.
        QCOMPARE(test::readRows(catalog, QStringLiteral("SELECT type, ul FROM mov WHERE name = '英雄'")),
                 QList<QStringList>({{QStringLiteral("武侠"), share + QStringLiteral("\\英雄.2002.BluRay.1080p.mkv")}}));
        // Both parts of a split movie go into one ul value, separated by a semicolon, in CD order.
        QCOMPARE(test::readRows(catalog, QStringLiteral("SELECT ul FROM mov WHERE name = '铁达尼号'")).value(0).value(0),
                 share + QStringLiteral("\\泰坦尼克号CD1.rmvb;") + share + QStringLiteral("\\泰坦尼克号CD2.rmvb"));
        QCOMPARE(window.form.MSFlexGrid1().Rows(), 5); // header and four movies: the list was refreshed
        QVERIFY(!QDir(BackupFolderOf(catalog)).entryList(QDir::Files).isEmpty());

        // All three additions are one undo step, labelled with their count, so a single undo must
        // remove every one of them.
        QCOMPARE(window.form.History().UndoText(), QStringLiteral("扫描添加[3]部"));
        window.form.UndoChange();
        // Undo and redo finish on background work, so the catalog is read only after
        // AwaitSafetyWork reports it done.
        QVERIFY(AwaitSafetyWork(window.form));
        QCOMPARE(catalogTitles(catalog), QStringList({QStringLiteral("霸王别姬")}));

        // Scanned again once they are back: only the movie left unchecked is new.
        window.form.RedoChange();
        QVERIFY(AwaitSafetyWork(window.form));
        QCOMPARE(catalogTitles(catalog).size(), 4);
        QStringList again;
        // With the three back, only the duplicate is proposed again. Unchecking it (row 0, the
        // only row) means this scan must add nothing.
        script->edit = [&](ScanPreviewDialog& dialog) {
            for (int row = 0; row < dialog.Table().rowCount(); ++row)
                again << dialog.Table().item(row, ScanPreviewDialog::Title)->text();
            dialog.Table().item(0, ScanPreviewDialog::Add)->setCheckState(Qt::Unchecked);
        };
        item->trigger();
        // The test waits on the preview count rather than the completion message, which is already
        // in the history from the first scan.
        QTRY_COMPARE_WITH_TIMEOUT(script->shown, 2, 20000);
        QCOMPARE(again, QStringList({QStringLiteral("霸王别姬")}));
        QCOMPARE(catalogTitles(catalog).size(), 4);
    }

    // The check lists a movie file that no movie names; from there the
    // operator scans its folder, by the button or by Enter on the finding.
    void strayMovieFileOffersScanOfItsFolder_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("the button") << false;
        QTest::newRow("Enter on the finding") << true;
    }

    void strayMovieFileOffersScanOfItsFolder()
    {
        QFETCH(bool, byEnter);
        ProgramFolder folder;
        const QString share = QDir(folder.Path()).filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(share));
        // The catalog names 霸王别姬.mkv by its exact path, so the check finds two stray files: the
        // other .mkv and the subtitle beside it.
        for (const char* file : {"share/霸王别姬.mkv", "share/英雄.2002.BluRay.mkv", "share/英雄.2002.BluRay.srt"})
            QVERIFY(folder.WriteFile(QString::fromUtf8(file), "x"));
        QVERIFY(folder.AddMovies({MovieRecord{QStringLiteral("剧情"), share + QStringLiteral("\\霸王别姬.mkv"),
                                              QStringLiteral("霸王别姬"), {}, {}, QStringLiteral("2001-01-01"), {}}})
                    .ok());
        QVERIFY(folder.WriteSettingsFile(QStringLiteral("[设置]\r\nmovesnetpath=%1\r\nimagenetpath=\r\n").arg(share)));
        EditorWindow window(folder.Path());
        QVERIFY(window.Open());
        ScriptedPreview* script = scriptPreview(window.form);
        QVERIFY(script);
        QStringList shownTitles;
        script->edit = [&](ScanPreviewDialog& dialog) {
            for (int row = 0; row < dialog.Table().rowCount(); ++row)
                shownTitles << dialog.Table().item(row, ScanPreviewDialog::Title)->text();
        };

        window.form.OpenCheckWindow();
        CheckWindow* check = window.form.CatalogCheckWindow();
        QVERIFY(check);
        // The check runs in the background; its findings are read only after it stops, waiting up
        // to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning(), 30000);
        // The kind filter is set through the item data of the Stray kind, not its shown text.
        check->KindFilter().setCurrentIndex(check->KindFilter().findData(int(FindingKind::Stray)));
        QTableView& table = check->Table();
        QCOMPARE(table.model()->rowCount(), 2);
        QVERIFY(check->ScanFolderButton().isVisible());
        int movieRow = -1;
        // Each of the two rows is selected in turn: the scan button is enabled only for the .mkv
        // row, and movieRow remembers that row.
        for (int row = 0; row < 2; ++row) {
            table.selectRow(row);
            const bool movieFile = table.model()->index(row, FindingsModel::PathColumn).data().toString().endsWith(
                QStringLiteral(".mkv"));
            // A subtitle beside it is no movie: nothing to scan for.
            QCOMPARE(check->ScanFolderButton().isEnabled(), movieFile);
            if (movieFile)
                movieRow = row;
        }
        QVERIFY(movieRow >= 0);
        table.selectRow(movieRow);
        // Both ways must start the same scan of the selected file's folder.
        if (byEnter) {
            table.setCurrentIndex(table.model()->index(movieRow, 0));
            QTest::keyClick(&table, Qt::Key_Return);
        } else {
            QTest::mouseClick(&check->ScanFolderButton(), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("扫描完成")), 20000);
        // Only 英雄 is proposed; the movie already stored under its exact path is not. The script
        // leaves the row checked, so it is added.
        QCOMPARE(shownTitles, QStringList{QStringLiteral("英雄")});
        QCOMPARE(test::readRows(folder.CatalogPath(), QStringLiteral("SELECT ul FROM mov WHERE name = '英雄'")),
                 QList<QStringList>({{share + QStringLiteral("\\英雄.2002.BluRay.mkv")}}));
        QCOMPARE(window.form.History().UndoText(), QStringLiteral("扫描添加[1]部"));
        // The check looks again: only the subtitle is left stray.
        QTRY_VERIFY_WITH_TIMEOUT(!check->IsRunning() && table.model()->rowCount() == 1, 30000);
        QVERIFY(table.model()->index(0, FindingsModel::PathColumn).data().toString().endsWith(QStringLiteral(".srt")));
    }

    void unreachableShareProposesNothing()
    {
        ProgramFolder folder;
        QVERIFY(folder.AddMovies({Movie(QStringLiteral("动作"), QStringLiteral("英雄"), QStringLiteral("2002-12-14"))}).ok());
        // The share path cannot be reached, so the scan must stop with a message before any
        // preview is built.
        QVERIFY(folder.WriteSettingsFile(QStringLiteral("[设置]\r\nmovesnetpath=\\\\nowhere\\movies\r\n")));
        EditorWindow window(folder.Path());
        QVERIFY(window.Open());
        ScriptedPreview* script = scriptPreview(window.form);
        QVERIFY(script);
        MenuItem(window.form, MainMenus::Name::Tools, QStringLiteral("扫描新电影…"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(anyMessageContains(*window.kit.messages, QStringLiteral("无法访问 \\\\nowhere\\movies")), 20000);
        // No dialog was built and the catalog still holds only its one movie.
        QCOMPARE(script->shown, 0);
        QCOMPARE(catalogTitles(folder.CatalogPath()), QStringList({QStringLiteral("英雄")}));
    }

    // Every control named for screen readers, Tab leaves the table, 添加 is
    // the default button and Esc closes.
    void previewDialogKeyboard()
    {
        // The dialog is built directly from a one-movie report with one skipped file, with no
        // window and no scan involved.
        ScanReport report;
        ProposedMovie movie;
        movie.record = MovieRecord{QStringLiteral("动作"), QStringLiteral("\\\\nas\\movies\\功夫.mkv"), QStringLiteral("功夫"),
                                   {}, {}, QStringLiteral("2026-12-13"), QStringLiteral("简介")};
        movie.noPicture = true;
        report.movies.push_back(movie);
        report.skipped.push_back({QStringLiteral("/mnt/movies/x-sample.mkv"), QStringLiteral("样片")});
        ScanPreviewDialog dialog(report, {QStringLiteral("动作"), QStringLiteral("喜剧")});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // With tab key navigation off, Tab moves focus out of the table instead of from cell to
        // cell.
        QVERIFY(!dialog.Table().tabKeyNavigation());
        QVERIFY(!dialog.Table().accessibleName().isEmpty());
        // Each label needs a buddy so its text names a control for screen readers; a failure
        // prints the label's text.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            QVERIFY2(label->buddy(), qPrintable(label->text()));
        // The type is chosen from the catalog's types, or typed.
        QTableWidget& table = dialog.Table();
        table.setCurrentCell(0, ScanPreviewDialog::Type);
        // Editing the type cell opens an editable combo box listing the two given types, with the
        // record's own type chosen first.
        table.editItem(table.item(0, ScanPreviewDialog::Type));
        auto* types = table.findChild<QComboBox*>();
        QVERIFY(types);
        QVERIFY(types->isEditable());
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->currentText(), QStringLiteral("动作"));
        QCOMPARE(types->accessibleName(), QStringLiteral("第 1 部的类型"));
        types->setCurrentText(QStringLiteral("喜剧"));
        // Moving to another cell commits the combo's text, so the expected record takes the new
        // type too.
        table.setCurrentCell(0, ScanPreviewDialog::Title); // leaving the cell keeps what was chosen
        movie.record.type = QStringLiteral("喜剧");
        QPushButton* add = nullptr;
        // The Add button is found by the start of its text, since its label may carry more after
        // 添加.
        for (QAbstractButton* button : dialog.Buttons().buttons()) {
            if (button->text().startsWith(QStringLiteral("添加")))
                add = qobject_cast<QPushButton*>(button);
        }
        QVERIFY(add);
        QVERIFY(add->isDefault());
        QVERIFY(dialog.Table().item(0, ScanPreviewDialog::Marks)->text().contains(QStringLiteral("没有找到图片")));
        // The single movie is checked by default, and its record now carries 喜剧 as its type.
        QCOMPARE(dialog.CheckedMovies(), std::vector<MovieRecord>{movie.record});

        // Esc rejects the dialog and hides it.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(tst_scan_window)
#include "tst_scan_window.moc"
