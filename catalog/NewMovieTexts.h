#pragma once

namespace selvaro {

// The synopsis a new movie starts with: in the add form, and in a scan's
// proposals when no NFO gives a plot.
inline constexpr char DefaultSynopsis[] = "本片资料由 Orvane 多媒体播放器影片库收录整理";

} // namespace selvaro
