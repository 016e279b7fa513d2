// Several movies at once on the real window: chosen with Ctrl, Shift and
// Ctrl+A, changed together, deleted together, a type renamed; each one undo
// step, with the choice and the search kept; bad input changes nothing.
#include "editor/batch/BatchDialogs.h"
#include "editor/batch/BatchMessages.h"
#include "editor/batch/BatchEditDialog.h"
#include "backups/CatalogBackup.h"
#include "tests/editor/CatalogFile.h"
#include "undo/CatalogHistory.h"
#include "tests/editor/EditorFixture.h"
#include "editor/batch/ListSelection.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "tests/catalog/RawCatalog.h"
#include "editor/batch/TypeManagerDialog.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"
#include "toolkit/TextBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQueue>
#include <QTableWidget>
#include <QTest>

using namespace selvaro;
using namespace selvaro::testing;

namespace {

// Stands in for the window's batch dialogs. Each Ask call records what the window passed in, then
// takes the next scripted answer from its queue; an empty queue answers nullopt.
class ScriptedBatchDialogs final : public BatchDialogs
{
public:
    // Answers for AskBatchEdit, used in the order they were enqueued; a test enqueues one before
    // it triggers the menu item that asks.
    QQueue<std::optional<BatchEdit>> edits;
    QQueue<std::optional<TypeRename>> renames;
    // Stays -1 until AskBatchEdit is called, so a test can tell "never asked" apart from "asked
    // about zero movies".
    qsizetype moviesAsked = -1;
    QStringList typesOffered;
    std::vector<TypeCount> countsShown;

    // Keeps the offered types and the movie count, so the test can check what the window offered
    // as well as what it does with the answer.
    std::optional<BatchEdit> AskBatchEdit(QWidget*, const QStringList& types, qsizetype movies) override
    {
        typesOffered = types;
        moviesAsked = movies;
        return edits.isEmpty() ? std::nullopt : edits.dequeue();
    }
    // Keeps the type counts the window offered, one entry per type; typeRenamedAndMerged expects
    // two for the twelve films.
    std::optional<TypeRename> AskTypeRename(QWidget*, const std::vector<TypeCount>& types) override
    {
        countsShown = types;
        return renames.isEmpty() ? std::nullopt : renames.dequeue();
    }
};

// Every field is derived from `number`, so rows stay distinct. The date is padded to two digits: 3
// gives "2024-01-03" and 12 gives "2024-01-12".
MovieRecord Film(const QString& type, const QString& name, int number)
{
    return MovieRecord{type, QStringLiteral("\\\\srv\\mov\\%1.avi").arg(number), name,
                       QStringLiteral("演员%1").arg(number), QStringLiteral("\\\\srv\\pic\\%1.jpg").arg(number),
                       QStringLiteral("2024-01-%1").arg(number, 2, 10, QLatin1Char('0')),
                       QStringLiteral("简介%1").arg(number)};
}

// Twelve movies, two of them titled alike, three of type 武打.
std::vector<MovieRecord> Films()
{
    std::vector<MovieRecord> films;
    // Numbers 1 to 3 get type 武打 and the rest 剧情. Number 2 is titled 片1 like number 1, which makes
    // rows 1 and 2 the pair with one title.
    for (int number = 1; number <= 12; ++number)
        films.push_back(Film(number <= 3 ? QStringLiteral("武打") : QStringLiteral("剧情"),
                             number == 2 ? QStringLiteral("片1") : QStringLiteral("片%1").arg(number), number));
    return films;
}

// Clicks a grid row with modifiers held. `row` counts from 1, so it maps to model row row - 1, and
// the click lands on column 1 of that row.
void ClickWith(FlexGrid& grid, int row, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cell = grid.Model().index(row - 1, 1);
    // Scrolls first so the cell is inside the viewport; otherwise visualRect could lie outside it
    // and the click would miss the row.
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.visualRect(cell).center());
}

} // namespace

// QtTest runs init before each test function and cleanup after it, so every test starts on a fresh
// folder holding the twelve films.
class BatchWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosingSeveral();
    void ctrlASelectsOnlyTheShownMovies();
    void typeOfThreeChangedUndoneAndRedone();
    void tenDeletedAndBroughtBack();
    void typeRenamedAndMerged();
    void reminderNamesEachFileOnce_data();
    void reminderNamesEachFileOnce();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void editDialog();
    void typeDialog();

private:
    // Not owned. The form owns the dialogs after SetBatchDialogs, and this pointer lets the test
    // script them and read what they recorded.
    ScriptedBatchDialogs* m_dialogs = nullptr;
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<EditorWindow> m_window;
    FlexGrid& grid() { return m_window->form.MSFlexGrid1(); }
    // Reads the catalog file itself, not the grid, so comparisons show what was really written.
    QList<QStringList> rows() { return CatalogRows(m_folder->CatalogPath()); }
    // QVERIFY2 here returns only from this helper. A missing menu item is reported as a failure,
    // but the caller keeps running.
    void trigger(MainMenus::Name menu, const QString& text)
    {
        QAction* item = MenuItem(m_window->form, menu, text);
        QVERIFY2(item, qPrintable(text));
        item->trigger();
    }
};

void BatchWindowTest::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->AddMovies(Films()));
    m_window = std::make_unique<EditorWindow>(m_folder->Path());
    // The scripted dialogs are installed before Open, so every batch action in the test goes
    // through them.
    auto dialogs = std::make_unique<ScriptedBatchDialogs>();
    m_dialogs = dialogs.get();
    m_window->form.SetBatchDialogs(std::move(dialogs));
    QVERIFY(m_window->Open());
    // Clears messages from start-up, so each test sees only the messages its own actions produced.
    m_window->kit.messages->ClearHistory();
}

void BatchWindowTest::cleanup()
{
    // The window goes first, while the folder it was opened on still exists.
    m_window.reset();
    m_folder.reset();
}

void BatchWindowTest::choosingSeveral()
{
    Form_Server& form = m_window->form;
    QVERIFY(ClickCell(grid(), 1, 1));
    // Rows 1, 3 and 5 are chosen one by one. The last click is row 5, which is model row 4, and
    // that is the row the boxes below are compared against.
    ClickWith(grid(), 3, Qt::ControlModifier);
    ClickWith(grid(), 5, Qt::ControlModifier);
    QCOMPARE(form.Selection().Count(), 3);
    QVERIFY2(form.Label3().text().endsWith(QStringLiteral("，已选[3]部")), qPrintable(form.Label3().text()));
    // The boxes show the row clicked last, as a single click shows it.
    QCOMPARE(form.Text2(1).Text(), grid().Model().Cell(4, 1));
    QVERIFY(!form.State().AddMode);

    ClickWith(grid(), 8, Qt::ShiftModifier);
    QCOMPARE(form.Selection().Count(), 6); // 1, 3 and 5 to 8
    // Shift+Down grows the Shift range from row 8 to row 9, so seven rows are chosen.
    QTest::keyClick(&grid(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(form.Selection().Count(), 7);

    // A plain click chooses one, and the status line says nothing of it.
    QVERIFY(ClickCell(grid(), 2, 1));
    QCOMPARE(form.Selection().Count(), 1);
    QVERIFY(!form.Label3().text().contains(QStringLiteral("已选")));
    // Grid row 2 is model row 1, so the single chosen movie must carry that row's title.
    QCOMPARE(form.Selection().Movies().front().name, grid().Model().Cell(1, 1));
}

void BatchWindowTest::ctrlASelectsOnlyTheShownMovies()
{
    Form_Server& form = m_window->form;
    TypeText(&form.Search().Field(), QStringLiteral("片1"));
    QCOMPARE(form.Search().ShownCount(), 5); // 片1 twice, 片10, 片11, 片12
    grid().setFocus();
    // Focus must be on the list for Ctrl+A to reach it. Rows hidden by the search stay unchosen.
    QTest::keyClick(&grid(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(form.Selection().Count(), 5);
    QVERIFY2(form.Label3().text().endsWith(QStringLiteral("，显示[5]部，已选[5]部")), qPrintable(form.Label3().text()));
    std::vector<qint64> chosen;
    for (const ListedMovie& movie : form.Selection().Movies())
        chosen.push_back(movie.rowid);
    std::sort(chosen.begin(), chosen.end());
    // The rowids follow the order of Films(), so film n has rowid n. The two 片1 films are rowids 1
    // and 2.
    QCOMPARE(chosen, (std::vector<qint64>{1, 2, 10, 11, 12}));
}

void BatchWindowTest::typeOfThreeChangedUndoneAndRedone()
{
    Form_Server& form = m_window->form;
    const QList<QStringList> before = rows();
    // "片" matches all twelve titles, so every row stays shown; grid rows 1 and 2 are then the two
    // 片1 films.
    TypeText(&form.Search().Field(), QStringLiteral("片"));
    QVERIFY(ClickCell(grid(), 1, 1));
    ClickWith(grid(), 2, Qt::ControlModifier); // the second 片1
    ClickWith(grid(), 6, Qt::ControlModifier);
    const std::vector<ListedMovie> chosen = form.Selection().Movies();
    QCOMPARE(chosen.size(), std::size_t(3));
    BatchEdit edit;
    edit.type = QStringLiteral("动作");
    m_dialogs->edits.enqueue(edit);
    // Counted before the batch, so the check after it shows exactly one new backup.
    const auto backupsBefore = ListBackups(m_folder->CatalogPath()).size();

    trigger(MainMenus::Name::Edit, QStringLiteral("批量修改所选"));
    QCOMPARE(m_dialogs->moviesAsked, 3);
    QVERIFY(m_dialogs->typesOffered.contains(QStringLiteral("武打")));
    QCOMPARE(MessageTexts(*m_window->kit.messages), QStringList());
    QCOMPARE(ListBackups(m_folder->CatalogPath()).size(), backupsBefore + 1);
    QList<QStringList> expected = before;
    // rows() lists movies in rowid order, so index rowid - 1 is that movie's row, and column 0 is
    // its type.
    for (const ListedMovie& movie : chosen)
        expected[int(movie.rowid - 1)][0] = QStringLiteral("动作");
    const QList<QStringList> changed = rows();
    QCOMPARE(changed, expected);
    // The search and the choice are where they were.
    QCOMPARE(form.Search().Field().text(), QStringLiteral("片"));
    QCOMPARE(form.Selection().Count(), 3);
    QCOMPARE(form.Text2(1).Text(), chosen.back().name);

    QAction* undo = MenuItem(form, MainMenus::Name::Edit, QStringLiteral("撤销"));
    // The undo item names the step and its movie count, here three.
    QCOMPARE(undo->text(), QStringLiteral("撤销 批量修改[3]部(&U)"));
    undo->trigger();
    // Undo runs as safety work, so the test waits for it to finish before reading the file.
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(rows(), before);
    QCOMPARE(form.Selection().Count(), 3);
    MenuItem(form, MainMenus::Name::Edit, QStringLiteral("重做"))->trigger();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(rows(), changed);
    // Undo after redo goes back to the original rows, so redo added one step and did not add a
    // second.
    undo->trigger();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(rows(), before);
    QCOMPARE(MessageTexts(*m_window->kit.messages), QStringList());
}

void BatchWindowTest::tenDeletedAndBroughtBack()
{
    Form_Server& form = m_window->form;
    const QList<QStringList> before = rows();
    QVERIFY(ClickCell(grid(), 2, 1));
    // A Shift range from row 2 to row 11 takes ten movies, leaving rows 1 and 12 behind.
    ClickWith(grid(), 11, Qt::ShiftModifier);
    QCOMPARE(form.Selection().Count(), 10);
    // OK answers the confirmation. The second message is the reminder naming the movie files to
    // delete by hand.
    m_window->kit.messages->SetDefaultAnswer(MsgAnswerOk);
    // The Delete key in the list.
    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Delete);
    const QStringList texts = MessageTexts(*m_window->kit.messages);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[0], QStringLiteral("是否真的删除所选的[10]部电影记录"));
    QVERIFY2(texts[1].startsWith(QStringLiteral("请手工删除电影文件[")), qPrintable(texts[1]));
    QCOMPARE(rows().size(), 2);
    QCOMPARE(form.Selection().Count(), 0);

    QAction* undo = MenuItem(form, MainMenus::Name::Edit, QStringLiteral("撤销"));
    QCOMPARE(undo->text(), QStringLiteral("撤销 删除[10]部(&U)"));
    undo->trigger();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(rows(), before);
    // Twelve movies plus one more row make the 13 grid rows.
    QCOMPARE(grid().Rows(), 13);

    // Cancel at the question deletes nothing.
    m_window->kit.messages->ClearHistory();
    // A queued answer for the next question: Cancel, so the two-movie deletion must leave every
    // row as it was.
    m_window->kit.messages->QueueAnswer(MsgAnswerCancel);
    QVERIFY(ClickCell(grid(), 2, 1));
    ClickWith(grid(), 3, Qt::ControlModifier);
    trigger(MainMenus::Name::Edit, QStringLiteral("删除所选"));
    QCOMPARE(MessageTexts(*m_window->kit.messages), QStringList{QStringLiteral("是否真的删除所选的[2]部电影记录")});
    QCOMPARE(rows(), before);
}

void BatchWindowTest::typeRenamedAndMerged()
{
    Form_Server& form = m_window->form;
    const QList<QStringList> before = rows();
    // The target 剧情 already exists, so the rename becomes a merge and is asked about first.
    m_dialogs->renames.enqueue(TypeRename{QStringLiteral("武打"), QStringLiteral("剧情")});
    m_window->kit.messages->SetDefaultAnswer(MsgAnswerOk);
    // The list behind the report already shows what it reports.
    QStringList typesBehindReport;
    // Reads the list at the moment the report is shown. This proves the list was refreshed before
    // the report appeared, not after.
    m_window->kit.messages->OnShow([&](const QString& text) {
        const GridModel& model = form.MSFlexGrid1().Model();
        if (text.startsWith(QStringLiteral("已把")))
            for (int row = 0; row < model.SourceRows(); ++row)
                typesBehindReport.append(model.SourceCell(row, 0));
    });
    trigger(MainMenus::Name::Tools, QStringLiteral("类型管理"));
    // Removes the hook, so later messages do not run a lambda that captures this test's locals.
    m_window->kit.messages->OnShow({});
    QCOMPARE(typesBehindReport, QStringList(before.size(), QStringLiteral("剧情")));
    // Two types were offered: 剧情 with nine movies and 武打 with three.
    QCOMPARE(m_dialogs->countsShown.size(), std::size_t(2));
    const QStringList texts = MessageTexts(*m_window->kit.messages);
    QCOMPARE(texts, (QStringList{QStringLiteral("类型[剧情]已经有了。是否把类型[武打]的[3]部电影并入[剧情]？"),
                                 QStringLiteral("已把[3]部电影的类型[武打]改为[剧情]。")}));
    for (const QStringList& row : rows())
        QCOMPARE(row[0], QStringLiteral("剧情"));
    // After the merge only one type is left.
    QVERIFY2(form.Label3().text().contains(QStringLiteral("共[1]类")), qPrintable(form.Label3().text()));
    QAction* undo = MenuItem(form, MainMenus::Name::Edit, QStringLiteral("撤销"));
    QCOMPARE(undo->text(), QStringLiteral("撤销 类型[武打]改为[剧情](&U)"));
    undo->trigger();
    QVERIFY(AwaitSafetyWork(form));
    QCOMPARE(rows(), before);
}

void BatchWindowTest::reminderNamesEachFileOnce_data()
{
    // Each entry of `stored` is one movie's file field, with parts split by ";". `named` is the
    // expected list: each file once, empty parts dropped.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("named");
    QTest::newRow("one file each") << QStringList{QStringLiteral("a.mkv"), QStringLiteral("b.mkv")}
                                   << QStringLiteral("a.mkv;b.mkv");
    QTest::newRow("two movies of one file")
        << QStringList{QStringLiteral("\\\\srv\\m\\a.mkv"), QStringLiteral("\\\\srv\\m\\a.mkv")}
        << QStringLiteral("\\\\srv\\m\\a.mkv");
    QTest::newRow("a movie in parts, one part shared")
        << QStringList{QStringLiteral("cd1.avi;cd2.avi"), QStringLiteral("cd2.avi")} << QStringLiteral("cd1.avi;cd2.avi");
    QTest::newRow("movies without files") << QStringList{QString(), QStringLiteral(";")} << QString();
    QStringList twelve;
    for (int file = 1; file <= 12; ++file)
        twelve << QStringLiteral("%1.mp4").arg(file) << QStringLiteral("%1.mp4").arg(file);
    // Twelve distinct files, each stored twice: ten are named and the other two are counted as
    // "另外[2]个".
    QTest::newRow("more than ten files, each twice")
        << twelve << QStringLiteral("1.mp4;2.mp4;3.mp4;4.mp4;5.mp4;6.mp4;7.mp4;8.mp4;9.mp4;10.mp4;…（另外[2]个）");
}

void BatchWindowTest::reminderNamesEachFileOnce()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, named);
    QCOMPARE(FileListForReminder(stored), named);
}

void BatchWindowTest::badInputChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    // `said` is text the last message must contain. `kind` picks which input is bad or which
    // disturbance happens before the batch runs.
    QTest::newRow("empty type") << QStringLiteral("type") << QString() << QStringLiteral("错误号：1203");
    QTest::newRow("type of 10,000 characters") << QStringLiteral("type") << QString(10000, QChar(u'长'))
                                               << QStringLiteral("错误号：1204");
    QTest::newRow("picture folder that is no folder path") << QStringLiteral("picture") << QStringLiteral("图片")
                                                           << QStringLiteral("错误号：1207");
    QTest::newRow("rename to an empty type") << QStringLiteral("rename") << QString() << QStringLiteral("错误号：1203");
    QTest::newRow("catalog locked by another program") << QStringLiteral("locked") << QStringLiteral("动作")
                                                       << QStringLiteral("错误号：5");
    QTest::newRow("choice emptied by a refresh") << QStringLiteral("refreshed") << QStringLiteral("动作")
                                                 << QStringLiteral("错误号：1202");
    QTest::newRow("a chosen movie renamed by another program")
        << QStringLiteral("renamed") << QStringLiteral("动作") << QStringLiteral("]电影记录在列出之后被其他程序改过");
}

void BatchWindowTest::badInputChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, said);
    Form_Server& form = m_window->form;
    QVERIFY(ClickCell(grid(), 1, 1));
    ClickWith(grid(), 3, Qt::ControlModifier);
    BatchEdit edit;
    if (kind == QLatin1String("picture"))
        edit.pictureFolder = text;
    else
        edit.type = text;
    m_dialogs->edits.enqueue(edit);
    std::unique_ptr<test::RawCatalog> other;
    if (kind == QLatin1String("locked")) {
        // A short busy timeout makes the wait on the locked catalog give up quickly. The refresh
        // empties the choice, so rows 1 and 3 are chosen again.
        form.SetCatalogBusyTimeout(std::chrono::milliseconds(50));
        form.Command4_Click();
        QVERIFY(ClickCell(grid(), 1, 1));
        ClickWith(grid(), 3, Qt::ControlModifier);
        // Taken after the start-up's backup of this run, so the batch's own
        // backup waits too.
        other = std::make_unique<test::RawCatalog>(m_folder->CatalogPath());
    } else if (kind == QLatin1String("refreshed")) {
        // A refresh after choosing leaves the batch with no chosen movies.
        form.Command4_Click();
    } else if (kind == QLatin1String("renamed")) {
        // Renames the last chosen movie behind the window's back. The expected message starts with
        // "[" and its old name.
        const ListedMovie renamed = form.Selection().Movies().back();
        said.prepend(QLatin1Char('[') + renamed.name);
        test::RawCatalog(m_folder->CatalogPath())
            .exec(QStringLiteral("UPDATE mov SET name = '别名' WHERE rowid = %1").arg(renamed.rowid));
    }
    // Taken after the setup above, so only the batch itself is measured.
    const QList<QStringList> before = rows();
    const QStringList backups = [&] {
        QStringList paths;
        for (const ListedBackup& backup : ListBackups(m_folder->CatalogPath()))
            paths << backup.path;
        return paths;
    }();
    m_window->kit.messages->ClearHistory();
    m_window->kit.messages->SetDefaultAnswer(MsgAnswerCancel); // no backup-less change
    if (other)
        other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    if (kind == QLatin1String("rename")) {
        m_dialogs->renames.enqueue(TypeRename{QStringLiteral("武打"), text});
        trigger(MainMenus::Name::Tools, QStringLiteral("类型管理"));
    } else {
        trigger(MainMenus::Name::Edit, QStringLiteral("批量修改所选"));
    }
    if (other)
        other->exec(QStringLiteral("ROLLBACK"));
    const QStringList texts = MessageTexts(*m_window->kit.messages);
    QVERIFY2(!texts.isEmpty() && texts.last().contains(said), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(rows(), before);
    // A refused batch leaves no undo step.
    QVERIFY(!form.History().CanUndo());
    // Bad input is refused before the backup, too.
    if (kind != QLatin1String("locked") && kind != QLatin1String("renamed")) {
        QStringList after;
        for (const ListedBackup& backup : ListBackups(m_folder->CatalogPath()))
            after << backup.path;
        QCOMPARE(after, backups);
    }
}

void BatchWindowTest::editDialog()
{
    QStringList told;
    // `told` collects the messages the dialog reports through its callback, so they can be checked
    // without a message box.
    BatchEditDialog dialog({QStringLiteral("剧情"), QStringLiteral("武打")}, 3,
                           [&](const QString& text) { told << text; });
    dialog.show();
    QCOMPARE(dialog.Preview().text(), QStringLiteral("将修改[3]部电影：还没有勾选要修改的项目"));
    // Typing into a field chooses it; the preview names the fields.
    QTest::keyClicks(&dialog.ActorsBox(), QStringLiteral("x"));
    // Index 1 of the actors mode is the append mode, as edit.actorsEdit confirms below.
    dialog.ActorsMode().setCurrentIndex(1);
    QVERIFY(dialog.Chosen(BatchEditDialog::ActorsField).isChecked());
    dialog.Chosen(BatchEditDialog::TypeField).setChecked(true);
    QCOMPARE(dialog.Preview().text(), QStringLiteral("将修改[3]部电影的类型、演员（追加）"));
    // An empty type is told, and the dialog stays with the typing.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(QStringLiteral("类型不能为空")), qPrintable(told[0]));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.ActorsBox().text(), QStringLiteral("x"));
    dialog.TypeBox().setEditText(QStringLiteral("动作"));
    dialog.SynopsisBox().setPlainText(QStringLiteral("一\n二"));
    dialog.Chosen(BatchEditDialog::SynopsisField).setChecked(true);
    const BatchEdit edit = dialog.Edit();
    QCOMPARE(edit.type, std::optional<QString>(QStringLiteral("动作")));
    QCOMPARE(edit.actorsEdit, TextEdit::Append);
    // A line break typed into the synopsis comes back as "\r\n".
    QCOMPARE(edit.synopsis, std::optional<QString>(QStringLiteral("一\r\n二")));
    // Date and picture folder were never ticked, so they stay unset.
    QVERIFY(!edit.date && !edit.pictureFolder);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Every control is named for a screen reader; OK is the default; Esc closes.
    BatchEditDialog other({}, 1, [](const QString&) {});
    other.show();
    for (QWidget* control : other.findChildren<QWidget*>()) {
        // Hidden controls, controls without focus and push buttons are skipped. A control counts
        // as named by its own accessible name or by a label whose buddy is it or contains it.
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus || qobject_cast<QPushButton*>(control))
            continue;
        bool named = !control->accessibleName().isEmpty();
        for (QLabel* label : other.findChildren<QLabel*>())
            named = named || label->buddy() == control || (label->buddy() && label->buddy()->isAncestorOf(control));
        QVERIFY2(named, control->metaObject()->className());
    }
    QVERIFY(other.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isDefault());
    QTest::keyClick(&other, Qt::Key_Escape);
    QCOMPARE(other.result(), int(QDialog::Rejected));
}

void BatchWindowTest::typeDialog()
{
    QStringList told;
    TypeManagerDialog dialog({TypeCount{QStringLiteral("剧情"), 9}, TypeCount{QStringLiteral("武打"), 3}},
                             [&](const QString& text) { told << text; });
    dialog.show();
    // Row 1 is 武打, and column 1 shows its count of 3.
    QCOMPARE(dialog.Table().item(1, 1)->text(), QStringLiteral("3"));
    // Choosing a row fills the new-name box with that type's current name.
    dialog.Table().setCurrentCell(1, 0);
    QCOMPARE(dialog.NewNameBox().text(), QStringLiteral("武打"));
    // Return with the unchanged name is refused with one message, and the dialog stays open.
    QTest::keyClick(&dialog.NewNameBox(), Qt::Key_Return);
    QCOMPARE(told.size(), 1); // the same name
    QVERIFY(dialog.isVisible());
    dialog.NewNameBox().setText(QStringLiteral("动作"));
    QTest::keyClick(&dialog.NewNameBox(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Rename()->from, QStringLiteral("武打"));
    QCOMPARE(dialog.Rename()->to, QStringLiteral("动作"));
    // Every caption in the type dialog is linked to a control.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        QVERIFY(label->buddy());
}

QTEST_MAIN(BatchWindowTest)
#include "tst_batch_window.moc"
