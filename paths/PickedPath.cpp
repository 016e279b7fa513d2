/*
 * Builds what the fill buttons store: a picked file's path from the folder setting, and the
 * ';'-separated file list with that path appended.
 */
#include "paths/PickedPath.h"

namespace selvaro {

QString PickedFilePath(const QString& folderSetting, QStringView name)
{
    QString path;
    path.reserve(folderSetting.size() + 1 + name.size());
    return path.append(folderSetting).append(QLatin1Char('\\')).append(name);
}

QString WithPickedFile(const QString& files, const QString& picked)
{
    return files.isEmpty() ? picked : files + QLatin1Char(';') + picked;
}

} // namespace selvaro
