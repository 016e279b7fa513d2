#pragma once

#include "common/Result.h"
#include "thumbnails/ThumbnailNames.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace selvaro {

// Makes thumbnails on threads of its own (never Qt's shared pool, which a
// picture on a silent share could fill), in the order last asked for:
// Want() replaces what is still waiting, so pictures scrolled away are
// dropped and those nearest the view go first. A read that takes longer than
// the time limit is reported Silent; its thread stays with it, and another
// takes its place (up to a bound), so the rest keep coming. Results arrive
// on the thread that owns the loader. Destroying it waits for nothing: a
// thread held by a silent share ends when its read does.
class ThumbnailLoader final : public QObject
{
    Q_OBJECT
public:
    // Reads one thumbnail; called on the loader's threads, several at once.
    using Maker = std::function<Result<QImage>(const QString& path, ThumbnailSize size)>;

    struct Request
    {
        QString path;
        ThumbnailSize size = ThumbnailSize::Normal;
        bool operator==(const Request&) const = default;
    };

    ThumbnailLoader(Maker maker, int threads, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The requests to work on, nearest first, in place of those waiting.
    // A request already being read is not read twice.
    void Want(std::vector<Request> requests);
    void SetTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    std::chrono::milliseconds TimeLimit() const { return m_timeLimit; }
    // Requests waiting or being read.
    int Busy() const;

signals:
    void Loaded(const QString& path, ThumbnailSize size, const QImage& image);
    void Failed(const QString& path, ThumbnailSize size, const Failure& failure);
    // The read has not answered within the time limit; it may still end
    // (then Loaded or Failed follows).
    void Silent(const QString& path, ThumbnailSize size);

private:
    struct Shared;
    void CheckTimes();

    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_timeLimit{3000};
    QTimer m_watch;
};

} // namespace selvaro
