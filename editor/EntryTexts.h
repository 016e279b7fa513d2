#pragma once

namespace selvaro {

// The synopsis a new entry starts with.
inline constexpr char DefaultSynopsis[] = "本片资料由 Orvane 多媒体播放器影片库收录整理";

// What the path boxes hold before the settings file has been read: the share
// "mov" of the media server.
inline constexpr char InitialSharePath[] = "\\\\mediasrv\\mov";

// The grid's header: the spaces give the three columns their widths.
inline constexpr char CatalogHeader[] = "类  型   |片                   名             |收录日期   ";

} // namespace selvaro
