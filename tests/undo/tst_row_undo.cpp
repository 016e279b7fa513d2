// Undo and redo of single movies on a real catalog: rows come back exactly,
// at their place in table order, and a row another program changed after
// our change is left as that program left it.
#include "undo/CatalogHistory.h"
#include "catalog/CatalogRows.h"
#include "catalog/CatalogStore.h"
#include "tests/catalog/RawCatalog.h"
#include "undo/RowCommand.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// Derives the file and picture paths from the name. The note is what tells apart two movies of the
// same title.
MovieRecord movie(const QString& name, const QString& note)
{
    return MovieRecord{QStringLiteral("剧情"), QStringLiteral("\\\\srv\\mov\\") + name, name, QStringLiteral("某人"),
                       QStringLiteral("\\\\srv\\pic\\") + name, QStringLiteral("2024-01-01"), note};
}

} // namespace

class RowUndoTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void undoAndRedoRestoreExactRows_data();
    void undoAndRedoRestoreExactRows();
    void undoRefusedAfterAnotherProgramsChange_data();
    void undoRefusedAfterAnotherProgramsChange();

private:
    QString catalogPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("tarvio.mdb")); }
    QList<QStringList> table() { return readRows(catalogPath(), QString::fromLatin1(WholeTable)); }
    // Makes the change through the store and records it as the window does.
    void change(const QString& kind);

    // Recreated in each init, so every data row starts from a fresh catalog.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Optional so that cleanup can close the connection explicitly.
    std::optional<CatalogConnection> m_catalog;
    std::unique_ptr<CatalogHistory> m_history;
    QList<QStringList> m_original;
};

void RowUndoTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    {
        // The scope closes the raw connection before the snapshot is taken and the store opens the
        // file.
        RawCatalog raw(catalogPath());
        // A column of the media server's own, which every step must keep.
        raw.exec(QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, "
                                "note TEXT, hits INTEGER)"));
        // The hits values 10 to 14 give each row a distinct value in the server's column. The rows
        // get row ids 1 to 5, with the two 同名 movies at 2 and 4.
        int hits = 10;
        for (const auto& [name, note] : {std::pair{"甲", "一"}, {"同名", "第一部"}, {"乙", "二"}, {"同名", "第二部"},
                                         {"丙", "三"}})
            raw.exec(QStringLiteral("INSERT INTO mov VALUES ('剧情', 'u', '%1', 'm', NULL, '2024-01-01', '%2', %3)")
                         .arg(QString::fromUtf8(name), QString::fromUtf8(note))
                         .arg(hits++));
    }
    m_original = table();
    auto opened = OpenCatalog(m_dir->path());
    QVERIFY(opened);
    m_catalog = std::move(opened).value();
    m_history = std::make_unique<CatalogHistory>();
}

void RowUndoTest::cleanup()
{
    // The history goes first because its commands reach the catalog through a lambda that
    // dereferences m_catalog.
    m_history.reset();
    m_catalog.reset();
}

void RowUndoTest::change(const QString& kind)
{
    CatalogConnection& catalog = *m_catalog;
    const QStringList columns = CatalogColumns(catalog).value();
    // Starts with no row id and no before or after rows. The branches fill in what the kind needs,
    // and the failures later checked for "[同名]" carry this title.
    RowCommand::Change recorded{columns, 0, QStringLiteral("同名"), std::nullopt, std::nullopt};
    if (kind == QLatin1String("add")) {
        QCOMPARE(AppendMovie(catalog, movie(QStringLiteral("同名"), QStringLiteral("第三部"))).value(),
                 WriteOutcome::Done);
        // Five seeded rows put the appended movie at row id 6. Before stays empty for an add.
        recorded.rowid = 6;
        recorded.after = FetchRow(catalog, 6).value();
    } else {
        recorded.rowid = 2; // the first of the two titled 同名
        recorded.before = FetchRow(catalog, recorded.rowid).value();
        if (kind == QLatin1String("save"))
            QCOMPARE(OverwriteMovie(catalog, 2, movie(QStringLiteral("新名"), QStringLiteral("改"))).value(),
                     WriteOutcome::Done);
        else
            QCOMPARE(RemoveMovie(catalog, 2).value(), WriteOutcome::Done);
        // For a delete this reads back whatever FetchRow gives for the removed row.
        recorded.after = FetchRow(catalog, recorded.rowid).value();
    }
    // The lambda dereferences m_catalog on every call instead of holding the connection itself.
    m_history->Record(std::make_unique<RowCommand>(kind, [this] { return &*m_catalog; }, recorded));
}

void RowUndoTest::undoAndRedoRestoreExactRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("delete of the first of two movies of one title") << QStringLiteral("delete");
    QTest::newRow("save over the first of them") << QStringLiteral("save");
    QTest::newRow("add of a third") << QStringLiteral("add");
}

void RowUndoTest::undoAndRedoRestoreExactRows()
{
    QFETCH(QString, kind);
    change(kind);
    const QList<QStringList> changed = table();
    QVERIFY(changed != m_original);

    // Compares every column, including hits and row ids, against the snapshot taken before the
    // store opened the file.
    QVERIFY(m_history->Undo());
    // Every column and row id as before, so table order (and which movie of
    // the title comes first) is as it was.
    QCOMPARE(table(), m_original);
    // The note 第一部 shows that row 2 is again the first of the two 同名 movies and not the second.
    QCOMPARE(FetchMovie(*m_catalog, 2).value()->note, QStringLiteral("第一部"));
    const std::vector<MovieSummary> listed = ListMovies(*m_catalog).value();
    QCOMPARE(listed.size(), std::size_t(5));
    // listed[1] is the second movie in table order, which is where the first 同名 must be again.
    QCOMPARE(listed[1].name, QStringLiteral("同名"));

    // Redo must reproduce the changed table exactly, and a second undo must return to the original
    // again.
    QVERIFY(m_history->Redo());
    QCOMPARE(table(), changed);
    QVERIFY(m_history->Undo());
    QCOMPARE(table(), m_original);
}

void RowUndoTest::undoRefusedAfterAnotherProgramsChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("save, then the movie's actors changed")
        << QStringLiteral("save") << QStringLiteral("UPDATE mov SET man = '别人' WHERE rowid = 2");
    QTest::newRow("save, then the movie deleted") << QStringLiteral("save")
                                                   << QStringLiteral("DELETE FROM mov WHERE rowid = 2");
    // A change only to the server's own column also blocks undo, so the check covers columns
    // beyond the movie fields.
    QTest::newRow("save, then only the server's column changed")
        << QStringLiteral("save") << QStringLiteral("UPDATE mov SET hits = hits + 1 WHERE rowid = 2");
    QTest::newRow("add, then the movie changed") << QStringLiteral("add")
                                                 << QStringLiteral("UPDATE mov SET note = 'x' WHERE rowid = 6");
    // The deleted row id is reused by a different movie. Undo must not put the old row over it.
    QTest::newRow("delete, then its row id taken by a new movie")
        << QStringLiteral("delete")
        << QStringLiteral("INSERT INTO mov (rowid, name) VALUES (2, '别的电影')");
}

void RowUndoTest::undoRefusedAfterAnotherProgramsChange()
{
    QFETCH(QString, kind);
    QFETCH(QString, meanwhile);
    change(kind);
    {
        // A separate connection stands in for another program and is closed at the end of the
        // scope, before the undo reads the table.
        RawCatalog other(catalogPath());
        other.exec(meanwhile);
    }
    const QList<QStringList> theirs = table();

    const Status undo = m_history->Undo();
    QVERIFY(!undo);
    QCOMPARE(undo.failure().number, int(ChangedMeanwhile));
    QVERIFY2(undo.failure().description.contains(QStringLiteral("[同名]")), qPrintable(undo.failure().description));
    // The refused undo left the table exactly as the other program left it.
    QCOMPARE(table(), theirs);
    // The step stays on the undo side after the refusal, so it can be tried again.
    QVERIFY(m_history->CanUndo());
}

QTEST_GUILESS_MAIN(RowUndoTest)
#include "tst_row_undo.moc"
