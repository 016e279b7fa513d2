#pragma once

#include "video/VideoReader.h"

#include <QObject>

#include <memory>

namespace selvaro {

class CatalogWindow;
class PictureDialogs;

// 工具 → 补全图片…: gives every movie without a picture (or the chosen ones,
// when several are chosen) a frame from its video. The frames are taken off
// the window's thread with progress and cancel, previewed, and only the
// checked ones written after a backup: the files into the picture folder,
// never over an existing one, the paths in one transaction, one undo step.
class PictureItems final : public QObject
{
    Q_OBJECT
public:
    explicit PictureItems(CatalogWindow& window);
    ~PictureItems() override;

    void SetDialogs(std::unique_ptr<PictureDialogs> dialogs);
    // The reader's limits and program; tests give the program.
    void SetReadOptions(const VideoReadOptions& options) { m_options = options; }

    void FillMissingPictures();

private:
    struct Taken;
    void Preview(const std::shared_ptr<Taken>& taken);

    CatalogWindow& m_window;
    std::unique_ptr<PictureDialogs> m_dialogs;
    VideoReadOptions m_options;
};

} // namespace selvaro
