/*
 * Turns a local file path into the text written to the catalog, and checks that this text reads
 * back as the same file. `stored` tries the preferred folder setting and then the other, writing
 * the part below its local place with backslashes. Failing that, it uses the deepest mounted share
 * holding the file to build a \\server\share path, and else it keeps the local path. WhyUnstorable
 * resolves the stored text through the same PathLocator, compares normalized paths, and explains
 * in Chinese what stands in the way.
 */
#include "scan/StoredForm.h"

#include "paths/PickedPath.h"

#include <algorithm>

namespace selvaro {
namespace {

// The part of `local` below `folder` with backslashes, or a null string when
// it does not lie below it.
QString below(const QString& local, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // For "/" the separator sits at index 0, so "/a/b" gives "a\b". For "/m", "/m/x" gives "x",
    // and "/movies2" is rejected because the character after "/m" is not "/". The size test also
    // rejects the folder itself and "folder/".
    const qsizetype length = folder == QLatin1String("/") ? 0 : folder.size();
    if (local.size() <= length + 1 || !local.startsWith(folder) || local.at(length) != QLatin1Char('/'))
        return {};
    QString rest = local.sliced(length + 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rest;
}

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    // C0 controls, DEL with the C1 controls, and the Unicode line and paragraph separators.
    return u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

// Whether the file's own name (after the last "/") or only a folder above it holds `bad`.
template <typename Bad>
QString whose(const QString& local, Bad&& bad)
{
    // With no "/" lastIndexOf gives -1, so the whole string is taken as the name.
    const QStringView name = QStringView(local).sliced(local.lastIndexOf(QLatin1Char('/')) + 1);
    return std::any_of(name.begin(), name.end(), bad) ? QStringLiteral("文件名") : QStringLiteral("所在文件夹的名字");
}

} // namespace

QString StoredForm::WhyUnstorable(const QString& local, const QString& stored, bool inList) const
{
    // ";" counts only for a list field, where it splits the file list.
    const auto listBreaking = [inList](QChar c) { return isControl(c) || (inList && c == QLatin1Char(';')); };
    if (std::any_of(stored.begin(), stored.end(), listBreaking))
        return QStringLiteral("%1含有分号或控制字符（换行、制表符），无法写进电影文件列表；请先改名")
            .arg(std::any_of(local.begin(), local.end(), listBreaking) ? whose(local, listBreaking)
                                                                        : QStringLiteral("文件夹设置"));
    // A round trip: the stored text is resolved back to a local path and compared after
    // normalizing both.
    if (NormalLocalPath(m_locator.Locate(stored).LocalPath()) == NormalLocalPath(local))
        return {};
    const auto backslash = [](QChar c) { return c == QLatin1Char('\\'); };
    // A backslash inside a local name would be read back as a separator.
    if (local.contains(QLatin1Char('\\')))
        return QStringLiteral("%1含有反斜杠（\\），写进目录后会被读成另一个文件；请先改名").arg(whose(local, backslash));
    return QStringLiteral("写进目录的路径 %1 读回的不是这个文件，没有收录").arg(stored);
}

StoredForm::StoredForm(const QString& movieFolder, const QString& pictureFolder, const QString& mountTable)
    : m_locator(PathResolver(mountTable), movieFolder, pictureFolder), m_mounts(ReadShareMounts(mountTable))
{
}

QString StoredForm::stored(const QString& local, int preferred) const
{
    // `which` is 0 for movies and 1 for pictures, and 1 - preferred picks the other setting; a
    // setting with an empty base or place is skipped.
    for (const int which : {preferred, 1 - preferred}) {
        const FolderSetting& setting = Setting(which);
        if (setting.base.isEmpty() || setting.place.local.isEmpty())
            continue;
        if (const QString rest = below(local, setting.place.local); !rest.isNull())
            return PickedFilePath(setting.stored, rest);
    }
    // The deepest mount of a share that holds it.
    const ShareMount* best = nullptr;
    QString bestRest;
    for (const ShareMount& mount : m_mounts) {
        const QString rest = below(local, NormalLocalPath(mount.mountPoint));
        // The longest mount point wins, so a share mounted inside another's mount uses the inner
        // one; on a tie the first is kept.
        if (!rest.isNull() && (!best || mount.mountPoint.size() > best->mountPoint.size())) {
            best = &mount;
            bestRest = rest;
        }
    }
    if (best) {
        QString network = QStringLiteral("\\\\") + best->server + QLatin1Char('\\') + best->share;
        // Prefix folders go between share and rest: server "nas", share "media", prefix {"films"},
        // rest "a\b.mkv" give \\nas\media\films\a\b.mkv.
        for (const QString& folder : best->prefix)
            network += QLatin1Char('\\') + folder;
        return network + QLatin1Char('\\') + bestRest;
    }
    return local;
}

} // namespace selvaro
