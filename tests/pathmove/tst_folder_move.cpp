// Moving stored paths from one folder to another: where a folder ends, case
// and separators as Windows sees them, ";" lists, and the preview.
#include "pathmove/FolderMove.h"
#include "pathmove/MovePlan.h"

#include <QTest>

using namespace selvaro;

// Registers MovedColumns as a metatype so it can be used as a QTest data column in
// planAndPreview_data.
Q_DECLARE_METATYPE(selvaro::MovedColumns)

namespace {

// Every data row assumes its folders are accepted, so a refusal stops the run through qFatal with
// the refusal's text.
FolderMove made(const QString& from, const QString& to)
{
    Result<FolderMove> move = FolderMove::Make(from, to);
    if (!move)
        qFatal("refused: %s", qPrintable(move.failure().description));
    return std::move(move).value();
}

} // namespace

class FolderMoveTest : public QObject
{
    Q_OBJECT

private slots:
    void movesOnePath_data();
    void movesOnePath();
    void movesEachPathOfAList_data();
    void movesEachPathOfAList();
    void refusesFolders_data();
    void refusesFolders();
    void planAndPreview_data();
    void planAndPreview();
};

void FolderMoveTest::movesOnePath_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("path");
    // An empty string means MovePath returned no value.
    QTest::addColumn<QString>("moved"); // empty: not moved

    const QString from = QStringLiteral("\\\\srv\\mov");
    const QString to = QStringLiteral("\\\\newsrv\\media\\movies");
    QTest::newRow("file in the folder") << from << to << "\\\\srv\\mov\\a.avi" << "\\\\newsrv\\media\\movies\\a.avi";
    QTest::newRow("file deeper down") << from << to << "\\\\srv\\mov\\2024\\b c.rmvb"
                                      << "\\\\newsrv\\media\\movies\\2024\\b c.rmvb";
    QTest::newRow("the folder itself") << from << to << "\\\\srv\\mov" << "\\\\newsrv\\media\\movies";
    // A match must end at a separator or at the end of the path. "\\srv\movies" and
    // "\\srv\mov.avi" share the text of "\\srv\mov" but are outside it.
    QTest::newRow("a longer folder name is another folder") << from << to << "\\\\srv\\movies\\a.avi" << "";
    QTest::newRow("a name with the folder's text in it") << from << to << "\\\\srv\\mov.avi" << "";
    QTest::newRow("a shorter path") << from << to << "\\\\srv\\mo" << "";
    QTest::newRow("the folder elsewhere in the path") << from << to << "\\\\x\\srv\\mov\\a.avi" << "";
    QTest::newRow("ASCII case ignored") << from << to << "\\\\SRV\\Mov\\a.avi" << "\\\\newsrv\\media\\movies\\a.avi";
    QTest::newRow("case of the rest kept") << from << to << "\\\\srv\\mov\\A.AVI" << "\\\\newsrv\\media\\movies\\A.AVI";
    // Only ASCII letters are compared without case, so "Ä" and "ä" differ.
    QTest::newRow("non-ASCII case is not folded") << "\\\\srv\\Ä" << to << "\\\\srv\\ä\\a.avi" << "";
    QTest::newRow("Chinese folder names") << "\\\\srv\\电影" << "\\\\新\\影片" << "\\\\srv\\电影\\甜蜜蜜.rmvb"
                                          << "\\\\新\\影片\\甜蜜蜜.rmvb";
    // Forward slashes count as separators when matching. Only the matched part is replaced by the
    // new folder as typed, and the rest keeps its slashes: "//srv/mov" + "/a.avi" gives
    // "\\newsrv\media\movies/a.avi".
    QTest::newRow("forward slashes in the stored path") << from << to << "//srv/mov/a.avi"
                                                        << "\\\\newsrv\\media\\movies/a.avi";
    QTest::newRow("forward slash at the boundary") << from << to << "\\\\srv\\mov/a.avi"
                                                   << "\\\\newsrv\\media\\movies/a.avi";
    // The new folder is written as typed, so its forward slashes are kept and joined to the stored
    // remainder "\a.avi".
    QTest::newRow("forward slashes typed") << "//srv/mov" << "//new/m" << "\\\\srv\\mov\\a.avi" << "//new/m\\a.avi";
    // A trailing separator on both typed folders adds no extra separator: "\\new\m\" joined with
    // "a.avi" gives "\\new\m\a.avi".
    QTest::newRow("trailing separator typed") << "\\\\srv\\mov\\" << "\\\\new\\m\\" << "\\\\srv\\mov\\a.avi"
                                              << "\\\\new\\m\\a.avi";
    QTest::newRow("trailing separator does not widen the match") << "\\\\srv\\mov\\" << to << "\\\\srv\\movies\\a"
                                                                 << "";
    QTest::newRow("drive letters") << "d:\\Movies" << "E:\\film" << "D:\\movies\\x.mkv" << "E:\\film\\x.mkv";
    QTest::newRow("a drive's root") << "D:\\" << "E:\\" << "d:\\x.mkv" << "E:\\x.mkv";
    // A drive root must match the whole drive part, so "D:\" is not a prefix of "DD:\x.mkv".
    QTest::newRow("a drive's root does not match another drive") << "D:\\" << "E:\\" << "DD:\\x.mkv" << "";
    // The prefix is replaced once. The result "\\srv\mov\old\a" is not matched and moved again,
    // even though it still lies under the old folder.
    QTest::newRow("new folder under the old one moves once") << from << "\\\\srv\\mov\\old" << "\\\\srv\\mov\\a"
                                                             << "\\\\srv\\mov\\old\\a";
    QTest::newRow("empty path") << from << to << "" << "";
    // ".." is resolved to decide whether a path is inside the folder. "\\srv\mov\a\.\..\..\x"
    // climbs one level above \\srv\mov, so that path is not moved.
    QTest::newRow("\"..\" out of the folder is not in it") << from << to << "\\\\srv\\mov\\..\\y.avi" << "";
    QTest::newRow("\"..\" out of the folder further down") << from << to << "\\\\srv\\mov\\a\\.\\..\\..\\x\\y.avi" << "";
    // This path stays inside the folder once resolved, so it moves, and the moved text keeps
    // "a\..".
    QTest::newRow("\"..\" that stays in the folder") << from << to << "\\\\srv\\mov\\a\\..\\y.avi"
                                                      << "\\\\newsrv\\media\\movies\\a\\..\\y.avi";
}

void FolderMoveTest::movesOnePath()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, path);
    QFETCH(QString, moved);
    const std::optional<QString> result = made(from, to).MovePath(path);
    QCOMPARE(result.value_or(QString()), moved);
    // A moved path is never reported as an empty value, and an unmoved one yields no value.
    QCOMPARE(bool(result), !moved.isEmpty());
}

void FolderMoveTest::movesEachPathOfAList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("moved"); // empty: nothing moved
    QTest::addColumn<int>("count");

    // CountMoved counts the paths in the list that move. Here two of three move, the ones whose
    // folder is "\\srv\mov" in any ASCII case.
    QTest::newRow("two of three") << "\\\\srv\\mov\\a.avi;\\\\srv\\movies\\b.avi;\\\\SRV\\MOV\\c.avi"
                                  << "\\\\new\\m\\a.avi;\\\\srv\\movies\\b.avi;\\\\new\\m\\c.avi" << 2;
    QTest::newRow("none") << "\\\\srv\\movies\\b.avi;\\\\other\\a" << "" << 0;
    // Empty entries and a trailing ";" stay where they are, so only the matching entries change.
    QTest::newRow("empty parts and a trailing separator kept") << "\\\\srv\\mov\\a;;\\\\srv\\mov\\b;"
                                                               << "\\\\new\\m\\a;;\\\\new\\m\\b;" << 2;
    QTest::newRow("spaces before a path kept") << "\\\\x\\a; \\\\srv\\mov\\b" << "\\\\x\\a; \\\\new\\m\\b" << 1;
    // A trailing space makes "\\srv\mov " a different folder name, so that entry stays. In
    // "\\srv\mov\b " the space belongs to the file name and is carried over.
    QTest::newRow("spaces after a path are part of it") << "\\\\srv\\mov ;\\\\srv\\mov\\b "
                                                        << "\\\\srv\\mov ;\\\\new\\m\\b " << 1;
    QTest::newRow("single path") << "\\\\srv\\mov\\a" << "\\\\new\\m\\a" << 1;
    // An empty list moves nothing, so MovePathList returns no value and value_or supplies the
    // empty string compared.
    QTest::newRow("empty list") << "" << "" << 0;
}

void FolderMoveTest::movesEachPathOfAList()
{
    QFETCH(QString, list);
    QFETCH(QString, moved);
    QFETCH(int, count);
    const FolderMove move = made(QStringLiteral("\\\\srv\\mov"), QStringLiteral("\\\\new\\m"));
    QCOMPARE(move.MovePathList(list).value_or(QString()), moved);
    QCOMPARE(move.CountMoved(list), count);
}

void FolderMoveTest::refusesFolders_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("error");
    QTest::newRow("empty old folder") << "" << "\\\\new" << int(EmptyOldFolder);
    // An old folder made only of separators or spaces counts as empty.
    QTest::newRow("old folder of separators") << "\\\\" << "\\\\new" << int(EmptyOldFolder);
    QTest::newRow("old folder of spaces") << "  " << "\\\\new" << int(EmptyOldFolder);
    QTest::newRow("empty new folder") << "\\\\srv\\mov" << "" << int(EmptyNewFolder);
    // A trailing separator does not make a different folder, so these two are the same.
    QTest::newRow("same folder") << "\\\\srv\\mov" << "\\\\srv\\mov\\" << int(SameFolder);
    // ";" separates paths in a stored list, so a new folder containing it would split the list
    // when written back.
    QTest::newRow("new folder with the list separator") << "\\\\srv\\mov" << "\\\\new\\a;b" << int(SeparatorInNewFolder);
}

void FolderMoveTest::refusesFolders()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, error);
    const Result<FolderMove> move = FolderMove::Make(from, to);
    QVERIFY(!move);
    QCOMPARE(move.failure().number, error);
    QVERIFY(!move.failure().description.isEmpty());
}

void FolderMoveTest::planAndPreview_data()
{
    QTest::addColumn<MovedColumns>("columns");
    QTest::addColumn<QList<qint64>>("rowids");
    QTest::addColumn<int>("paths");
    QTest::addColumn<QStringList>("firstBefore");

    // Row 1 moves two movie paths and one picture, row 2 only its picture, and row 4 only its
    // movie file (its picture is under \\srv\movx). That gives 2+1+1+1 = 5 paths in 3 movies.
    QTest::newRow("both") << MovedColumns::Both << QList<qint64>{1, 2, 4} << 5
                          << QStringList{"\\\\srv\\mov\\a1", "\\\\srv\\mov\\a2", "\\\\srv\\mov\\pa"};
    // Rows 1 and 4 move 2 + 1 movie paths. Row 2's file lies under \\srv\movies.
    QTest::newRow("movie files") << MovedColumns::MovieFiles << QList<qint64>{1, 4} << 3
                                 << QStringList{"\\\\srv\\mov\\a1", "\\\\srv\\mov\\a2", "\\\\srv\\mov\\d"};
    // Only the pictures of rows 1 and 2 lie under \\srv\mov.
    QTest::newRow("pictures") << MovedColumns::Pictures << QList<qint64>{1, 2} << 2
                              << QStringList{"\\\\srv\\mov\\pa", "\\\\srv\\mov\\pb"};
}

void FolderMoveTest::planAndPreview()
{
    QFETCH(MovedColumns, columns);
    QFETCH(QList<qint64>, rowids);
    QFETCH(int, paths);
    QFETCH(QStringList, firstBefore);

    const FolderMove move = made(QStringLiteral("\\\\srv\\mov"), QStringLiteral("\\\\new\\m"));
    // Each rowid equals its index plus one, which the lookup in the loop below relies on.
    const std::vector<PathRow> rows{
        {1, "A", "\\\\srv\\mov\\a1;\\\\srv\\mov\\a2", "\\\\srv\\mov\\pa"},
        {2, "B", "\\\\srv\\movies\\b", "\\\\srv\\mov\\pb"},
        {3, "C", "\\\\other\\c", ""},
        {4, "D", "\\\\srv\\mov\\d", "\\\\srv\\movx\\pd"},
    };
    const std::vector<MovedRow> moved = PlanMove(rows, move, columns);
    QList<qint64> movedIds;
    for (const MovedRow& row : moved) {
        movedIds.append(row.rowid);
        const PathRow& before = rows[std::size_t(row.rowid - 1)];
        QCOMPARE(row.oldUl, before.ul);
        QCOMPARE(row.oldPage, before.page);
        // The column not moved stays as it was.
        if (columns == MovedColumns::Pictures)
            QCOMPARE(row.newUl, row.oldUl);
        if (columns == MovedColumns::MovieFiles)
            QCOMPARE(row.newPage, row.oldPage);
    }
    QCOMPARE(movedIds, rowids);

    // With a limit of 3, first keeps only the first three changes in row order. Row 1's two movie
    // paths come before its picture, so in "both" the list stops after row 1's picture although
    // five paths move.
    const MovePreview preview = PreviewMove(moved, move, 3);
    QCOMPARE(preview.movies, int(rowids.size()));
    QCOMPARE(preview.paths, paths);
    QStringList before;
    for (const PathChange& change : preview.first) {
        before.append(change.before);
        QCOMPARE(change.after, *move.MovePath(change.before));
    }
    QCOMPARE(before, firstBefore);
    // The text must contain both counts, each in brackets.
    QVERIFY(PreviewText(preview).contains(QStringLiteral("[%1]部电影的[%2]个路径").arg(rowids.size()).arg(paths)));
}

QTEST_GUILESS_MAIN(FolderMoveTest)
#include "tst_folder_move.moc"
