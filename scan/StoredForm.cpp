#include "scan/StoredForm.h"

#include "paths/PickedPath.h"

namespace selvaro {
namespace {

// The part of `local` below `folder` with backslashes, or a null string when
// it does not lie below it.
QString below(const QString& local, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const qsizetype length = folder == QLatin1String("/") ? 0 : folder.size();
    if (local.size() <= length + 1 || !local.startsWith(folder) || local.at(length) != QLatin1Char('/'))
        return {};
    QString rest = local.sliced(length + 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return rest;
}

} // namespace

StoredForm::StoredForm(const QString& movieFolder, const QString& pictureFolder, const QString& mountTable)
    : m_locator(PathResolver(mountTable), movieFolder, pictureFolder), m_mounts(ReadShareMounts(mountTable))
{
}

QString StoredForm::stored(const QString& local, int preferred) const
{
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
        if (!rest.isNull() && (!best || mount.mountPoint.size() > best->mountPoint.size())) {
            best = &mount;
            bestRest = rest;
        }
    }
    if (best) {
        QString network = QStringLiteral("\\\\") + best->server + QLatin1Char('\\') + best->share;
        for (const QString& folder : best->prefix)
            network += QLatin1Char('\\') + folder;
        return network + QLatin1Char('\\') + bestRest;
    }
    return local;
}

} // namespace selvaro
