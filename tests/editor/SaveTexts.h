#pragma once

// What the tests of saving at the window start from and expect: the settings
// file before a save and after one that wrote the two new folders from the
// path boxes, and the messages a finished command shows.

#include <QString>

namespace selvaro::testing {

inline const QString SettingsBefore =
    QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\pic\r\nmovesnetpath=\\\\srv\\mov\r\n");
inline const QString NewPictureFolder = QStringLiteral("\\\\srv\\海报");
inline const QString NewMovieFolder = QStringLiteral("\\\\srv\\电影");
inline const QString SettingsAfter =
    QStringLiteral("[设置]\r\nimagenetpath=\\\\srv\\海报\r\nmovesnetpath=\\\\srv\\电影\r\n");

inline const QString Added = QStringLiteral("添加完成，要刷新选[OK]");
inline const QString Changed = QStringLiteral("修改完成，要刷新选[OK]");
inline const QString Deleted = QStringLiteral("删除完成，要刷新选[OK]");

} // namespace selvaro::testing
