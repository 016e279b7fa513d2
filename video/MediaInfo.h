#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace selvaro {

// What a movie file holds, as the video reader found it.
struct MediaInfo
{
    QString container;  // FFmpeg's name of the format ("matroska,webm", "avi", "rm")
    QString videoCodec; // empty: no video stream
    QString audioCodec; // empty: no audio stream
    std::optional<qint64> durationMs;
    int width = 0;
    int height = 0;
    bool noVideo = false;
    bool cutShort = false; // the data ends well before the end the container states

    bool operator==(const MediaInfo&) const = default;
};

// The container as operators know it: "MKV/WebM", "MP4/MOV", "AVI", "RMVB"...
QString ContainerName(const QString& ffmpegName);

// One line for the operator: "MKV/WebM · 1:32:05 · 1920×1080 · h264 · aac".
QString MediaInfoText(const MediaInfo& info);

// Why the file cannot be played as it is, one reason each; empty when it can.
QStringList MediaProblems(const MediaInfo& info);

} // namespace selvaro
