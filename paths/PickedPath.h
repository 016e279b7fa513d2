#pragma once

#include <QString>
#include <QStringView>

namespace selvaro {

// A file as the fill buttons store a picked one: the folder setting as it
// stands, a backslash, the file's name. `name` may hold the folders below the
// setting, separated by backslashes (sub\file.mkv).
QString PickedFilePath(const QString& folderSetting, QStringView name);

// The movie-file list `files` (";"-separated, maybe empty) with one more file.
QString WithPickedFile(const QString& files, const QString& picked);

} // namespace selvaro
