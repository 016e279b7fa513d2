// Paths other programs stored, turned into local ones through a mount table,
// and a bulk move of a folder over them. A stored path on a share resolves
// inside that share's mount point; a moved path never leaves the new folder.
//
// Input: a mount table, a blank line, then one line each: the old folder,
// the new folder, and stored paths (each also a ";" list of paths).
#include "fuzz/FuzzSupport.h"

#include "pathmove/FolderMove.h"
#include "paths/LocalPath.h"
#include "paths/MountTable.h"
#include "pathmove/MovePlan.h"

#include <QDir>
#include <QStringList>

using namespace selvaro;
using namespace selvaro::fuzz;

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Whether following `rest` (what comes after a folder) climbs above that
// folder. Qt's own path cleaning decides, not the code under test; the folder
// is named by a lone surrogate, which no decoded input can spell.
bool climbsOut(QStringView rest)
{
    const QString base = QStringLiteral("/") + QChar(0xd800);
    QString path = base + QLatin1Char('/') + rest.toString();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString cleaned = QDir::cleanPath(path);
    return cleaned != base && !cleaned.startsWith(base + QLatin1Char('/'));
}

void checkResolved(const PathResolver& resolver, const QString& mountTable, const QString& stored)
{
    const StoredPathPlace place = resolver.Resolve(stored);
    if (place.kind == StoredPathPlace::Kind::OnShare) {
        const QString& root = place.root;
        const bool inside = place.local == root
                            || place.local.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (!inside || climbsOut(QStringView(place.local).sliced(root.size())))
            Fail("a path on a share resolves outside its mount point", stored + QStringLiteral(" -> ") + place.local);
    }
    const std::optional<QString> local = LocalPathFor(stored, mountTable);
    const bool resolved = place.kind == StoredPathPlace::Kind::OnShare || place.kind == StoredPathPlace::Kind::Local;
    if (local.has_value() != resolved || (local && *local != place.local))
        Fail("LocalPathFor and the resolver disagree", stored);
}

// A moved path is the new folder and what followed the old one, and does not
// climb out of the new folder.
void checkMoved(const FolderMove& move, QStringView path, const QString& moved)
{
    const QString& to = move.NewFolder();
    if (!moved.startsWith(to))
        Fail("a moved path does not start with the new folder", moved);
    const QStringView rest = QStringView(moved).sliced(to.size());
    if (!rest.isEmpty() && !isSeparator(rest.front()))
        Fail("a moved path continues the new folder's last name", moved);
    if (rest != path.sliced(move.OldFolder().size()))
        Fail("a moved path lost what followed the old folder", moved);
    if (climbsOut(rest))
        Fail("a moved path leaves the new folder", path.toString() + QStringLiteral(" -> ") + moved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16 * 1024)
        return 0;
    StartQt();
    const QByteArrayView input(data, qsizetype(size));
    const qsizetype blank = input.indexOf("\n\n");
    const QByteArrayView table = blank < 0 ? QByteArrayView() : input.first(blank);
    const QString text = QString::fromUtf8(blank < 0 ? input : input.sliced(blank + 2));
    QStringList lines = text.split(QLatin1Char('\n'));

    const QString mountTable = WriteScratchFile(QStringLiteral("mounts"), table);
    const PathResolver resolver(ReadShareMounts(mountTable));
    for (const QString& line : lines)
        checkResolved(resolver, mountTable, line);

    if (lines.size() < 2)
        return 0;
    const Result<FolderMove> made = FolderMove::Make(lines.takeFirst(), lines.takeFirst());
    if (!made)
        return 0;
    const FolderMove& move = made.value();
    std::vector<PathRow> rows;
    for (const QString& line : lines) {
        if (const std::optional<QString> moved = move.MovePath(line))
            checkMoved(move, line, *moved);
        rows.push_back(PathRow{qint64(rows.size()) + 1, QStringLiteral("片名"), line, line});
    }
    const std::vector<MovedRow> planned = PlanMove(rows, move, MovedColumns::Both);
    for (const MovedRow& row : planned) {
        const QStringList before = row.oldUl.split(QLatin1Char(';'));
        const QStringList after = row.newUl.split(QLatin1Char(';'));
        if (before.size() != after.size())
            Fail("a moved list has another number of paths", row.newUl);
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] == after[i])
                continue;
            const QStringView path(before[i]);
            qsizetype spaces = 0;
            while (spaces < path.size() && path[spaces] == u' ')
                ++spaces;
            checkMoved(move, path.sliced(spaces), after[i].sliced(spaces));
        }
    }
    (void)PreviewText(PreviewMove(planned, move));
    return 0;
}
