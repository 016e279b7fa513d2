/*
 * Turns what was read of a media file into the texts shown for it: a container name, a one-line
 * summary and a list of problems. MediaInfoText and MediaProblems read the same MediaInfo fields,
 * the first to describe the file and the second to list what is missing or cut short.
 */
#include "video/MediaInfo.h"

namespace selvaro {

QString ContainerName(const QString& ffmpegName)
{
    struct Known
    {
        const char* ffmpeg;
        const char* shown;
    };
    // Only exact matches of FFmpeg's comma-joined demuxer names get a shown name.
    static constexpr Known known[] = {
        {"matroska,webm", "MKV/WebM"}, {"mov,mp4,m4a,3gp,3g2,mj2", "MP4/MOV"}, {"avi", "AVI"},
        {"mpeg", "MPG (MPEG-PS)"},    {"mpegts", "TS (MPEG-TS)"},           {"rm", "RMVB/RM"},
        {"asf", "WMV/ASF"},           {"flv", "FLV"},                        {"ogg", "OGG"},
        {"vob", "VOB"},
    };
    for (const Known& k : known) {
        if (ffmpegName == QLatin1String(k.ffmpeg))
            return QString::fromLatin1(k.shown);
    }
    // An unknown name shows its first comma-separated part in capitals: "wav" gives "WAV", and
    // "a,b" gives "A".
    return ffmpegName.section(QLatin1Char(','), 0, 0).toUpper();
}

namespace {

QString durationText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    // Minutes within the hour and seconds, each padded to two digits: 3725 s gives "02:05".
    const QString minutesSeconds = QStringLiteral("%1:%2").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // An hour or more shows as h:mm:ss, so 3725000 ms gives "1:02:05". Anything shorter shows
    // unpadded total minutes, so 125000 ms gives "2:05".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesSeconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString MediaInfoText(const MediaInfo& info)
{
    QStringList parts = {ContainerName(info.container)};
    // Only an absent duration shows as unknown; any duration that is present is formatted.
    parts.append(info.durationMs ? durationText(*info.durationMs) : QStringLiteral("时长未知"));
    if (info.noVideo)
        parts.append(QStringLiteral("无视频"));
    else {
        // The size is left out when either side is not positive. The video codec is appended as
        // given, even when empty.
        if (info.width > 0 && info.height > 0)
            parts.append(QStringLiteral("%1×%2").arg(info.width).arg(info.height));
        parts.append(info.videoCodec);
    }
    parts.append(info.audioCodec.isEmpty() ? QStringLiteral("无音频") : info.audioCodec);
    if (info.cutShort)
        parts.append(QStringLiteral("文件不完整"));
    return parts.join(QStringLiteral(" · "));
}

QStringList MediaProblems(const MediaInfo& info)
{
    QStringList problems;
    if (info.noVideo)
        problems.append(QStringLiteral("没有视频流"));
    if (!info.durationMs)
        problems.append(QStringLiteral("没有时长"));
    if (info.cutShort)
        problems.append(QStringLiteral("文件不完整：数据在容器所说的结尾之前就结束了"));
    return problems;
}

} // namespace selvaro
