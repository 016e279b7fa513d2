#pragma once

#include "common/Result.h"
#include "posterwall/PictureMemory.h"
#include "posterwall/ThumbnailLoader.h"

#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QTimer>

#include <functional>
#include <optional>

namespace selvaro {

class GridModel;

// The grid of tiles over the list's model (a GridModel: rows keep their
// movie's row id), showing the title column. Set the list's selection model
// on it and both show one selection, one order, one search. Thumbnails of
// the tiles in view, then of those a screen away, are asked of the loader,
// nearest first; a tile waits for its picture as a placeholder.
class PosterView final : public QListView
{
    Q_OBJECT
public:
    // Where a movie's picture is on this machine: its local file, empty
    // when the movie names none; or, when the place it names cannot be
    // reached from here (a share not mounted), why not.
    struct Picture
    {
        QString path;
        QString unreachable;
    };
    // A movie's picture by row id. Called on the window's thread, for the
    // tiles in and near view only.
    using PicturePath = std::function<Picture(qint64 rowId)>;

    // What a tile shows.
    enum class TileState {
        Waiting,    // not read yet: a placeholder
        Shown,      // its picture
        NoPicture,  // the movie names no picture
        Unreachable, // its place cannot be reached from here
        Unreadable, // the picture is missing or cannot be read
        Silent,     // its share did not answer in time: tried again later
    };

    PosterView(PicturePath picturePath, ThumbnailLoader::Maker maker, QWidget* parent = nullptr);

    // The width of a tile's picture; its height is half as much again.
    int TileWidth() const { return m_tileWidth; }
    void SetTileWidth(int width);
    static constexpr int MinTileWidth = 64;
    static constexpr int MaxTileWidth = 256;

    ThumbnailLoader& Loader() { return *m_loader; }
    PictureMemory& Memory() { return m_memory; }
    // How long a silent picture waits before it is asked for again, and how
    // old a thumbnail in memory may grow before its file is looked at again
    // (a changed picture is then drawn anew).
    void SetRetryAfter(int milliseconds) { m_retryAfter = milliseconds; }
    void SetCheckAfter(int milliseconds) { m_checkAfter = milliseconds; }
    // A movie's picture changed (edited, or made from its video): drawn anew.
    void PictureChanged(qint64 rowId);
    // Every picture is looked up again (the catalog was read again).
    void Reload();

    TileState StateOf(int row) const;
    // Why the tile's picture is not shown, with its number; empty otherwise.
    QString ReasonOf(int row) const;
    // The picture drawn for a tile, or null.
    const QImage* PictureOf(int row);
    QSize PictureBox() const { return QSize(m_tileWidth, m_tileWidth * 3 / 2); }

signals:
    // Ctrl+wheel asked for another tile width.
    void TileWidthWanted(int width);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public:
    void setModel(QAbstractItemModel* model) override;

private:
    struct Tile
    {
        TileState state = TileState::Waiting;
        QString reason;
        qint64 retryAt = 0; // Silent: when to ask again
    };

    const GridModel* Grid() const;
    qint64 RowIdOf(int row) const;
    const Picture& PictureAt(int row) const;
    QString PathOf(int row) const { return PictureAt(row).path; }
    ThumbnailSize WantedSize() const;
    void ScheduleRequests();
    void Relisted();
    void RequestVisible();
    void Arrived(const QString& path, ThumbnailSize size, const QImage& image);
    void Refused(const QString& path, ThumbnailSize size, const Failure& failure);
    void WentSilent(const QString& path, ThumbnailSize size);
    void RepaintPath(const QString& path);

    PicturePath m_picturePath;
    ThumbnailLoader* m_loader;
    PictureMemory m_memory;
    // Paths asked of PicturePath, by row id; emptied when it grows large.
    mutable QHash<qint64, Picture> m_paths;
    // What became of each picture file asked for, by its path (a movie in
    // memory or no picture has no entry).
    QHash<QString, Tile> m_tiles;
    QTimer m_requestTimer;
    QTimer m_retryTimer;
    int m_tileWidth = 128;
    int m_retryAfter = 30000;
    int m_checkAfter = 10000;
    QElapsedTimer m_clock;
};

} // namespace selvaro
