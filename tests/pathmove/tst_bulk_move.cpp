// The bulk move on a real catalog: every matching path of every movie in one
// transaction, other bytes untouched, undone and redone exactly, and refused
// whole when another program changed a movie meanwhile.
#include "pathmove/BulkMove.h"
#include "undo/BulkMoveCommand.h"
#include "undo/CatalogHistory.h"
#include "catalog/CatalogStore.h"
#include "tests/catalog/RawCatalog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

// init gives every slot and every data row a fresh catalog, and cleanup closes it, so no row sees
// another's writes.
class BulkMoveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void movesAndUndoes_data();
    void movesAndUndoes();
    void refusedWholeWhenARowChanged();

private:
    QString catalogPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("tarvio.mdb")); }
    // Reads every row through the WholeTable query; undo and redo are checked against these full
    // snapshots.
    QList<QStringList> table() { return readRows(catalogPath(), QString::fromLatin1(WholeTable)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // The connection is held in an optional so cleanup can close it while the temporary folder
    // still exists.
    std::optional<CatalogConnection> m_catalog;
};

void BulkMoveTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    {
        // The raw connection lives in its own scope, so it is closed before OpenCatalog opens the
        // same file.
        RawCatalog raw(catalogPath());
        raw.exec(QString::fromLatin1(MovTable));
        // The rows are: 1, two listed paths in different case, both under \\srv\mov; 2, a file
        // under \\srv\movies, another folder; 3, forward slashes in ul and a picture under
        // \\srv\pic; 4, a NULL ul with a picture under \\srv\mov; 5, a ul inserted from a hex
        // literal, whose bytes must stay as they are.
        raw.exec(QStringLiteral(
            "INSERT INTO mov VALUES "
            "('剧情', '\\\\srv\\mov\\a.avi;\\\\SRV\\Mov\\b.avi', '甲', 'm', '\\\\srv\\mov\\甲.jpg', 'd', 'n'),"
            "('剧情', '\\\\srv\\movies\\c.avi', '乙', 'm', NULL, 'd', 'n'),"
            "('剧情', '//srv/mov/d.avi', '丙', 'm', '\\\\srv\\pic\\丙.jpg', 'd', NULL),"
            "('剧情', NULL, '丁', 'm', '\\\\srv\\mov\\丁.jpg', 'd', 'n');"
            "INSERT INTO mov VALUES ('剧情', CAST(X'5C5C7372765C6D6F765CFF' AS TEXT), '戊', 'm', '', 'd', 'n');"));
    }
    auto opened = OpenCatalog(m_dir->path());
    QVERIFY(opened);
    m_catalog = std::move(opened).value();
}

void BulkMoveTest::cleanup()
{
    m_catalog.reset();
}

void BulkMoveTest::movesAndUndoes_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QStringList>>("expected"); // rowid, ul, page of the changed rows
    // In row 3, the matched "//srv/mov" becomes "\\new\m" and the rest "/d.avi" is kept as stored.
    // Row 4's NULL ul stays NULL while its page moves.
    QTest::newRow("both") << int(MovedColumns::Both)
                          << QList<QStringList>{{"1", "\\\\new\\m\\a.avi;\\\\new\\m\\b.avi", "\\\\new\\m\\甲.jpg"},
                                                {"3", "\\\\new\\m/d.avi", "\\\\srv\\pic\\丙.jpg"},
                                                {"4", "<NULL>", "\\\\new\\m\\丁.jpg"}};
    QTest::newRow("movie files only")
        << int(MovedColumns::MovieFiles)
        << QList<QStringList>{{"1", "\\\\new\\m\\a.avi;\\\\new\\m\\b.avi", "\\\\srv\\mov\\甲.jpg"},
                              {"3", "\\\\new\\m/d.avi", "\\\\srv\\pic\\丙.jpg"},
                              {"4", "<NULL>", "\\\\srv\\mov\\丁.jpg"}};
    // Rows 1, 3 and 4 are always selected, so unmoved columns show here with their old values.
    QTest::newRow("pictures only") << int(MovedColumns::Pictures)
                                   << QList<QStringList>{{"1", "\\\\srv\\mov\\a.avi;\\\\SRV\\Mov\\b.avi", "\\\\new\\m\\甲.jpg"},
                                                         {"3", "//srv/mov/d.avi", "\\\\srv\\pic\\丙.jpg"},
                                                         {"4", "<NULL>", "\\\\new\\m\\丁.jpg"}};
}

void BulkMoveTest::movesAndUndoes()
{
    QFETCH(int, columns);
    QFETCH(QList<QStringList>, expected);
    const QList<QStringList> before = table();
    // hex() compares the stored bytes, not the decoded text, so a rewrite that changed only the
    // encoding would still fail the check.
    const QList<QStringList> otherBytes = readRows(catalogPath(), QStringLiteral("SELECT hex(ul), hex(page), type, name, man, date, note FROM mov WHERE rowid IN (2, 5) ORDER BY rowid"));
    const FolderMove move = FolderMove::Make(QStringLiteral("\\\\srv\\mov"), QStringLiteral("\\\\new\\m")).value();

    const Result<BulkMovePlan> plan = PlanBulkMove(*m_catalog, move, MovedColumns(columns));
    QVERIFY(plan);
    // The plan is written before the command is recorded. The command gets a function that returns
    // the connection, not the connection itself.
    QVERIFY(WriteBulkMove(*m_catalog, plan.value().rows, MoveDirection::Forward));
    CatalogHistory history;
    history.Record(std::make_unique<BulkMoveCommand>(QStringLiteral("move"), [this] { return &*m_catalog; },
                                                     plan.value().rows));
    const QList<QStringList> moved = readRows(catalogPath(), QStringLiteral("SELECT rowid, ul, page FROM mov WHERE rowid IN (1, 3, 4) ORDER BY rowid"));
    QCOMPARE(moved, expected);
    // The movie under another folder, and the one whose path is not text, keep every byte.
    QCOMPARE(readRows(catalogPath(), QStringLiteral("SELECT hex(ul), hex(page), type, name, man, date, note FROM mov WHERE rowid IN (2, 5) ORDER BY rowid")), otherBytes);
    const QList<QStringList> after = table();

    // Undo must restore the whole table as it was before, and redo must give back exactly the
    // state right after the write.
    QVERIFY(history.Undo());
    QCOMPARE(table(), before);
    QVERIFY(history.Redo());
    QCOMPARE(table(), after);
}

void BulkMoveTest::refusedWholeWhenARowChanged()
{
    const FolderMove move = FolderMove::Make(QStringLiteral("\\\\srv\\mov"), QStringLiteral("\\\\new\\m")).value();
    const Result<BulkMovePlan> plan = PlanBulkMove(*m_catalog, move, MovedColumns::Both);
    QVERIFY(plan);
    // Rows 1, 3 and 4 match. Row 2 lies under another folder and row 5 is left untouched.
    QCOMPARE(plan.value().preview.movies, 3);
    {
        RawCatalog other(catalogPath());
        // A second connection changes row 4 after planning, so that row no longer holds the values
        // the plan expected.
        other.exec(QStringLiteral("UPDATE mov SET page = 'x' WHERE rowid = 4"));
    }
    const QList<QStringList> theirs = table();
    const Status written = WriteBulkMove(*m_catalog, plan.value().rows, MoveDirection::Forward);
    QVERIFY(!written);
    // The refusal names the changed movie by its name column, and the comparison below shows that
    // rows 1 and 3 were not written either.
    QVERIFY2(written.failure().description.contains(QStringLiteral("[丁]")), qPrintable(written.failure().description));
    QCOMPARE(table(), theirs);
}

QTEST_GUILESS_MAIN(BulkMoveTest)
#include "tst_bulk_move.moc"
