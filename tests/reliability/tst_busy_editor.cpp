// Save and delete on the real window while another program holds the catalog
// busy: the command waits its bounded time, then shows the error with its
// number and description; the catalog is as it was, the operator's boxes and
// the editor's mode are kept, and once the other program lets go the same
// command goes through.
#include "tests/editor/CatalogFile.h"
#include "tests/reliability/CatalogLocker.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/SaveTexts.h"
#include "toolkit/TextLine.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

#include <chrono>

using namespace selvaro;
using namespace selvaro::testing;
using namespace std::chrono_literals;

namespace {

// Short, so the table runs quickly; the window's own default is longer.
constexpr std::chrono::milliseconds BusyTimeout = 300ms;

// The catalog starts with these two movies in this order; First and Second are their texts as the
// boxes and CatalogRows show them, and index 2 is the title the test clicks by.
const MovieRecord FirstMovie = Movie(QStringLiteral("动作"), QStringLiteral("第一部"), QStringLiteral("2024-01-01"));
const MovieRecord SecondMovie = Movie(QStringLiteral("科幻"), QStringLiteral("第二部"), QStringLiteral("2024-02-02"));
const QStringList First = Texts(FirstMovie);
const QStringList Second = Texts(SecondMovie);

const QStringList NewEntry = {QStringLiteral("纪录"),         QStringLiteral("\\\\srv\\mov\\新.avi"),
                              QStringLiteral("新的一部"),     QStringLiteral("某演员"),
                              QStringLiteral("\\\\srv\\pic\\新.jpg"), QStringLiteral("2024-06-01"),
                              QStringLiteral("简介")};

} // namespace

// Drives the real editor window against a catalog held busy by a separate locker process, once per
// lock kind and command.
class BusyEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void commandWhileBusy_data();
    void commandWhileBusy();
};

void BusyEditorTest::commandWhileBusy_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("command");
    // rowsAfter is the whole catalog after the retried command, compared in full, so its order
    // must match the table's row order.
    QTest::addColumn<QList<QStringList>>("rowsAfter"); // once the command goes through

    // Index 2 (title) and index 3 get new texts; the update case types this list into the boxes
    // through rowsAfter[1], so the retried update turns Second's row into it.
    const QStringList changedSecond = With(With(Second, 2, QStringLiteral("第二部（修订）")), 3,
                                           QStringLiteral("新演员"));
    for (const char* lock : {"reader", "writer"}) {
        QTest::addRow("%s holds it, add", lock)
            << QString::fromLatin1(lock) << QStringLiteral("add") << QList<QStringList>{First, Second, NewEntry};
        QTest::addRow("%s holds it, update", lock)
            << QString::fromLatin1(lock) << QStringLiteral("update") << QList<QStringList>{First, changedSecond};
        QTest::addRow("%s holds it, delete", lock)
            << QString::fromLatin1(lock) << QStringLiteral("delete") << QList<QStringList>{Second};
    }
}

// The busy timeout is set before Open, so the first click gives up after about 300 ms instead of
// the window's longer default.
void BusyEditorTest::commandWhileBusy()
{
    QFETCH(QString, lock);
    QFETCH(QString, command);
    QFETCH(QList<QStringList>, rowsAfter);

    ProgramFolder folder;
    QVERIFY(folder.AddMovies({FirstMovie, SecondMovie}));
    QVERIFY(folder.WriteSettingsFile(SettingsBefore));
    EditorWindow window(folder.Path());
    window.form.SetCatalogBusyTimeout(BusyTimeout);
    QVERIFY(window.Open());
    Form_Server& form = window.form;
    ScriptedMessageBox& messages = *window.kit.messages;

    // Add fills the empty boxes, update selects the second movie and retypes it, and delete
    // selects the first; the two folder boxes are then changed so the settings write can be seen.
    const bool deleting = command == QLatin1String("delete");
    if (command == QLatin1String("add")) {
        SetEntryRecordTexts(form, NewEntry);
    } else if (command == QLatin1String("update")) {
        QVERIFY(ClickMovie(form, Second[2]));
        SetEntryRecordTexts(form, rowsAfter[1]);
    } else {
        QVERIFY(ClickMovie(form, First[2]));
    }
    form.Text1(1).SetText(NewPictureFolder);
    form.Text1(2).SetText(NewMovieFolder);
    // A snapshot taken before the busy click; after the failure, the boxes, add mode and current
    // name must equal it.
    const QStringList boxes = EntryRecordTexts(form);
    const bool addMode = form.State().AddMode;
    const QString current = form.State().CurrentName;
    // Button 3 deletes; button 1 saves both a new entry and an update.
    QPushButton& button = form.Command3(deleting ? 3 : 1);

    CatalogLocker locker(QStringLiteral(SELVARO_CATALOG_LOCKER));
    QVERIFY2(locker.start(folder.CatalogPath(), lock), qPrintable(locker.errors()));
    // Cancel answers any unexpected question; a delete first asks for confirmation, so one Ok is
    // queued for it.
    messages.SetDefaultAnswer(MsgAnswerCancel);
    if (deleting)
        messages.QueueAnswer(MsgAnswerOk); // yes, delete it

    QElapsedTimer waited;
    waited.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The wait is only logged here, not checked against the timeout.
    qInfo("the command gave up after %lld ms", static_cast<long long>(waited.elapsed()));

    const QStringList shown = MessageTexts(messages);
    // A delete shows its question and then the error; a save shows only the error. Masking with
    // 0xff accepts extended busy codes, whose low byte is SQLITE_BUSY.
    QCOMPARE(shown.size(), deleting ? 2 : 1);
    static const QRegularExpression failure(QStringLiteral("^错误号：(\\d+)\n描述：(.+)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = failure.match(shown.last());
    QVERIFY2(match.hasMatch(), qPrintable(shown.last()));
    QCOMPARE(match.captured(1).toInt() & 0xff, SQLITE_BUSY);
    QCOMPARE(messages.History().last().style, MsgStyleOk);

    QString error;
    // Read while the locker still holds the catalog, so the rows come back unchanged.
    QCOMPARE(CatalogRows(folder.CatalogPath(), &error), (QList<QStringList>{First, Second}));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(EntryRecordTexts(form), boxes);
    QCOMPARE(form.State().AddMode, addMode);
    QCOMPARE(form.State().CurrentName, current);
    // The settings come first and are not the catalog's: they are written.
    QCOMPARE(FileBytes(folder.SettingsPath()), Gbk(deleting ? SettingsBefore : SettingsAfter));

    // History is cleared so last() is the retry's message; a successful delete asks its question
    // and then shows a reminder, each taking one Ok.
    QVERIFY2(locker.release(), qPrintable(locker.errors()));
    messages.ClearHistory();
    if (deleting) {
        messages.QueueAnswer(MsgAnswerOk); // the question
        messages.QueueAnswer(MsgAnswerOk); // the reminder
    }
    QTest::mouseClick(&button, Qt::LeftButton);

    const QString done =
        command == QLatin1String("add") ? Added : command == QLatin1String("update") ? Changed : Deleted;
    QVERIFY2(!MessageTexts(messages).isEmpty(), "no message after the retry");
    QCOMPARE(MessageTexts(messages).last(), done);
    QCOMPARE(CatalogRows(folder.CatalogPath(), &error), rowsAfter);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// QTEST_MAIN rather than the GUI-less variant, since the test builds and clicks real widgets.
QTEST_MAIN(BusyEditorTest)
#include "tst_busy_editor.moc"
