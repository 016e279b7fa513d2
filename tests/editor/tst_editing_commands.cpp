// The commands along the bottom of the window, driven through the real
// window: "添加", "确定修改" in add and update mode, "删除该电影". What they
// do is checked in the catalog file and the settings file themselves, and in
// the messages the operator was shown.
#include "tests/support/ActAsOrdinaryUser.h"
#include "tests/editor/CatalogFile.h"
#include "tests/editor/EditorFixture.h"
#include "editor/EntryTexts.h"
#include "editor/FailureMessage.h"
#include "catalog/MovieBatch.h"
#include "tests/catalog/RawCatalog.h"
#include "tests/editor/SaveTexts.h"
#include "tests/support/TmpfsMount.h"
#include "editor/serverset.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace selvaro;
using namespace selvaro::testing;
using selvaro::test::ActAsOrdinaryUser;
using selvaro::test::TmpfsMount;

namespace {

// The three movies most tests seed the catalog with, in this order; Moon and Loan share the type
// 科幻 while Street has 动作.
const MovieRecord MoonMovie = Movie(QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("2023-07-21"));
const MovieRecord StreetMovie = Movie(QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("2023-05-14"));
const MovieRecord LoanMovie = Movie(QStringLiteral("科幻"), QStringLiteral("时间借贷所"), QStringLiteral("2024-01-08"));

// Each movie as the seven box texts in the order NewEntry lists them, so index 2 is the title that
// the grid is clicked by and index 3 the actors.
const QStringList Moon = Texts(MoonMovie);
const QStringList Street = Texts(StreetMovie);
const QStringList Loan = Texts(LoanMovie);
// What an untouched catalog reads back as; cases where a command must change nothing expect
// exactly these rows in this order.
const QList<QStringList> ThreeRows = {Moon, Street, Loan};

// A whole new entry: type, movie files, title, actors, picture, date, synopsis.
const QStringList NewEntry = {QStringLiteral("纪录"),
                              QStringLiteral("\\\\srv\\mov\\海边.avi;\\\\srv\\mov\\海边2.avi"),
                              QStringLiteral("海边的书店"),
                              QStringLiteral("林某 陈某"),
                              QStringLiteral("\\\\srv\\pic\\海边.jpg"),
                              QStringLiteral("2024-06-01"),
                              QStringLiteral("第一行\r\n第二行")};

// Seven null strings, one per box; add mode refuses this, but an update accepts it (see "update
// with every box empty").
const QStringList EmptyEntry = {QString(), QString(), QString(), QString(), QString(), QString(), QString()};

// The refusal shown, with an OK box only, when a box that add mode requires is left empty.
const QString Incomplete = QStringLiteral("有项目没有填，不能操作");

// Shown when the title being changed or deleted is no longer in the catalog; for example
// notFound("时间借贷所") gives "没有找到[时间借贷所]电影记录".
QString notFound(const QString& title)
{
    return QStringLiteral("没有找到[%1]电影记录").arg(title);
}

// The OK/Cancel question before any delete; with nothing selected the title is empty and the text
// becomes "是否真的删除[]电影记录".
QString deleteQuestion(const QString& title)
{
    return QStringLiteral("是否真的删除[%1]电影记录").arg(title);
}

// Takes the titles in the order the grid shows them; the grid holds the title in column 1, unlike
// catalog rows, and value() yields an empty string for a shorter row instead of failing.
QStringList titlesOf(const FlexGrid& grid)
{
    QStringList titles;
    for (const QStringList& row : GridRows(grid))
        titles.append(row.value(1));
    return titles;
}

// What a refreshed grid lists, in any order: its titles, or those of the
// catalog rows, sorted.
QStringList sortedTitles(const FlexGrid& grid)
{
    // Sorting lets a reloaded grid be compared with catalog rows whatever order the reload uses.
    QStringList titles = titlesOf(grid);
    titles.sort();
    return titles;
}

// Catalog rows keep the title at index 2; row[2] expects every row to hold at least three texts,
// which all rows built by Texts do.
QStringList sortedTitles(const QList<QStringList>& rows)
{
    QStringList titles;
    for (const QStringList& row : rows)
        titles.append(row[2]);
    titles.sort();
    return titles;
}

// Readies a command on the open window: clicks `select` (none: add mode stays),
// lets another program remove that movie meanwhile when asked, and queues the
// answers to the message boxes the command will show. Empty on success, else
// what went wrong.
QString prepareCommand(EditorWindow& window, const ProgramFolder& folder, const QString& select, bool removeBehind,
                       const QList<int>& answers)
{
    // The click comes first so the window takes this movie as its current one; only afterwards is
    // it removed behind the window, which leaves the window holding a stale title.
    if (!select.isEmpty() && !ClickMovie(window.form, select))
        return QStringLiteral("no grid row lists %1").arg(select);
    if (removeBehind && !RemoveBehindTheWindow(folder, select))
        return QStringLiteral("%1 could not be removed behind the window").arg(select);
    // Queued before the command's click, since the boxes appear during it; they are used in the
    // order the boxes come up.
    for (const int answer : answers)
        window.kit.messages->QueueAnswer(answer);
    // An empty string is the success value the callers test with isEmpty().
    return QString();
}

// What "添加" and a finished delete leave in the boxes.
QStringList clearedEntry(const QString& firstType)
{
    // The first type comes from the caller, usually read from the combo after the command; the
    // date is today's and the synopsis the default one, and the other boxes are empty.
    return {firstType, QString(), QString(), QString(), QString(), serverset::TodayText(),
            QString::fromUtf8(DefaultSynopsis)};
}

} // namespace

// One save on the window, and what it must leave.
struct SaveCase
{
    QString select;             // the movie clicked first; none: add mode
    bool removeBehind = false;  // another program removes it meanwhile
    QList<QStringList> entries; // typed before each save
    // Queued before the first save; all saves of a case share the one queue.
    QList<int> answers;
    // Texts of every message box shown during all saves, in the order shown.
    QStringList messages;
    // One style per entry of messages, in the same order.
    QList<int> styles;
    QList<QStringList> rows;    // the catalog afterwards
    // True: the settings file must end as SettingsAfter; false: it must still be SettingsBefore
    // byte for byte.
    bool settingsWritten = false;
    // True when an OK answer makes the window reload the grid and reset the type and date boxes.
    bool refreshed = false;
    bool addModeAfter = false;
    // The title the window treats as the current movie after the last save; empty in add mode or
    // after saving an empty title.
    QString currentAfter;
};

// Lets QTest store SaveCase in a QVariant, which addColumn<SaveCase> and QFETCH need.
Q_DECLARE_METATYPE(SaveCase)

class EditingCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the table for the slot of the same name, which QTest then runs once
    // per row.
    void save_data();
    void save();
    void remove_data();
    void remove();
    void newEntry_data();
    void newEntry();
    void settingsRewrittenOnEverySave_data();
    void settingsRewrittenOnEverySave();
    void settingsNotWritten_data();
    void settingsNotWritten();
    void specialSettingsFile_data();
    void specialSettingsFile();
    void writeDroppedByTheCatalog_data();
    void writeDroppedByTheCatalog();
};

void EditingCommandsTest::save_data()
{
    // One column holding the whole case keeps each row's eleven values together and named.
    QTest::addColumn<SaveCase>("saveCase");

    const QString none;
    const int ok = MsgAnswerOk;
    const int cancel = MsgAnswerCancel;

    // Indexed by column; the loop skips 0 (type) and 4 (picture) because those two may stay empty,
    // so this makes one refused row per required box, such as "add, title empty" for column 2.
    const char* const boxNames[] = {"type", "movie files", "title", "actors", "picture", "date", "synopsis"};
    for (const int column : {1, 2, 3, 5, 6}) {
        QTest::addRow("add, %s empty", boxNames[column])
            << SaveCase{.select = none,
                        .removeBehind = false,
                        .entries = QList<QStringList>{With(NewEntry, column, QString())},
                        .answers = QList<int>{},
                        .messages = QStringList{Incomplete},
                        .styles = QList<int>{MsgStyleOk},
                        .rows = ThreeRows,
                        .settingsWritten = false,
                        .refreshed = false,
                        .addModeAfter = true,
                        .currentAfter = none};
    }
    // With both optional boxes empty the entry is still saved, and the new row holds the empty
    // type and picture exactly as typed.
    const QStringList noTypeNoPicture = With(With(NewEntry, 0, QString()), 4, QString());
    QTest::newRow("add, type and picture empty")
        << SaveCase{.select = none,
                    .removeBehind = false,
                    .entries = QList<QStringList>{noTypeNoPicture},
                    .answers = QList<int>{cancel},
                    .messages = QStringList{Added},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = (ThreeRows + QList<QStringList>{noTypeNoPicture}),
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = true,
                    .currentAfter = none};
    // The check is for empty text, not for blank text: seven single spaces pass and reach the
    // catalog unchanged.
    const QStringList spaces = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    QTest::newRow("add, spaces count as filled")
        << SaveCase{.select = none,
                    .removeBehind = false,
                    .entries = QList<QStringList>{spaces},
                    .answers = QList<int>{cancel},
                    .messages = QStringList{Added},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = (ThreeRows + QList<QStringList>{spaces}),
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = true,
                    .currentAfter = none};
    // A typed type follows the rule of every place that takes one.
    for (const QString& type : {QStringLiteral("纪\t录"), QString(QStringLiteral("纪")) + QChar(0x2028) + QStringLiteral("录")}) {
        // The row name tells the two types apart by the tab; the other holds QChar 0x2028, the
        // Unicode line separator. Either is refused before anything is written, so the settings
        // file and catalog stay as seeded.
        QTest::addRow("add, type with a %s refused", type.contains(QLatin1Char('\t')) ? "tab" : "line separator")
            << SaveCase{.select = none,
                        .removeBehind = false,
                        .entries = QList<QStringList>{With(NewEntry, 0, type)},
                        .answers = QList<int>{},
                        .messages = QStringList{FailureMessage(Failure{TypeWithControls, QStringLiteral("类型里不能有换行符或制表符")})},
                        .styles = QList<int>{MsgStyleOk},
                        .rows = ThreeRows,
                        .settingsWritten = false,
                        .refreshed = false,
                        .addModeAfter = true,
                        .currentAfter = none};
    }
    // Cancel keeps add mode and the typed boxes, so a second click saves the same entry once more;
    // the catalog then holds two identical new rows, nothing merged.
    QTest::newRow("add, a second save after Cancel appends a second row")
        << SaveCase{.select = none,
                    .removeBehind = false,
                    .entries = QList<QStringList>{NewEntry, NewEntry},
                    .answers = QList<int>{cancel, cancel},
                    .messages = QStringList{Added, Added},
                    .styles = QList<int>{MsgStyleOkCancel, MsgStyleOkCancel},
                    .rows = (ThreeRows + QList<QStringList>{NewEntry, NewEntry}),
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = true,
                    .currentAfter = none};
    // Answering OK to the "added" box reloads the grid but keeps add mode, with no current movie.
    QTest::newRow("add, OK refreshes")
        << SaveCase{.select = none,
                    .removeBehind = false,
                    .entries = QList<QStringList>{NewEntry},
                    .answers = QList<int>{ok},
                    .messages = QStringList{Added},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = (ThreeRows + QList<QStringList>{NewEntry}),
                    .settingsWritten = true,
                    .refreshed = true,
                    .addModeAfter = true,
                    .currentAfter = none};

    // Only the actors change; the row keeps its first place in the catalog.
    const QStringList moonActors = With(Moon, 3, QStringLiteral("换了的演员"));
    QTest::newRow("update overwrites in place")
        << SaveCase{.select = Moon[2],
                    .removeBehind = false,
                    .entries = QList<QStringList>{moonActors},
                    .answers = QList<int>{cancel},
                    .messages = QStringList{Changed},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = QList<QStringList>{moonActors, Street, Loan},
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = false,
                    .currentAfter = Moon[2]};
    // Text pasted from a web page often holds no-break spaces; the boxes of
    // several lines must hand them to the catalog as they are.
    const QStringList moonNoBreakSpaces = With(With(moonActors, 1, QStringLiteral("\\\\srv\\mov\\第七\u00A0颗.avi")), 6,
                                               QStringLiteral("天文台\u00A0的夜班\r\n第二行\u00A0"));
    // Both the movie-files box and the synopsis carry U+00A0, and the expected row holds them
    // unchanged, compared exactly.
    QTest::newRow("update keeps no-break spaces")
        << SaveCase{.select = Moon[2],
                    .removeBehind = false,
                    .entries = QList<QStringList>{moonNoBreakSpaces},
                    .answers = QList<int>{cancel},
                    .messages = QStringList{Changed},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = QList<QStringList>{moonNoBreakSpaces, Street, Loan},
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = false,
                    .currentAfter = Moon[2]};
    // After the first save the current name follows the new title, so the second save finds the
    // movie under it and changes that row again instead of appending one.
    const QStringList renamed = With(Moon, 2, QStringLiteral("第八颗月亮"));
    const QStringList renamedAgain = With(renamed, 3, QStringLiteral("另一位演员"));
    QTest::newRow("update renames, a second save changes the same movie")
        << SaveCase{.select = Moon[2],
                    .removeBehind = false,
                    .entries = QList<QStringList>{renamed, renamedAgain},
                    .answers = QList<int>{cancel, cancel},
                    .messages = QStringList{Changed, Changed},
                    .styles = QList<int>{MsgStyleOkCancel, MsgStyleOkCancel},
                    .rows = QList<QStringList>{renamedAgain, Street, Loan},
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = false,
                    .currentAfter = renamed[2]};
    // Renamed to the title of a movie earlier in the catalog, the saved movie
    // is still its own row: a second save changes it again, never that other
    // movie.
    const QStringList loanAsMoon = With(Loan, 2, Moon[2]);
    // Two rows share Moon's title after the first save, and currentAfter is that title, yet Moon
    // is expected untouched: the current name alone cannot pick the row, so the window must keep
    // to the row it saved.
    const QStringList loanAsMoonAgain = With(loanAsMoon, 3, QStringLiteral("另一位演员"));
    QTest::newRow("update renames onto an earlier title, a second save changes the same movie")
        << SaveCase{.select = Loan[2],
                    .removeBehind = false,
                    .entries = QList<QStringList>{loanAsMoon, loanAsMoonAgain},
                    .answers = QList<int>{cancel, cancel},
                    .messages = QStringList{Changed, Changed},
                    .styles = QList<int>{MsgStyleOkCancel, MsgStyleOkCancel},
                    .rows = QList<QStringList>{Moon, Street, loanAsMoonAgain},
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = false,
                    .currentAfter = Moon[2]};
    // Unlike add, an update needs no filled boxes; the row becomes all empty and, with an empty
    // title, the current name becomes empty too.
    QTest::newRow("update with every box empty")
        << SaveCase{.select = Street[2],
                    .removeBehind = false,
                    .entries = QList<QStringList>{EmptyEntry},
                    .answers = QList<int>{cancel},
                    .messages = QStringList{Changed},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = QList<QStringList>{Moon, EmptyEntry, Loan},
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = false,
                    .currentAfter = QString()};
    // Only the date changes, which the grid does not key on.
    const QStringList streetDate = With(Street, 5, QStringLiteral("2024-12-31"));
    // OK here both reloads the grid and returns the window to add mode, while the current name
    // stays Street's title.
    QTest::newRow("update, OK refreshes")
        << SaveCase{.select = Street[2],
                    .removeBehind = false,
                    .entries = QList<QStringList>{streetDate},
                    .answers = QList<int>{ok},
                    .messages = QStringList{Changed},
                    .styles = QList<int>{MsgStyleOkCancel},
                    .rows = QList<QStringList>{Moon, streetDate, Loan},
                    .settingsWritten = true,
                    .refreshed = true,
                    .addModeAfter = true,
                    .currentAfter = Street[2]};
    // Loan is removed behind the window, so the update reports notFound in an OK box and does not
    // write the row back; the settings file is still rewritten even though the movie is missing.
    QTest::newRow("update of a title no longer in the catalog")
        << SaveCase{.select = Loan[2],
                    .removeBehind = true,
                    .entries = QList<QStringList>{With(Loan, 3, QStringLiteral("换了的演员"))},
                    .answers = QList<int>{},
                    .messages = QStringList{notFound(Loan[2])},
                    .styles = QList<int>{MsgStyleOk},
                    .rows = QList<QStringList>{Moon, Street},
                    .settingsWritten = true,
                    .refreshed = false,
                    .addModeAfter = false,
                    .currentAfter = Loan[2]};
}

void EditingCommandsTest::save()
{
    // The binding follows the declaration order of SaveCase's eleven fields; reordering those
    // fields would silently mix these names up.
    QFETCH(SaveCase, saveCase);
    const auto& [select, removeBehind, entries, answers, messages, styles, rows, settingsWritten, refreshed,
                 addModeAfter, currentAfter] = saveCase;

    // A fresh folder per row keeps each case's catalog and settings file apart from the others.
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({MoonMovie, StreetMovie, LoanMovie}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // Prepared after Open, because clicking a movie needs the loaded grid.
    const QString prepared = prepareCommand(window, folder, select, removeBehind, answers);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    // Text1(1) and Text1(2) hold the picture and movie folders that every save writes into the
    // settings file; new values here are what make SettingsAfter differ from SettingsBefore.
    form.Text1(1).SetText(NewPictureFolder);
    form.Text1(2).SetText(NewMovieFolder);
    // Kept to show that a save without a refresh leaves the grid exactly as it was.
    const QStringList titlesBefore = titlesOf(form.MSFlexGrid1());

    // Each entry is typed and Command3(1), "确定修改", is clicked; no answers are read between saves,
    // so they must all be queued already.
    for (const QStringList& entry : entries) {
        SetEntryRecordTexts(form, entry);
        QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    }

    QCOMPARE(MessageTexts(*window.kit.messages), messages);
    QCOMPARE(MessageStyles(*window.kit.messages), styles);
    QString error;
    // A read failure is reported through error and checked on its own, so it shows its reason
    // instead of just a mismatch of rows.
    QCOMPARE(CatalogRows(folder.CatalogPath(), &error), rows);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The expected texts are encoded with Gbk so the file is checked byte for byte.
    QCOMPARE(FileBytes(folder.SettingsPath()), Gbk(settingsWritten ? SettingsAfter : SettingsBefore));
    QCOMPARE(form.State().AddMode, addModeAfter);
    QCOMPARE(form.State().CurrentName, currentAfter);

    // Only the last entry can still be in the boxes.
    const QStringList& typed = entries.last();
    if (refreshed) {
        QCOMPARE(sortedTitles(form.MSFlexGrid1()), sortedTitles(rows));
        // The refresh keeps the typed entry but for the first type and today.
        QCOMPARE(EntryRecordTexts(form),
                 With(With(typed, 0, form.Combo1().itemText(0)), 5, serverset::TodayText()));
        // The picture folder survives the reload because the window reads back what the save just
        // wrote to the settings file.
        QCOMPARE(form.Text1(1).Text(), NewPictureFolder);
    } else {
        // Without a refresh the grid keeps its old titles and order, even after a rename or a
        // removal behind the window.
        QCOMPARE(titlesOf(form.MSFlexGrid1()), titlesBefore);
        QCOMPARE(EntryRecordTexts(form), typed);
    }
}

void EditingCommandsTest::remove_data()
{
    QTest::addColumn<QString>("select"); // the movie clicked first; none: add mode
    QTest::addColumn<bool>("untitledMovie"); // the catalog also holds a movie without a title
    // Another program removes the selected movie after the click.
    QTest::addColumn<bool>("removeBehind");
    // Queued in the order the boxes appear; an OK-only box also takes the next answer.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("styles");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<bool>("cleared"); // the boxes prepared for a new entry
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<bool>("addModeAfter");

    const QString none;
    const int ok = MsgAnswerOk;
    const int cancel = MsgAnswerCancel;
    // The reminder after a delete names the movie and picture files recorded for Street, for the
    // operator to delete by hand.
    const QString streetReminder =
        QStringLiteral("请手工删除电影文件[\\\\srv\\mov\\长街追风.avi]与图片文件[\\\\srv\\pic\\长街追风.jpg]");

    // Cancel at the question changes nothing; a movie is selected, so the window stays in update
    // mode.
    QTest::newRow("Cancel at the question")
        << Moon[2] << false << false << QList<int>{cancel} << QStringList{deleteQuestion(Moon[2])}
        << QList<int>{MsgStyleOkCancel} << ThreeRows << false << false << false;
    // Three answers: OK to the question, OK to the reminder, then OK to the OkCancel "deleted"
    // box, which reloads the grid; the boxes are cleared and add mode starts.
    QTest::newRow("OK, then OK refreshes")
        << Street[2] << false << false << QList<int>{ok, ok, ok}
        << QStringList{deleteQuestion(Street[2]), streetReminder, Deleted}
        << QList<int>{MsgStyleOkCancel, MsgStyleOk, MsgStyleOkCancel} << QList<QStringList>{Moon, Loan} << true
        << true << true;
    // Cancel at the last box still clears the boxes and starts add mode, but the grid keeps
    // listing the deleted movie.
    QTest::newRow("OK, then Cancel leaves the list")
        << Street[2] << false << false << QList<int>{ok, ok, cancel}
        << QStringList{deleteQuestion(Street[2]), streetReminder, Deleted}
        << QList<int>{MsgStyleOkCancel, MsgStyleOk, MsgStyleOkCancel} << QList<QStringList>{Moon, Loan} << true
        << false << true;
    // OK at the question meets a movie already gone, so notFound follows; the boxes stay and the
    // window stays in update mode.
    QTest::newRow("title no longer in the catalog")
        << Loan[2] << false << true << QList<int>{ok} << QStringList{deleteQuestion(Loan[2]), notFound(Loan[2])}
        << QList<int>{MsgStyleOkCancel, MsgStyleOk} << QList<QStringList>{Moon, Street} << false << false << false;
    // With nothing selected the question carries an empty title and the search finds no movie, so
    // the catalog stays as seeded.
    QTest::newRow("before any selection, no untitled movie")
        << none << false << false << QList<int>{ok}
        << QStringList{QStringLiteral("是否真的删除[]电影记录"), QStringLiteral("没有找到[]电影记录")}
        << QList<int>{MsgStyleOkCancel, MsgStyleOk} << ThreeRows << false << false << true;
    // No movie was chosen: an untitled one is not the one asked about.
    QTest::newRow("before any selection, the untitled movie stays")
        << none << true << false << QList<int>{ok}
        << QStringList{QStringLiteral("是否真的删除[]电影记录"), QStringLiteral("没有找到[]电影记录")}
        << QList<int>{MsgStyleOkCancel, MsgStyleOk}
        << QList<QStringList>{Moon, Texts(Movie(QStringLiteral("动作"), QString(), QStringLiteral("2020-01-01"))), Street,
                              Loan}
        << false << false << true;
}

void EditingCommandsTest::remove()
{
    // Each QFETCH reads the column of the same name from the current remove_data row.
    QFETCH(QString, select);
    QFETCH(bool, untitledMovie);
    QFETCH(bool, removeBehind);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, styles);
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, cleared);
    QFETCH(bool, refreshed);
    QFETCH(bool, addModeAfter);

    ProgramFolder folder;
    std::vector<MovieRecord> movies{MoonMovie, StreetMovie, LoanMovie};
    // Inserted at index 1 so the untitled movie sits between Moon and Street, as the expected rows
    // of that case list it.
    if (untitledMovie)
        movies.insert(movies.begin() + 1, Movie(QStringLiteral("动作"), QString(), QStringLiteral("2020-01-01")));
    QVERIFY(folder.AddMovies(movies));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    const QString prepared = prepareCommand(window, folder, select, removeBehind, answers);
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    // Snapshots taken after prepareCommand, so "unchanged" means as the selection left them.
    const QStringList boxesBefore = EntryRecordTexts(form);
    const QStringList titlesBefore = titlesOf(form.MSFlexGrid1());
    const QString currentBefore = form.State().CurrentName;

    // Command3(3) is "删除该电影".
    QTest::mouseClick(&form.Command3(3), Qt::LeftButton);

    QCOMPARE(MessageTexts(*window.kit.messages), messages);
    QCOMPARE(MessageStyles(*window.kit.messages), styles);
    QString error;
    QCOMPARE(CatalogRows(folder.CatalogPath(), &error), rows);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The first type is read after the delete, so the comparison holds whichever type the reloaded
    // combo lists first.
    QCOMPARE(EntryRecordTexts(form), cleared ? clearedEntry(form.Combo1().itemText(0)) : boxesBefore);
    QCOMPARE(form.State().AddMode, addModeAfter);
    // A delete never moves the current name, not even when it clears the boxes and switches to add
    // mode.
    QCOMPARE(form.State().CurrentName, currentBefore);
    if (refreshed)
        QCOMPARE(sortedTitles(form.MSFlexGrid1()), sortedTitles(rows));
    else
        QCOMPARE(titlesOf(form.MSFlexGrid1()), titlesBefore);
    // A delete never touches the settings file.
    QCOMPARE(FileBytes(folder.SettingsPath()), Gbk(SettingsBefore));
}

void EditingCommandsTest::newEntry_data()
{
    // Whether the catalog is seeded with the three movies or created empty.
    QTest::addColumn<bool>("withMovies");
    QTest::addColumn<QString>("firstType");
    // The first type listed is 动作, Street's, though Moon comes first in the catalog.
    QTest::newRow("first type selected") << true << QStringLiteral("动作");
    // With no movies there is no type, so the cleared type box is expected empty.
    QTest::newRow("empty catalog: no type to select") << false << QString();
}

// "添加" prepares a new entry from any state, also when the catalog lists no
// type to select.
void EditingCommandsTest::newEntry()
{
    QFETCH(bool, withMovies);
    QFETCH(QString, firstType);

    ProgramFolder folder;
    if (withMovies)
        QVERIFY(folder.AddMovies({MoonMovie, StreetMovie, LoanMovie}));
    else
        QVERIFY(folder.AddMovies({}));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // Drops whatever Open showed, so the check below sees only what "添加" shows.
    window.kit.messages->ClearHistory();
    // Clicking Moon first puts the window in update mode, so the command is shown to leave it from
    // there.
    if (withMovies)
        QVERIFY(ClickMovie(form, Moon[2]));
    SetEntryRecordTexts(form, NewEntry);
    const QString currentBefore = form.State().CurrentName;

    // Command3(0) is "添加".
    QTest::mouseClick(&form.Command3(0), Qt::LeftButton);

    // The command asks nothing and reports nothing.
    QVERIFY(window.kit.messages->History().isEmpty());
    QCOMPARE(EntryRecordTexts(form), clearedEntry(firstType));
    QVERIFY(form.State().AddMode);
    // Add mode begins but the current name is left as it was.
    QCOMPARE(form.State().CurrentName, currentBefore);
    // The command writes nothing to the catalog, seeded or empty.
    QCOMPARE(CatalogRows(folder.CatalogPath()), withMovies ? ThreeRows : QList<QStringList>{});
}

void EditingCommandsTest::settingsRewrittenOnEverySave_data()
{
    // Settings file bytes before the first save, after it and after the second; a null before
    // means no file at all.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("afterFirst");
    QTest::addColumn<QByteArray>("afterSecond");

    // 设置 C9E8 D6C3, 海报 BAA3 B1A8, 电影 B5E7 D3B0, 图片 CDBC C6AC, 注释 D7A2 CACD.
    QTest::newRow("keys among others, comments and sections kept")
        << QByteArray("; \xD7\xA2\xCA\xCD\r\n[server]\r\nport=8080\r\n\r\n[\xC9\xE8\xD6\xC3]\r\n"
                      "name=\xB7\xFE\xCE\xF1\xC6\xF7\r\nimagenetpath = \\\\old\\pic \r\nmovesnetpath=\\\\old\\mov\r\n"
                      "other=1\r\n[tail]\r\nimagenetpath=untouched\r\n")
        << QByteArray("; \xD7\xA2\xCA\xCD\r\n[server]\r\nport=8080\r\n\r\n[\xC9\xE8\xD6\xC3]\r\n"
                      "name=\xB7\xFE\xCE\xF1\xC6\xF7\r\nimagenetpath=\\\\srv\\\xBA\xA3\xB1\xA8\r\n"
                      "movesnetpath=\\\\srv\\\xB5\xE7\xD3\xB0\r\nother=1\r\n[tail]\r\nimagenetpath=untouched\r\n")
        << QByteArray("; \xD7\xA2\xCA\xCD\r\n[server]\r\nport=8080\r\n\r\n[\xC9\xE8\xD6\xC3]\r\n"
                      "name=\xB7\xFE\xCE\xF1\xC6\xF7\r\nimagenetpath=/srv/\xCD\xBC\xC6\xAC\r\n"
                      "movesnetpath=\r\nother=1\r\n[tail]\r\nimagenetpath=untouched\r\n");
    // With no file the first save creates one holding only the section and the two keys, with CRLF
    // line ends.
    QTest::newRow("no settings file yet")
        << QByteArray()
        << QByteArray("[\xC9\xE8\xD6\xC3]\r\nimagenetpath=\\\\srv\\\xBA\xA3\xB1\xA8\r\n"
                      "movesnetpath=\\\\srv\\\xB5\xE7\xD3\xB0\r\n")
        << QByteArray("[\xC9\xE8\xD6\xC3]\r\nimagenetpath=/srv/\xCD\xBC\xC6\xAC\r\nmovesnetpath=\r\n");
    // The missing keys are appended at the end of the section, and the new lines keep the file's
    // own LF line ends.
    QTest::newRow("section without the keys, line feeds only")
        << QByteArray("[\xC9\xE8\xD6\xC3]\nport=1\n")
        << QByteArray("[\xC9\xE8\xD6\xC3]\nport=1\nimagenetpath=\\\\srv\\\xBA\xA3\xB1\xA8\n"
                      "movesnetpath=\\\\srv\\\xB5\xE7\xD3\xB0\n")
        << QByteArray("[\xC9\xE8\xD6\xC3]\nport=1\nimagenetpath=/srv/\xCD\xBC\xC6\xAC\nmovesnetpath=\n");
}

// Every save, in either mode, writes both path boxes into the settings file
// and leaves every other byte of it as it was.
void EditingCommandsTest::settingsRewrittenOnEverySave()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, afterFirst);
    QFETCH(QByteArray, afterSecond);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({MoonMovie}));
    // isNull tells "no file" apart from a file written empty.
    if (!before.isNull())
        QVERIFY(folder.WriteFile(QStringLiteral("mediaserver.ini"), before));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // Every box is answered Cancel, so neither save reloads the grid or resets the boxes.
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);

    // Add mode.
    SetEntryRecordTexts(form, NewEntry);
    form.Text1(1).SetText(NewPictureFolder);
    form.Text1(2).SetText(NewMovieFolder);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    QCOMPARE(MessageTexts(*window.kit.messages), QStringList{Added});
    // After the add-mode save both keys hold the two new folders, and every other byte stays as in
    // before.
    QCOMPARE(FileBytes(folder.SettingsPath()), afterFirst);

    // Update mode, one box emptied.
    QVERIFY(ClickMovie(form, Moon[2]));
    form.Text1(1).SetText(QStringLiteral("/srv/图片"));
    // An emptied box is written as a key with an empty value, not removed, as afterSecond shows.
    form.Text1(2).SetText(QString());
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    // Messages accumulate across both saves, since the history is not cleared between them.
    QCOMPARE(MessageTexts(*window.kit.messages), (QStringList{Added, Changed}));
    QCOMPARE(FileBytes(folder.SettingsPath()), afterSecond);

    // What the window reads back at the next refresh.
    QTest::mouseClick(&form.Command4(), Qt::LeftButton);
    QCOMPARE(form.Text1(1).Text(), QStringLiteral("/srv/图片"));
    QCOMPARE(form.Text1(2).Text(), QString());
}

// Which way settingsNotWritten makes the settings write fail.
enum class SettingsObstacle {
    None,          // the path boxes hold what cannot be written
    Folder,        // mediaserver.ini is a folder
    ReadOnly,      // the operator may not write it
    FullDisk,      // it lies on a full file system
};

void EditingCommandsTest::settingsNotWritten_data()
{
    QTest::addColumn<SettingsObstacle>("obstacle");
    QTest::addColumn<QString>("select"); // the movie to change; none: add mode
    QTest::addColumn<QString>("pictureFolder");
    QTest::addColumn<QString>("movieFolder");
    QTest::addColumn<QString>("unwritten"); // "caption[key]"
    // The errno value the message must report.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("settingsAfter"); // empty: as before

    // Caption and key as the failure message names them, for the picture and the movie folder.
    const QString pictureKey = QStringLiteral("图片网络路径[imagenetpath]");
    const QString movieKey = QStringLiteral("电影文件网络路径[movesnetpath]");
    const QString emojiFolder = QStringLiteral("\\\\srv\\图片😀");
    // A directory in the file's place fails with EISDIR at the picture folder, the first setting
    // written.
    QTest::newRow("settings file is a folder") << SettingsObstacle::Folder << QString() << NewPictureFolder
                                               << NewMovieFolder << pictureKey << EISDIR << QString();
    // An emoji has no place in code page 936.
    QTest::newRow("picture folder outside the code page") << SettingsObstacle::None << QString() << emojiFolder
                                                          << NewMovieFolder << pictureKey << EILSEQ << QString();
    // The picture setting is written before the movie one fails with EILSEQ, so the file
    // afterwards differs from before; only the movie setting is named as unwritten.
    QTest::newRow("movie folder outside the code page, update")
        << SettingsObstacle::None << Moon[2] << NewPictureFolder << emojiFolder << movieKey << EILSEQ
        << QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\海报\r\nmovesnetpath=\\\\srv\\mov\r\n");
    // Without write permission the first setting fails with EACCES.
    QTest::newRow("read-only settings file") << SettingsObstacle::ReadOnly << QString() << NewPictureFolder
                                             << NewMovieFolder << pictureKey << EACCES << QString();
    // The first setting's write must not empty the file, nor the second
    // then write into an emptied one.
    QTest::newRow("settings file on a full disk, add") << SettingsObstacle::FullDisk << QString()
                                                       << NewPictureFolder << NewMovieFolder << pictureKey << ENOSPC
                                                       << QString();
    // The same full disk in update mode, with Moon selected.
    QTest::newRow("settings file on a full disk, update") << SettingsObstacle::FullDisk << Moon[2]
                                                          << NewPictureFolder << NewMovieFolder << pictureKey
                                                          << ENOSPC << QString();
}

// The first setting that cannot be written stops the save: the operator is
// told which and why, and that the movie was not saved; the other setting,
// the catalog, the boxes and the mode stay as they were, so the save can be
// tried again. Never a "完成" message.
void EditingCommandsTest::settingsNotWritten()
{
    QFETCH(SettingsObstacle, obstacle);
    QFETCH(QString, select);
    QFETCH(QString, pictureFolder);
    QFETCH(QString, movieFolder);
    QFETCH(QString, unwritten);
    QFETCH(int, number);
    QFETCH(QString, settingsAfter);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({MoonMovie, StreetMovie}));
    // Optional so the small file system exists only for FullDisk and goes away at the end of the
    // test.
    std::optional<TmpfsMount> disk;
    // The path whose bytes are compared; for FullDisk it becomes the link's target on the small
    // file system.
    QString settingsFile = folder.SettingsPath();
    switch (obstacle) {
    case SettingsObstacle::Folder:
        // A directory named like the settings file, so any write to it fails.
        QVERIFY(QDir(folder.Path()).mkdir(QStringLiteral("mediaserver.ini")));
        break;
    case SettingsObstacle::FullDisk:
        // The settings file lives on the small disk, behind a link.
        disk.emplace(64 * 1024);
        if (!disk->ok())
            QSKIP("mounting a tmpfs needs root");
        settingsFile = disk->filePath(QStringLiteral("mediaserver.ini"));
        // Creates the link at the usual settings path pointing to the file on the small disk, so
        // the window writes there.
        QVERIFY(QFile::link(settingsFile, folder.SettingsPath()));
        // Falls through so SettingsBefore is written through the new link.
        [[fallthrough]];
    case SettingsObstacle::None:
    case SettingsObstacle::ReadOnly:
        QVERIFY(folder.WriteSettingsFile(SettingsBefore));
        break;
    }
    if (obstacle == SettingsObstacle::ReadOnly) {
        // The ordinary user may write the folder and the catalog, not the settings.
        QVERIFY(QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(folder.CatalogPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                                | QFile::WriteOther));
        QVERIFY(QFile::setPermissions(folder.SettingsPath(), QFile::ReadOwner | QFile::ReadOther));
    }
    // Read through settingsFile, so for FullDisk these are the bytes on the small disk.
    const QByteArray settingsBefore = FileBytes(settingsFile);
    const QList<QStringList> rowsBefore = CatalogRows(folder.CatalogPath());

    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // The movie is clicked before the disk is filled, so only the save meets the full disk.
    if (!select.isEmpty())
        QVERIFY(ClickMovie(form, select));
    // Filled after Open, so loading still works.
    if (disk)
        QVERIFY(disk->Fill(QStringLiteral("filler")));
    // Clearing the history and answering Cancel by default leave only the save's own message to
    // check.
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);
    SetEntryRecordTexts(form, NewEntry);
    form.Text1(1).SetText(pictureFolder);
    form.Text1(2).SetText(movieFolder);

    {
        // Scoped to this block so the click alone runs as the ordinary user and the checks
        // afterwards run as before.
        std::optional<ActAsOrdinaryUser> user;
        if (obstacle == SettingsObstacle::ReadOnly) {
            user.emplace();
            if (!user->ok())
                QSKIP("cannot act as an ordinary user here");
        }
        QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    }

    const QList<ScriptedMessageBox::Shown>& shown = window.kit.messages->History();
    // Exactly one OK box: the failure itself, with no "added" or "changed" box after it.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].style, MsgStyleOk);
    // Captures the caption with its key, the errno and the description; DotMatchesEverythingOption
    // lets the description span lines, and static compiles the pattern once for all rows.
    static const QRegularExpression message(
        QStringLiteral("^(.+)没有写入设置文件，电影记录没有保存\n错误号：(\\d+)\n描述：(.+)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = message.match(shown[0].text);
    QVERIFY2(match.hasMatch(), qPrintable(shown[0].text));
    QCOMPARE(match.captured(1), unwritten);
    QCOMPARE(match.captured(2).toInt(), number);
    // The description must name the settings file.
    QVERIFY2(match.captured(3).contains(QStringLiteral("mediaserver.ini")), qPrintable(shown[0].text));

    QCOMPARE(CatalogRows(folder.CatalogPath()), rowsBefore);
    // The directory is still a directory; the save neither removed nor replaced it.
    if (obstacle == SettingsObstacle::Folder)
        QVERIFY(QFileInfo(folder.SettingsPath()).isDir());
    else
        QCOMPARE(FileBytes(settingsFile), settingsAfter.isEmpty() ? settingsBefore : Gbk(settingsAfter));
    QCOMPARE(EntryRecordTexts(form), NewEntry);
    QCOMPARE(form.Text1(1).Text(), pictureFolder);
    QCOMPARE(form.Text1(2).Text(), movieFolder);
    // The mode is unchanged: add mode exactly when no movie was selected.
    QCOMPARE(form.State().AddMode, select.isEmpty());
    if (!select.isEmpty())
        QCOMPARE(form.State().CurrentName, select);
}

void EditingCommandsTest::specialSettingsFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO without a writer") << QStringLiteral("fifo");
    QTest::newRow("link to a device that never ends") << QStringLiteral("device");
}

// A FIFO or a device as mediaserver.ini: the window neither freezes at load
// nor at a save. It starts with empty folder settings and says why, and a
// save stops at the first setting with the same reason.
void EditingCommandsTest::specialSettingsFile()
{
    QFETCH(QString, kind);
    ProgramFolder folder;
    QVERIFY(folder.AddMovies({MoonMovie, StreetMovie}));
    // POSIX calls take the path in the local file-name encoding.
    const QByteArray name = QFile::encodeName(folder.SettingsPath());
    // A FIFO without a writer blocks a plain open or read; a link to /dev/zero gives endless
    // bytes. Either would freeze a window that reads the file naively.
    QVERIFY(kind == "fifo" ? ::mkfifo(name.constData(), 0666) == 0 : ::symlink("/dev/zero", name.constData()) == 0);
    const QList<QStringList> rowsBefore = CatalogRows(folder.CatalogPath());

    EditorWindow window(folder.Path());
    // Set before Open, because the load itself shows a message.
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // The expected start of the load message; the first arg() fills %1 with EINVAL and the second
    // %2 with the path.
    const QString refused = QStringLiteral("错误号：%1\n描述：无法读取设置文件“%2”：").arg(EINVAL).arg(folder.SettingsPath());
    QCOMPARE(MessageTexts(*window.kit.messages).size(), 1);
    QVERIFY2(MessageTexts(*window.kit.messages)[0].startsWith(refused), qPrintable(MessageTexts(*window.kit.messages)[0]));
    // The catalog still loads in full despite the unreadable settings.
    QCOMPARE(sortedTitles(form.MSFlexGrid1()), sortedTitles(rowsBefore));
    // The picture folder box starts empty.
    QCOMPARE(form.Text1(1).Text(), QString());
    QVERIFY(form.State().AddMode);

    window.kit.messages->ClearHistory();
    SetEntryRecordTexts(form, NewEntry);
    form.Text1(1).SetText(NewPictureFolder);
    form.Text1(2).SetText(NewMovieFolder);
    QTest::mouseClick(&form.Command3(1), Qt::LeftButton);
    const QStringList shown = MessageTexts(*window.kit.messages);
    QCOMPARE(shown.size(), 1);
    // The save stops at the first setting, the picture folder, with the same EINVAL.
    QVERIFY2(shown[0].startsWith(QStringLiteral("图片网络路径[imagenetpath]没有写入设置文件，电影记录没有保存\n错误号：%1\n")
                                     .arg(EINVAL)),
             qPrintable(shown[0]));
    QCOMPARE(CatalogRows(folder.CatalogPath()), rowsBefore);
    // lstat, not stat, so the checks see the link itself rather than /dev/zero; the file must not
    // have been replaced by a regular one.
    struct stat after {};
    QVERIFY(::lstat(name.constData(), &after) == 0);
    QCOMPARE(after.st_mode & S_IFMT, kind == "fifo" ? mode_t(S_IFIFO) : mode_t(S_IFLNK));
}

// The catalog's own trigger (another program's rule) drops the write: the
// operator is told that nothing changed, never "完成"; boxes and mode stay.
void EditingCommandsTest::writeDroppedByTheCatalog_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("select"); // none: add mode
    // Index of the Command3 button clicked: 1 saves, 3 deletes.
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("messages");

    // Each event name goes into the trigger created below.
    QTest::newRow("add") << "INSERT" << QString() << 1
                         << QStringList{QStringLiteral("没有添加：目录文件的触发器拒绝了这部电影，目录没有改变")};
    QTest::newRow("update") << "UPDATE" << Street[2] << 1
                            << QStringList{QStringLiteral("没有修改[长街追风]电影记录：目录文件的触发器拒绝了修改")};
    QTest::newRow("delete") << "DELETE" << Street[2] << 3
                            << QStringList{deleteQuestion(Street[2]),
                                           QStringLiteral("没有删除[长街追风]电影记录：目录文件的触发器拒绝了删除")};
}

void EditingCommandsTest::writeDroppedByTheCatalog()
{
    QFETCH(QString, event);
    QFETCH(QString, select);
    QFETCH(int, command);
    QFETCH(QStringList, messages);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({MoonMovie, StreetMovie, LoanMovie}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    // RAISE(IGNORE) in a BEFORE trigger makes SQLite skip the row change without an error, so the
    // statement succeeds while changing nothing.
    test::RawCatalog(folder.CatalogPath())
        .exec(QStringLiteral("CREATE TRIGGER keep BEFORE %1 ON mov BEGIN SELECT RAISE(IGNORE); END").arg(event));
    EditorWindow window(folder.Path());
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    // The OK is for the delete question; the save rows show only the refusal, which needs no
    // queued answer.
    const QString prepared = prepareCommand(window, folder, select, false, {MsgAnswerOk});
    QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
    // Add mode types a whole entry; an update changes only Text2(2); a delete needs no typing.
    if (select.isEmpty())
        SetEntryRecordTexts(form, NewEntry);
    else if (command == 1)
        form.Text2(2).SetText(QStringLiteral("换了的演员"));
    const QStringList boxesBefore = EntryRecordTexts(form);
    const bool addModeBefore = form.State().AddMode;

    QTest::mouseClick(&form.Command3(command), Qt::LeftButton);

    QCOMPARE(MessageTexts(*window.kit.messages), messages);
    // No trigger case may change the catalog.
    QCOMPARE(CatalogRows(folder.CatalogPath()), ThreeRows);
    // The boxes and mode stay as they were, so the operator can try again.
    QCOMPARE(EntryRecordTexts(form), boxesBefore);
    QCOMPARE(form.State().AddMode, addModeBefore);
}

// QTEST_MAIN provides main and runs every private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditingCommandsTest)
#include "tst_editing_commands.moc"
