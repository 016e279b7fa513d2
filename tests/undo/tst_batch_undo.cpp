// Batches of movies on a real catalog: changed, deleted and a type renamed by
// row id in one transaction, undone and redone to every stored byte, and
// refused, with nothing written, when the catalog is not as the list showed it.
#include "undo/BatchCommand.h"
#include "undo/CatalogHistory.h"
#include "catalog/CatalogStore.h"
#include "catalog/MovieTexts.h"
#include "tests/catalog/RawCatalog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// Every value's storage class and bytes, so that undo is checked to the byte.
constexpr char ExactTable[] =
    "SELECT rowid, typeof(type)||':'||hex(type), typeof(ul)||':'||hex(ul), typeof(name)||':'||hex(name), "
    "typeof(man)||':'||hex(man), typeof(page)||':'||hex(page), typeof(date)||':'||hex(date), "
    "typeof(note)||':'||hex(note), typeof(hits)||':'||hex(hits) FROM mov ORDER BY rowid";

// Runs ChangeMovies, RemoveMovies and RenameType against a five-movie catalog written through
// RawCatalog in a temporary folder, then records each result in a CatalogHistory as a BatchCommand
// or RemovalCommand and checks undo and redo against ExactTable, which reads every value's storage
// class and hex bytes. init rebuilds the catalog and opens m_catalog before every test, and
// listed() takes the movies from ListMovies the way the window's list would, so each batch is
// checked against what was shown. Another program's changes are made through a separate RawCatalog
// connection, which in most tests is closed by the end of its scope before the call being tested.
// access() hands each command a lambda that returns the current connection, which is why cleanup
// drops the history before the catalog.
BatchEdit editOf(const QString& kind)
{
    BatchEdit edit;
    // Each word in kind is found by substring, so "type actors date synopsis+" sets four fields at
    // once.
    if (kind.contains(QLatin1String("type")))
        edit.type = QStringLiteral("动作");
    // "actors+" is tested before "actors" because any kind containing "actors+" also contains
    // "actors"; the plus selects appending instead of replacing.
    if (kind.contains(QLatin1String("actors+")))
        edit.actors = QStringLiteral("新人"), edit.actorsEdit = TextEdit::Append;
    else if (kind.contains(QLatin1String("actors")))
        edit.actors = QStringLiteral("群演");
    if (kind.contains(QLatin1String("date")))
        edit.date = QStringLiteral("2025-02-03");
    // A server share path ending in a separator, the form the picture tests use.
    if (kind.contains(QLatin1String("picture")))
        edit.pictureFolder = QStringLiteral("\\\\newsrv\\pic\\");
    if (kind.contains(QLatin1String("synopsis+")))
        edit.synopsis = QStringLiteral("补充"), edit.synopsisEdit = TextEdit::Append;
    return edit;
}

} // namespace

// Each test gets its own catalog through init, so the tests share no rows.
class BatchUndoTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void batchChangeUndoneAndRedoneExactly_data();
    void batchChangeUndoneAndRedoneExactly();
    void deletedMoviesComeBackUnderTheirRowIds();
    void moreMoviesThanOneStatementTakes();
    void typeRenamedAndMerged();
    void refusedWhenChangedSinceListed_data();
    void refusedWhenChangedSinceListed();
    void undoRefusedAfterAnotherProgramsChange_data();
    void undoRefusedAfterAnotherProgramsChange();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void lockedCatalogChangesNothing();
    void textChangedByColumnTypeIsRefused();
    void pictureKeepsItsFileName_data();
    void pictureKeepsItsFileName();

private:
    // The catalog keeps the file name tarvio.mdb although it is opened as an SQLite database.
    QString catalogPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("tarvio.mdb")); }
    QList<QStringList> table() { return readRows(catalogPath(), QString::fromLatin1(ExactTable)); }
    // Runs any query, e.g. a single column, to compare with a test's expected rows.
    QList<QStringList> texts(const QString& sql) { return readRows(catalogPath(), sql); }
    // The listed movies with these row ids, as the list shows them.
    std::vector<ListedMovie> listed(const QList<qint64>& rowids);
    // The lambda dereferences m_catalog each time it is called, so a command uses whichever
    // connection m_catalog holds at that moment.
    CatalogAccess access()
    {
        return [this] { return &*m_catalog; };
    }

    // A fresh temporary folder per test; resetting it in init replaces the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<CatalogConnection> m_catalog;
    std::unique_ptr<CatalogHistory> m_history;
    // The table as init wrote it, read before the connection under test is opened.
    QList<QStringList> m_original;
};

// Runs before every test function, and again before each data row.
void BatchUndoTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    {
        // The raw connection lives only in this block, so it is closed before OpenCatalog opens
        // the file.
        RawCatalog raw(catalogPath());
        // A column of the media server's own, a NULL picture, actors that are
        // no UTF-8 and a synopsis stored as a BLOB: none may change unseen.
        raw.exec(QStringLiteral("CREATE TABLE mov (type TEXT, ul TEXT, name TEXT, man TEXT, page TEXT, date TEXT, "
                                "note TEXT, hits INTEGER)"));
        raw.exec(QStringLiteral(
            "INSERT INTO mov VALUES ('武打', 'u1', '同名', '甲；乙', '\\\\srv\\pic\\a.jpg', '2020-01-01', '一', 1);"
            "INSERT INTO mov VALUES ('剧情', 'u2', '别的', '丙', '\\\\srv\\pic\\b.jpg', '2020-01-02', '二', 2);"
            "INSERT INTO mov VALUES ('武打', 'u3', '同名', '', NULL, '2020-01-03', X'e4b889', 3);"
            "INSERT INTO mov VALUES ('爱情', 'u4', '第四', X'ff00', 'd.jpg', '2020-01-04', '', NULL);"
            "INSERT INTO mov VALUES ('武打', 'u5', '第五', '丁', '\\\\srv\\pic\\sub\\e.png', '2020-01-05', "
            "'第一行' || char(13, 10) || '第二行', 5);"));
    }
    // Read before anything touches the catalog, so every undo is compared with the bytes as
    // written.
    m_original = table();
    // OpenCatalog takes the folder, not the file path.
    auto opened = OpenCatalog(m_dir->path());
    QVERIFY(opened);
    m_catalog = std::move(opened).value();
    m_history = std::make_unique<CatalogHistory>();
}

// The history goes first because its commands reach the catalog through access(); the connection
// is dropped after them.
void BatchUndoTest::cleanup()
{
    m_history.reset();
    m_catalog.reset();
}

// Only ListMovies' rows whose rowid is requested are kept, in the order ListMovies returns them,
// not the order of rowids.
std::vector<ListedMovie> BatchUndoTest::listed(const QList<qint64>& rowids)
{
    std::vector<ListedMovie> movies;
    const Result<std::vector<MovieSummary>> all = ListMovies(*m_catalog);
    // If the list cannot be read the result is empty, and the tests' size and row checks then
    // fail.
    if (!all)
        return movies;
    for (const MovieSummary& movie : all.value())
        if (rowids.contains(movie.rowid))
            movies.push_back(ListedMovie{movie.rowid, movie.type, movie.name, movie.date});
    return movies;
}

void BatchUndoTest::batchChangeUndoneAndRedoneExactly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<qint64>>("rows");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<QStringList>>("expected");
    // Rows 1, 3 and 5 are the three 武打 movies; 1 and 3 share the title 同名.
    const QList<qint64> three = {1, 3, 5};
    QTest::newRow("type of three, two sharing a title")
        << QStringLiteral("type") << three << QStringLiteral("SELECT rowid, type FROM mov ORDER BY rowid")
        << QList<QStringList>{{"1", "动作"}, {"2", "剧情"}, {"3", "动作"}, {"4", "爱情"}, {"5", "动作"}};
    // Row 3's actors are empty, so appending gives 新人 with no separator before it; the others get
    // "；新人" added.
    QTest::newRow("actors appended, an empty one just set")
        << QStringLiteral("actors+") << three << QStringLiteral("SELECT rowid, man FROM mov WHERE rowid IN (1,3,5)")
        << QList<QStringList>{{"1", "甲；乙；新人"}, {"3", "新人"}, {"5", "丁；新人"}};
    QTest::newRow("actors replaced")
        << QStringLiteral("actors") << three << QStringLiteral("SELECT rowid, man FROM mov WHERE rowid IN (1,3,5)")
        << QList<QStringList>{{"1", "群演"}, {"3", "群演"}, {"5", "群演"}};
    // Row 3's picture is NULL and stays NULL; the others keep their file names under the new
    // folder.
    QTest::newRow("picture folder, a NULL picture left alone")
        << QStringLiteral("picture") << three << QStringLiteral("SELECT rowid, page FROM mov WHERE rowid IN (1,3,5)")
        << QList<QStringList>{{"1", "\\\\newsrv\\pic\\a.jpg"}, {"3", "<NULL>"}, {"5", "\\\\newsrv\\pic\\e.png"}};
    // Row 5's synopsis already has a CRLF line break and 补充 goes after another CRLF; hits, which
    // no batch writes, stays 5.
    QTest::newRow("everything at once, a synopsis appended on a new line")
        << QStringLiteral("type actors date synopsis+") << QList<qint64>{5}
        << QStringLiteral("SELECT type, man, date, note, hits FROM mov WHERE rowid = 5")
        << QList<QStringList>{{"动作", "群演", "2025-02-03", "第一行\r\n第二行\r\n补充", "5"}};
}

void BatchUndoTest::batchChangeUndoneAndRedoneExactly()
{
    QFETCH(QString, kind);
    QFETCH(QList<qint64>, rows);
    QFETCH(QString, sql);
    QFETCH(QList<QStringList>, expected);

    // The batch starts from the list as it stands now, so nothing counts as changed meanwhile.
    Result<BatchRecord> changed = ChangeMovies(*m_catalog, listed(rows), editOf(kind));
    QVERIFY2(changed, qPrintable(changed ? QString() : changed.failure().description));
    // The record has one row for each chosen movie.
    QCOMPARE(changed.value().rows.size(), std::size_t(rows.size()));
    QCOMPARE(texts(sql), expected);
    // The exact table after the change, for comparing after redo.
    const QList<QStringList> after = table();
    // Rows not chosen are untouched.
    for (int row = 0; row < after.size(); ++row)
        if (!rows.contains(row + 1))
            QCOMPARE(after[row], m_original[row]);

    // BatchChangeStepText(3) gives the undo text checked next.
    m_history->Record(std::make_unique<BatchCommand>(BatchChangeStepText(rows.size()), access(),
                                                      std::move(changed).value()));
    QCOMPARE(m_history->UndoText(), QStringLiteral("批量修改[%1]部").arg(rows.size()));
    QVERIFY(m_history->Undo());
    // Compared through ExactTable, so undo must restore each value's storage class as well as its
    // text, e.g. the NULL picture and the BLOB synopsis.
    QCOMPARE(table(), m_original);
    QVERIFY(m_history->Redo());
    QCOMPARE(table(), after);
    // A second undo after redo must give the original bytes again.
    QVERIFY(m_history->Undo());
    QCOMPARE(table(), m_original);
}

void BatchUndoTest::deletedMoviesComeBackUnderTheirRowIds()
{
    // Movies 1, 3 and 4 removed, leaving rowids 2 and 5.
    Result<RemovedRows> removed = RemoveMovies(*m_catalog, listed({1, 3, 4}));
    QVERIFY(removed);
    QCOMPARE(texts(QStringLiteral("SELECT rowid FROM mov ORDER BY rowid")), (QList<QStringList>{{"2"}, {"5"}}));
    const QList<QStringList> after = table();
    m_history->Record(std::make_unique<RemovalCommand>(RemovalStepText(3), access(), std::move(removed).value()));
    QCOMPARE(m_history->UndoText(), QStringLiteral("删除[3]部"));
    // ExactTable includes rowid, so the removed movies must come back under 1, 3 and 4, not under
    // new ids.
    QVERIFY(m_history->Undo());
    QCOMPARE(table(), m_original);
    QVERIFY(m_history->Redo());
    QCOMPARE(table(), after);
    QVERIFY(m_history->Undo());
    QCOMPARE(table(), m_original);

    // Deleted, then a new movie took one of the row ids: undo refuses.
    QVERIFY(m_history->Redo());
    {
        RawCatalog other(catalogPath());
        // Row id 3 is taken again by a new movie; undo would have to put 同名 back there.
        other.exec(QStringLiteral("INSERT INTO mov (rowid, name) VALUES (3, '新来的')"));
    }
    const QList<QStringList> theirs = table();
    const Status undo = m_history->Undo();
    QVERIFY(!undo);
    // Refused undo reports ChangedMeanwhile; a refused batch in the other tests reports
    // BatchChangedMeanwhile instead.
    QCOMPARE(undo.failure().number, int(ChangedMeanwhile));
    // The message names 同名, the title of the movie whose row id was taken.
    QVERIFY2(undo.failure().description.contains(QStringLiteral("[同名]")), qPrintable(undo.failure().description));
    // The refused undo writes nothing: the table is still as the other program left it.
    QCOMPARE(table(), theirs);
}

void BatchUndoTest::moreMoviesThanOneStatementTakes()
{
    {
        RawCatalog raw(catalogPath());
        // Adds 1300 movies with rowids 6 to 1305; each has actors i and name m||i, so rowid r
        // holds actors r − 5.
        raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1300) "
                                "INSERT INTO mov (type, name, date, man) SELECT '剧情', 'm' || i, '2020', i FROM n"));
    }
    const QList<QStringList> original = table();
    // Every other movie, 651 of them, and the other half untouched; each
    // its own actors appended, then all deleted.
    QList<qint64> chosen;
    for (qint64 rowid = 6; rowid <= 1305; rowid += 2)
        chosen.append(rowid);
    const std::vector<ListedMovie> movies = listed(chosen);
    // Rowids 6, 8, … up to 1304 are listed.
    QCOMPARE(movies.size(), std::size_t(650));
    BatchEdit edit;
    edit.actors = QStringLiteral("x");
    edit.actorsEdit = TextEdit::Append;
    Result<BatchRecord> changed = ChangeMovies(*m_catalog, movies, edit);
    QVERIFY(changed);
    // Each chosen movie's actors now end in "；x".
    QCOMPARE(texts(QStringLiteral("SELECT count(*) FROM mov WHERE man LIKE '%；x'")), (QList<QStringList>{{"650"}}));
    // Rowid 7 (not chosen) keeps "2", rowid 8 became "3；x", and rowid 1305, past the last chosen
    // one, keeps "1300".
    QCOMPARE(texts(QStringLiteral("SELECT man FROM mov WHERE rowid IN (7, 8, 1305)")),
             (QList<QStringList>{{"2"}, {"3；x"}, {"1300"}}));
    m_history->Record(std::make_unique<BatchCommand>(BatchChangeStepText(650), access(), std::move(changed).value()));
    Result<RemovedRows> removed = RemoveMovies(*m_catalog, listed(chosen));
    QVERIFY(removed);
    // 1305 − 650 = 655 movies remain.
    QCOMPARE(texts(QStringLiteral("SELECT count(*) FROM mov")), (QList<QStringList>{{"655"}}));
    m_history->Record(std::make_unique<RemovalCommand>(RemovalStepText(650), access(), std::move(removed).value()));
    // Undone newest first: the removal comes back, then the actors change is reversed, ending at
    // the table as first read.
    QVERIFY(m_history->Undo());
    QVERIFY(m_history->Undo());
    QCOMPARE(table(), original);
}

void BatchUndoTest::typeRenamedAndMerged()
{
    // The five movies have three types: 武打, 剧情 and 爱情.
    const std::vector<TypeCount> counts = CountTypes(*m_catalog).value();
    QCOMPARE(counts.size(), std::size_t(3));
    const auto wuda = std::find_if(counts.begin(), counts.end(), [](const TypeCount& c) { return c.type == QStringLiteral("武打"); });
    QVERIFY(wuda != counts.end());
    QCOMPARE(wuda->movies, 3);

    // Merged into an existing type: every movie of 武打, and no other.
    Result<BatchRecord> renamed = RenameType(*m_catalog, QStringLiteral("武打"), QStringLiteral("剧情"), listed({1, 3, 5}));
    QVERIFY(renamed);
    QCOMPARE(renamed.value().rows.size(), std::size_t(3));
    QCOMPARE(texts(QStringLiteral("SELECT type FROM mov ORDER BY rowid")),
             (QList<QStringList>{{"剧情"}, {"剧情"}, {"剧情"}, {"爱情"}, {"剧情"}}));
    m_history->Record(std::make_unique<BatchCommand>(RenameTypeStepText(QStringLiteral("武打"), QStringLiteral("剧情")),
                                                      access(), std::move(renamed).value()));
    // The undo text names both types.
    QCOMPARE(m_history->UndoText(), QStringLiteral("类型[武打]改为[剧情]"));
    QVERIFY(m_history->Undo());
    QCOMPARE(table(), m_original);

    // Another program filed one more movie under 武打 since the list was read.
    {
        RawCatalog other(catalogPath());
        // The new movie gets rowid 6, is filed under 武打 and is not in the list passed below.
        other.exec(QStringLiteral("INSERT INTO mov (type, name, date) VALUES ('武打', '后来的', '2021-01-01')"));
    }
    const QList<QStringList> theirs = table();
    const Result<BatchRecord> refused =
        RenameType(*m_catalog, QStringLiteral("武打"), QStringLiteral("动作"), listed({1, 3, 5}));
    QVERIFY(!refused);
    // The rename is refused because the list no longer covers every movie of the type, and it
    // names 后来的.
    QCOMPARE(refused.failure().number, int(BatchChangedMeanwhile));
    QVERIFY2(refused.failure().description.contains(QStringLiteral("[后来的]")),
             qPrintable(refused.failure().description));
    // Nothing is written on refusal; the rename without a list that follows takes every 武打 movie,
    // 1, 3, 5 and the new one, four in all.
    QCOMPARE(table(), theirs);
    // Headless, without a list: every movie of the type.
    QCOMPARE(RenameType(*m_catalog, QStringLiteral("武打"), QStringLiteral("动作")).value().rows.size(), std::size_t(4));
}

void BatchUndoTest::refusedWhenChangedSinceListed_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("named");
    // named is the title each refusal must give: row 3's old title 同名, not the new one, and 第五 for
    // row 5.
    QTest::newRow("title changed") << QStringLiteral("UPDATE mov SET name = '改名' WHERE rowid = 3")
                                   << QStringLiteral("[同名]");
    QTest::newRow("type changed") << QStringLiteral("UPDATE mov SET type = '喜剧' WHERE rowid = 5")
                                  << QStringLiteral("[第五]");
    QTest::newRow("deleted") << QStringLiteral("DELETE FROM mov WHERE rowid = 5") << QStringLiteral("[第五]");
}

void BatchUndoTest::refusedWhenChangedSinceListed()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, named);
    // The list is taken before the other program's change, as the window would have shown it.
    const std::vector<ListedMovie> movies = listed({1, 3, 5});
    {
        RawCatalog other(catalogPath());
        other.exec(meanwhile);
    }
    const QList<QStringList> theirs = table();
    // Both changing and deleting are refused the same way; since the first writes nothing, the
    // second sees the same table.
    for (const bool deleting : {false, true}) {
        const Failure failure = deleting ? RemoveMovies(*m_catalog, movies).failure()
                                         : ChangeMovies(*m_catalog, movies, editOf(QStringLiteral("type"))).failure();
        QCOMPARE(failure.number, int(BatchChangedMeanwhile));
        QVERIFY2(failure.description.contains(named), qPrintable(failure.description));
        QCOMPARE(table(), theirs);
    }
}

void BatchUndoTest::undoRefusedAfterAnotherProgramsChange_data()
{
    QTest::addColumn<QString>("meanwhile");
    // Every row touches rowid 3, one of the changed movies, whether in a column the batch wrote,
    // in one it left alone, or by deleting the movie.
    QTest::newRow("a changed column") << QStringLiteral("UPDATE mov SET type = '喜剧' WHERE rowid = 3");
    QTest::newRow("a column the batch did not write") << QStringLiteral("UPDATE mov SET hits = 9 WHERE rowid = 3");
    QTest::newRow("the movie deleted") << QStringLiteral("DELETE FROM mov WHERE rowid = 3");
}

void BatchUndoTest::undoRefusedAfterAnotherProgramsChange()
{
    QFETCH(QString, meanwhile);
    // Changes the type of 1, 3 and 5 to 动作 through the current list.
    Result<BatchRecord> changed = ChangeMovies(*m_catalog, listed({1, 3, 5}), editOf(QStringLiteral("type")));
    QVERIFY(changed);
    m_history->Record(std::make_unique<BatchCommand>(BatchChangeStepText(3), access(), std::move(changed).value()));
    {
        RawCatalog other(catalogPath());
        other.exec(meanwhile);
    }
    const QList<QStringList> theirs = table();
    const Status undo = m_history->Undo();
    QVERIFY(!undo);
    QCOMPARE(undo.failure().number, int(ChangedMeanwhile));
    // The message names 同名, the title the batch recorded for row 3.
    QVERIFY2(undo.failure().description.contains(QStringLiteral("[同名]")), qPrintable(undo.failure().description));
    QCOMPARE(table(), theirs);
    // The refused step stays in the history and can be tried again.
    QVERIFY(m_history->CanUndo());
}

void BatchUndoTest::badInputChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    // number is the failure each input must give; the catalog must stay as written in every case.
    QTest::newRow("empty type") << QStringLiteral("type") << QString() << int(EmptyType);
    QTest::newRow("type of spaces") << QStringLiteral("type") << QStringLiteral("  ") << int(EmptyType);
    QTest::newRow("type of 10,000 characters") << QStringLiteral("type") << QString(10000, QChar(u'武'))
                                               << int(TypeTooLong);
    QTest::newRow("type with a line break") << QStringLiteral("type") << QStringLiteral("武\n打") << int(TypeWithControls);
    QTest::newRow("date not yyyy-mm-dd") << QStringLiteral("date") << QStringLiteral("2025-2-3") << int(BadBatchDate);
    QTest::newRow("date that does not exist") << QStringLiteral("date") << QStringLiteral("2025-02-30")
                                              << int(BadBatchDate);
    QTest::newRow("picture folder: a bare name") << QStringLiteral("picture") << QStringLiteral("pictures")
                                                 << int(NotAFolderPath);
    QTest::newRow("picture folder: a server without share") << QStringLiteral("picture") << QStringLiteral("\\\\srv\\")
                                                            << int(NotAFolderPath);
    QTest::newRow("picture folder: a wildcard") << QStringLiteral("picture") << QStringLiteral("D:\\pic\\*.jpg")
                                                << int(NotAFolderPath);
    QTest::newRow("picture folder: empty") << QStringLiteral("picture") << QString() << int(NotAFolderPath);
    QTest::newRow("nothing appended") << QStringLiteral("actors+") << QString() << int(NothingToAppend);
    // An empty BatchEdit: no field is chosen.
    QTest::newRow("no field chosen") << QString() << QString() << int(NothingChosen);
    QTest::newRow("rename to an empty type") << QStringLiteral("rename") << QString() << int(EmptyType);
    QTest::newRow("rename to a type of 10,000 characters") << QStringLiteral("rename") << QString(10000, QChar(u'x'))
                                                           << int(TypeTooLong);
    // Renaming 武打 to itself is refused before anything is written.
    QTest::newRow("rename to itself") << QStringLiteral("rename") << QStringLiteral("武打") << int(SameTypeName);
    // Renaming a type no movie has is refused; the last row appends to row 4, whose actors are the
    // BLOB X'ff00' and not readable text.
    QTest::newRow("rename of a type no movie has") << QStringLiteral("rename-missing") << QStringLiteral("动作")
                                                   << int(NoMovieOfType);
    // Actors stored as bytes that are no UTF-8: appending would garble them.
    QTest::newRow("append to actors that are no text") << QStringLiteral("append-to-4") << QStringLiteral("新人")
                                                       << int(UnreadableStoredText);
}

void BatchUndoTest::badInputChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, number);
    BatchEdit edit;
    // The rename rows leave edit empty and call RenameType below instead.
    if (field == QLatin1String("type"))
        edit.type = text;
    else if (field == QLatin1String("date"))
        edit.date = text;
    else if (field == QLatin1String("picture"))
        edit.pictureFolder = text;
    else if (field == QLatin1String("actors+") || field == QLatin1String("append-to-4"))
        edit.actors = text, edit.actorsEdit = TextEdit::Append;
    Failure failure;
    if (field == QLatin1String("rename"))
        failure = RenameType(*m_catalog, QStringLiteral("武打"), text).failure();
    else if (field == QLatin1String("rename-missing"))
        failure = RenameType(*m_catalog, QStringLiteral("没有的类型"), text).failure();
    else
        failure = ChangeMovies(*m_catalog, listed({1, 3, 4, 5}), edit).failure();
    QCOMPARE(failure.number, number);
    QVERIFY(!failure.description.isEmpty());
    // Every refusal, whatever its number, leaves the table byte-for-byte unchanged.
    QCOMPARE(table(), m_original);
}

void BatchUndoTest::lockedCatalogChangesNothing()
{
    // The open connection is closed first, so the catalog can be reopened with a 50 ms wait for
    // locks.
    m_catalog.reset();
    auto opened = OpenCatalog(m_dir->path(), std::chrono::milliseconds(50));
    QVERIFY(opened);
    m_catalog = std::move(opened).value();
    // Listed before the lock is taken; reading afterwards would be blocked.
    const std::vector<ListedMovie> movies = listed({1, 3});
    RawCatalog other(catalogPath());
    // The exclusive lock stays held until the ROLLBACK below, so all three calls fail for the same
    // reason.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const Result<BatchRecord> changed = ChangeMovies(*m_catalog, movies, editOf(QStringLiteral("type")));
    QVERIFY(!changed);
    // SQLite keeps the primary result code in the low byte of an extended code, so masking
    // compares with the busy code whichever extended code comes back.
    QCOMPARE(changed.failure().number & 0xff, 5); // SQLITE_BUSY
    QVERIFY(!RemoveMovies(*m_catalog, movies));
    QVERIFY(!RenameType(*m_catalog, QStringLiteral("武打"), QStringLiteral("动作")));
    // The lock is released before table() reads, which would otherwise be blocked as well.
    other.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(table(), m_original);
}

void BatchUndoTest::textChangedByColumnTypeIsRefused()
{
    // The media server declared the type column INTEGER: "007" would be
    // stored as 7.
    m_catalog.reset();
    {
        RawCatalog raw(catalogPath());
        // Copies every row, rowid included, into a table whose type column is declared INTEGER, so
        // SQLite converts text that looks like a number when storing it.
        raw.exec(QStringLiteral("ALTER TABLE mov RENAME TO old; CREATE TABLE mov (type INTEGER, ul TEXT, name TEXT, "
                                "man TEXT, page TEXT, date TEXT, note TEXT, hits INTEGER); "
                                "INSERT INTO mov (rowid, type, ul, name, man, page, date, note, hits) "
                                "SELECT rowid, * FROM old; DROP TABLE old"));
    }
    // Reopened on the rebuilt table.
    m_catalog = OpenCatalog(m_dir->path()).value();
    const QList<QStringList> before = table();
    BatchEdit edit;
    edit.type = QStringLiteral("007");
    const Result<BatchRecord> changed = ChangeMovies(*m_catalog, listed({1, 3}), edit);
    QVERIFY(!changed);
    // The change is refused because the stored value would differ from the text given, and nothing
    // is written.
    QCOMPARE(changed.failure().number, int(TextChangedByColumnType));
    QCOMPARE(table(), before);
}

void BatchUndoTest::pictureKeepsItsFileName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("moved");
    // The picture's file name, spaces included, goes under the new folder, which gets a backslash
    // added.
    QTest::newRow("share to share") << QStringLiteral("\\\\new\\pic") << QStringLiteral("\\\\old\\p\\a b.jpg")
                                    << QStringLiteral("\\\\new\\pic\\a b.jpg");
    // A folder already ending in a separator gets no second one.
    QTest::newRow("a separator at the end") << QStringLiteral("D:\\pic\\") << QStringLiteral("\\\\old\\p\\x.jpg")
                                            << QStringLiteral("D:\\pic\\x.jpg");
    QTest::newRow("a bare file name") << QStringLiteral("\\\\new\\pic") << QStringLiteral("x.jpg")
                                      << QStringLiteral("\\\\new\\pic\\x.jpg");
    // Forward slashes in the folder give a forward-slash join; the old path's folder part is
    // dropped.
    QTest::newRow("forward slashes") << QStringLiteral("/srv/pic") << QStringLiteral("C:/old/y.png")
                                     << QStringLiteral("/srv/pic/y.png");
    // A movie without a picture still has none afterwards.
    QTest::newRow("no picture") << QStringLiteral("\\\\new\\pic") << QString() << QString();
}

void BatchUndoTest::pictureKeepsItsFileName()
{
    QFETCH(QString, folder);
    QFETCH(QString, picture);
    QFETCH(QString, moved);
    BatchEdit edit;
    edit.pictureFolder = folder;
    // Each folder used must first pass the same check a batch applies.
    QVERIFY(CheckBatchEdit(edit));
    // Only the file name after the last separator of the old path is kept and joined onto the
    // folder.
    QCOMPARE(PictureInFolder(folder, picture), moved);
}

// No widgets are needed here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(BatchUndoTest)
#include "tst_batch_undo.moc"
