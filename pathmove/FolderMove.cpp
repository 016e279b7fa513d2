#include "pathmove/FolderMove.h"

#include <QStringView>

namespace selvaro {

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// ASCII letters folded, separators made one; every other character as it is,
// as Windows compares the names of a share.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return char16_t(u - u'A' + u'a');
    if (u == u'/')
        return u'\\';
    return u;
}

bool sameFolderText(QStringView left, QStringView right)
{
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (folded(left[i]) != folded(right[i]))
            return false;
    }
    return true;
}

// Whether following `rest`, what a path holds after the folder, climbs above
// the folder with "..": such a path names a file elsewhere, and moved it
// would leave the new folder.
bool climbsOut(QStringView rest)
{
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isSeparator(rest[i]))
            continue;
        const QStringView name = rest.sliced(start, i - start);
        start = i + 1;
        if (name.isEmpty() || name == u".")
            continue;
        if (name != u"..")
            ++depth;
        else if (--depth < 0)
            return true;
    }
    return false;
}

QString withoutTrailingSeparators(QString folder)
{
    while (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

} // namespace

FolderMove::FolderMove(QString oldFolder, QString newFolder) : m_old(std::move(oldFolder)), m_new(std::move(newFolder))
{
}

Result<FolderMove> FolderMove::Make(const QString& oldFolder, const QString& newFolder)
{
    const QString from = withoutTrailingSeparators(oldFolder);
    const QString to = withoutTrailingSeparators(newFolder);
    if (from.trimmed().isEmpty())
        return Failure{EmptyOldFolder, QStringLiteral("原文件夹不能为空")};
    if (to.trimmed().isEmpty())
        return Failure{EmptyNewFolder, QStringLiteral("新文件夹不能为空")};
    if (from == to)
        return Failure{SameFolder, QStringLiteral("原文件夹与新文件夹相同")};
    // The movie files are stored as one ";"-separated list: a ";" in the new
    // folder would cut every moved path in two.
    if (to.contains(QLatin1Char(';')))
        return Failure{SeparatorInNewFolder, QStringLiteral("新文件夹不能含有“;”：电影文件的路径以“;”分隔")};
    return FolderMove(from, to);
}

bool FolderMove::Matches(QStringView path) const
{
    const qsizetype length = m_old.size();
    if (path.size() < length || !sameFolderText(path.left(length), m_old))
        return false;
    // The boundary: the whole path, or a separator right after the folder.
    if (path.size() == length)
        return true;
    return isSeparator(path[length]) && !climbsOut(path.sliced(length));
}

std::optional<QString> FolderMove::MovePath(QStringView path) const
{
    if (!Matches(path))
        return std::nullopt;
    QString moved = m_new;
    moved += path.mid(m_old.size());
    return moved;
}

namespace {

// Calls `part` with the leading spaces and the path of each part of a ";" list.
template <typename PartFunction>
void forEachPath(QStringView list, PartFunction&& part)
{
    qsizetype start = 0;
    while (true) {
        qsizetype end = list.indexOf(QLatin1Char(';'), start);
        const bool last = end < 0;
        if (last)
            end = list.size();
        qsizetype pathStart = start;
        while (pathStart < end && list[pathStart] == QLatin1Char(' '))
            ++pathStart;
        part(list.mid(start, pathStart - start), list.mid(pathStart, end - pathStart), last);
        if (last)
            return;
        start = end + 1;
    }
}

} // namespace

std::optional<QString> FolderMove::MovePathList(const QString& list) const
{
    int count = CountMoved(list);
    if (count == 0)
        return std::nullopt;
    QString moved;
    moved.reserve(list.size() + count * (m_new.size() - m_old.size() > 0 ? m_new.size() - m_old.size() : 0));
    forEachPath(list, [&](QStringView spaces, QStringView path, bool last) {
        moved += spaces;
        if (Matches(path)) {
            moved += m_new;
            moved += path.mid(m_old.size());
        } else {
            moved += path;
        }
        if (!last)
            moved += QLatin1Char(';');
    });
    return moved;
}

int FolderMove::CountMoved(const QString& list) const
{
    int count = 0;
    forEachPath(list, [&](QStringView, QStringView path, bool) { count += Matches(path) ? 1 : 0; });
    return count;
}

} // namespace selvaro
