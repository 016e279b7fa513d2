#pragma once

#include "video/VideoReader.h"

#include <QObject>

namespace selvaro {

class Form_Server;

// 工具 → 从视频截图: a frame of the movie in the entry boxes, taken off the
// window's thread and written into the picture folder as a new file (never
// over an existing one); its stored path goes into the picture box, which
// the operator then saves as after the other fill buttons. What the file
// holds becomes the picture box's tooltip.
class MovieFrameItem final : public QObject
{
    Q_OBJECT
public:
    explicit MovieFrameItem(Form_Server& window);

    // The reader's limits and program; tests give the program.
    void SetReadOptions(const VideoReadOptions& options) { m_options = options; }

    void TakeFrame();

signals:
    // The frame was taken and the picture box filled, or why not was shown.
    void Done();

private:
    Form_Server& m_window;
    VideoReadOptions m_options;
    bool m_running = false;
};

} // namespace selvaro
