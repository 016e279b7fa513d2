/*
 * Runs TakeMoviePicture and JPEG encoding for each target on a worker thread and posts every
 * result back. The semaphore m_room starts with `window` permits. The worker takes one permit per
 * movie and Acknowledge returns one, which bounds the results in flight. Cancel sets the flag the
 * reader polls and adds a permit, so a blocked worker wakes and sees it.
 */
#include "video/PictureTaker.h"

#include "video/PictureFile.h"

#include <QMetaObject>

namespace selvaro {

PictureTaker::PictureTaker(std::vector<PictureTarget> targets, VideoReadOptions options, int window, QObject* parent)
    : QObject(parent), m_targets(std::move(targets)), m_options(std::move(options)), m_room(std::max(1, window))
{
    m_options.cancel = &m_cancel;
    m_options.infoOnly = false;
}

PictureTaker::~PictureTaker()
{
    // Cancel comes before join, so the worker neither waits for room nor finishes the current
    // reading.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void PictureTaker::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void PictureTaker::Cancel()
{
    m_cancel = true;
    // Wakes a worker waiting for room.
    m_room.release();
}

void PictureTaker::run()
{
    for (qsizetype i = 0; i < qsizetype(m_targets.size()); ++i) {
        m_room.acquire();
        if (m_cancel)
            break;
        const PictureTarget& target = m_targets[std::size_t(i)];
        TakenPicture taken;
        taken.index = i;
        if (!target.problem.isEmpty() || target.movieLocal.isEmpty()) {
            taken.failure = Failure{ENOENT, QStringLiteral("无法访问影片文件 %1：%2").arg(target.movieFile, target.problem)};
        } else {
            const Result<VideoReading> reading = TakeMoviePicture(target.movieLocal, m_options);
            // A reading cut off by Cancel is not reported as a Taken result.
            if (m_cancel)
                break;
            if (!reading) {
                taken.failure = reading.failure();
            } else {
                taken.info = reading.value().info;
                taken.size = reading.value().picture.size();
                const Result<QByteArray> jpeg = JpegBytes(reading.value().picture);
                if (jpeg)
                    taken.jpeg = jpeg.value();
                else
                    taken.failure = jpeg.failure();
            }
        }
        // The queued call runs on the thread this object lives on, not on the worker.
        QMetaObject::invokeMethod(this, [this, taken = std::move(taken)] { emit Taken(taken); }, Qt::QueuedConnection);
    }
    const bool cancelled = m_cancel;
    QMetaObject::invokeMethod(this, [this, cancelled] { emit Finished(cancelled); }, Qt::QueuedConnection);
}

} // namespace selvaro
