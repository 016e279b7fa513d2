#pragma once

#include "common/Result.h"

#include <QString>

#include <optional>

namespace selvaro {

// The media server's settings file, found in the program folder.
inline constexpr char SettingsFileName[] = "mediaserver.ini";
// Its section and the two network-folder keys this program keeps.
inline constexpr char SettingsSection[] = "设置";
inline constexpr char PictureFolderKey[] = "imagenetpath";
inline constexpr char MovieFolderKey[] = "movesnetpath";

// The value of `key` in `section` of the profile file `file` (code page 936),
// trimmed of spaces, at most 127 bytes of it; empty when the file, the section
// or the key is missing or the file cannot be read.
QString ReadSetting(const QString& file, const QString& section, const QString& key);

// Why the settings file at `file` cannot be read at all: it is there but is
// no regular file (a FIFO, socket, device or folder), which ReadSetting
// refuses without opening and reads as empty. No value otherwise.
std::optional<Failure> SettingsFileRefused(const QString& file);

// Sets `key` in `section` to `value` (at most 128 characters of it), creating
// the file, section or key as needed and keeping every other byte of the file.
Status WriteSetting(const QString& file, const QString& section, const QString& key, const QString& value);

} // namespace selvaro
