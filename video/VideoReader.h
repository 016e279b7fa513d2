#pragma once

#include "common/Result.h"
#include "video/MediaInfo.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

namespace selvaro {

// Error numbers of a movie file that gave no picture or no answer.
enum VideoError : int {
    NotAVideo = 1601,       // FFmpeg knows no container in it
    NoVideoStream = 1602,
    VideoTooLarge = 1603,   // its stated size exceeds what is decoded at all
    NoVideoDecoder = 1604,
    VideoUndecodable = 1605,
    VideoReaderStopped = 1606, // the reader crashed, hit a limit or sent nonsense
    VideoNoAnswer = 1607,      // no answer in time: a share that stopped answering, a stalled decoder
    NothingShown = 1608,       // every frame looked at was black, faded or blank
    NoVideoReader = 1609,
};

// The longer side of the pictures made from movies. Posters on the media
// server's viewers are shown about 300-400 pixels tall; 400 keeps the
// frame sharp there at some 20-40 KB a JPEG, quick over the network.
inline constexpr int PictureSide = 400;

struct VideoReadOptions
{
    bool infoOnly = false; // what the file holds, no frame
    int pictureSide = PictureSide;
    // No byte from the reader for this long: the file's share stopped
    // answering (or a decoder stalls). The scan's limit for a silent share.
    std::chrono::milliseconds silenceLimit{5000};
    // The whole reading, however lively.
    std::chrono::milliseconds timeLimit{30000};
    // Limits the reader runs under, set in the child before it starts.
    int processorSeconds = 20;
    qint64 memoryBytes = qint64(2) << 30;
    // The program to run; empty: VideoReaderProgram(). Tests give another.
    QString program;
    const std::atomic_bool* cancel = nullptr;
};

struct VideoReading
{
    MediaInfo info;
    QImage picture;     // null with infoOnly
    bool dull = false;  // the best frame found is still black, faded or blank
    bool cancelled = false;
};

// Reads the movie file at `localPath` through the reader program. Blocks:
// call it off the window's thread. Failures name the file and say why.
Result<VideoReading> ReadVideo(const QString& localPath, const VideoReadOptions& options = {});

// A picture from the movie: the reading's frame, or why there is none
// (NothingShown when the frame is dull).
Result<VideoReading> TakeMoviePicture(const QString& localPath, const VideoReadOptions& options = {});

// The reader program: beside the running program, else in the installed
// libexec folder. Empty when neither holds it.
QString VideoReaderProgram();

} // namespace selvaro
