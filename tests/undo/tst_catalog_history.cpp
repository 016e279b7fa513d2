// The history of the run's changes: a step that fails to undo or redo leaves
// the history where it was; a restore undone and redone on a real catalog.
#include "backups/CatalogBackup.h"
#include "undo/CatalogHistory.h"
#include "tests/catalog/RawCatalog.h"
#include "undo/RestoreCommand.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// A change that records what is asked of it and fails when told to.
class ScriptedCommand final : public CatalogCommand
{
public:
    // Takes the log and the failure flag by reference, so a test can flip the flag after recording
    // and read the log afterwards. Both outlive the command because each test declares them before
    // its history.
    ScriptedCommand(QString name, QStringList& log, bool& fail)
        : CatalogCommand(name), m_name(std::move(name)), m_log(log), m_fail(fail)
    {
    }
    Status Revert() override { return run(QStringLiteral("revert ")); }
    Status Apply() override { return run(QStringLiteral("apply ")); }

private:
    // When the shared flag is set, it returns a ChangedMeanwhile failure whose description is the
    // action plus the name, for example "revert a", and logs nothing. The log therefore holds only
    // steps that succeeded.
    Status run(const QString& what)
    {
        if (m_fail)
            return Failure{ChangedMeanwhile, what + m_name};
        m_log.append(what + m_name);
        return Succeeded();
    }
    QString m_name;
    QStringList& m_log;
    bool& m_fail;
};

// Creates the table only if it is absent and appends count rows named prefix plus 0 to count-1. A
// second call adds to the rows already there: 3 rows and then 4 more gives 7.
void seed(const QString& path, const QString& prefix, int count)
{
    RawCatalog raw(path);
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, "
                            "date TEXT, note TEXT)"));
    for (int i = 0; i < count; ++i)
        raw.insert({QStringLiteral("剧情"), QString(), prefix + QString::number(i), QString(), QString(), QString(),
                    QString()});
}

// Reads a full snapshot of the table through the WholeTable query, so whole states can be
// compared.
QList<QStringList> wholeTable(const QString& path)
{
    RawCatalog raw(path);
    return raw.rows(QString::fromLatin1(WholeTable));
}

} // namespace

class CatalogHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void stepsGoBackAndForthInOrder();
    void failedStepLeavesTheHistoryWhereItWas();
    void restoreUndoneAndRedone();
};

void CatalogHistoryTest::stepsGoBackAndForthInOrder()
{
    QStringList log;
    bool fail = false;
    CatalogHistory history;
    QVERIFY(!history.CanUndo());
    // An empty history refuses Undo with NothingToUndo rather than succeeding with no effect.
    QCOMPARE(history.Undo().failure().number, int(NothingToUndo));
    history.Record(std::make_unique<ScriptedCommand>(QStringLiteral("a"), log, fail));
    history.Record(std::make_unique<ScriptedCommand>(QStringLiteral("b"), log, fail));
    QVERIFY(log.isEmpty()); // recording does not make the change again
    // The undo text is the name of the most recently recorded step.
    QCOMPARE(history.UndoText(), QStringLiteral("b"));

    QVERIFY(history.Undo());
    QVERIFY(history.Undo());
    QVERIFY(!history.CanUndo());
    QVERIFY(history.Redo());
    // Undo takes steps back newest first (b, then a), and Redo makes again the step undone last,
    // which is a.
    QCOMPARE(log, (QStringList{"revert b", "revert a", "apply a"}));
    // A new change drops what was taken back and not made again.
    history.Record(std::make_unique<ScriptedCommand>(QStringLiteral("c"), log, fail));
    // Recording c dropped b, which had been taken back and not made again, so nothing is left to
    // redo.
    QVERIFY(!history.CanRedo());
    QCOMPARE(history.Redo().failure().number, int(NothingToRedo));
    QCOMPARE(history.UndoText(), QStringLiteral("c"));
}

void CatalogHistoryTest::failedStepLeavesTheHistoryWhereItWas()
{
    QStringList log;
    bool fail = false;
    CatalogHistory history;
    history.Record(std::make_unique<ScriptedCommand>(QStringLiteral("a"), log, fail));
    history.Record(std::make_unique<ScriptedCommand>(QStringLiteral("b"), log, fail));
    QVERIFY(history.Undo());

    // The flag is shared by both commands, so from here on every Revert and Apply fails.
    fail = true;
    // At this point a is on the undo side and b is on the redo side; the failed undo of a must
    // leave both where they are.
    const Status undo = history.Undo();
    QVERIFY(!undo);
    QCOMPARE(undo.failure().description, QStringLiteral("revert a"));
    QCOMPARE(history.UndoText(), QStringLiteral("a"));
    // Redo fails too, because b's Apply reads the same flag, and b stays next to redo.
    QVERIFY(!history.Redo());
    QCOMPARE(history.RedoText(), QStringLiteral("b"));

    fail = false;
    // With the flag cleared, the same undo of a now succeeds. The log shows no trace of the failed
    // attempts.
    QVERIFY(history.Undo());
    QCOMPARE(log, (QStringList{"revert b", "revert a"}));
}

void CatalogHistoryTest::restoreUndoneAndRedone()
{
    QTemporaryDir dir;
    const QString catalog = QDir(dir.path()).filePath(QStringLiteral("tarvio.mdb"));
    seed(catalog, QStringLiteral("旧"), 3);
    // The backup is dated a day back and captures the three seeded rows.
    const Result<QString> yesterday = TakeBackup(catalog, QDateTime::currentDateTime().addDays(-1));
    QVERIFY(yesterday);
    const QList<QStringList> old = wholeTable(catalog);
    // Four more rows make seven, the state the restore will replace.
    seed(catalog, QStringLiteral("新"), 4);
    const QList<QStringList> current = wholeTable(catalog);

    // The restore happens outside the history. Its result is handed to the command as the third
    // argument, and the undo below getting back all seven rows depends on it.
    const Result<QString> before = RestoreBackup(catalog, yesterday.value(), QDateTime::currentDateTime());
    QVERIFY(before);
    CatalogHistory history;
    // Recording does not run the command, so the catalog already holds the three restored rows.
    history.Record(std::make_unique<RestoreCommand>(catalog, yesterday.value(), before.value()));
    QCOMPARE(wholeTable(catalog), old);

    QVERIFY(history.Undo());
    QCOMPARE(wholeTable(catalog), current);
    QVERIFY(history.Redo());
    QCOMPARE(wholeTable(catalog), old);
}

QTEST_GUILESS_MAIN(CatalogHistoryTest)
#include "tst_catalog_history.moc"
