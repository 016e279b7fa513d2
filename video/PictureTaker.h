#pragma once

#include "common/Result.h"
#include "video/MediaInfo.h"
#include "video/MoviePictures.h"
#include "video/VideoReader.h"

#include <QByteArray>
#include <QObject>
#include <QSemaphore>
#include <QSize>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace selvaro {

// One movie's picture as taken, before anything is written.
struct TakenPicture
{
    qsizetype index = 0;           // into the targets given
    std::optional<MediaInfo> info; // what the file holds, when it could be read
    QByteArray jpeg;               // the picture, JPEG-encoded; empty when none
    QSize size;
    std::optional<Failure> failure; // why there is none
};

// Takes the pictures of many movies on a thread of its own, one movie at a
// time, and hands each result to the thread the taker lives on (Taken). At
// most `window` results wait there unacknowledged: the worker waits for the
// receiver, so memory stays bounded whatever the number of movies. Cancel
// (or destroying the taker) stops the reader under way within its poll.
class PictureTaker final : public QObject
{
    Q_OBJECT

public:
    PictureTaker(std::vector<PictureTarget> targets, VideoReadOptions options, int window = 8,
                 QObject* parent = nullptr);
    ~PictureTaker() override;

    void Start();
    void Cancel();
    // The receiver is done with one result: the worker may take another.
    void Acknowledge() { m_room.release(); }

signals:
    void Taken(const selvaro::TakenPicture& picture);
    void Finished(bool cancelled);

private:
    void run();

    std::vector<PictureTarget> m_targets;
    VideoReadOptions m_options;
    QSemaphore m_room;
    std::atomic_bool m_cancel = false;
    std::thread m_thread;
};

} // namespace selvaro

Q_DECLARE_METATYPE(selvaro::TakenPicture)
