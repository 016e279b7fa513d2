#pragma once

#include "video/VideoFrames.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace selvaro {

// Takes the video reader's output piece by piece and hands out whole frames,
// each checked against the limits of VideoFrames.h: a picture larger than
// MaxPictureSide, or whose byte count is not its width * height * 3, or an
// unknown tag, marks the answer malformed before its pixels are kept.
class VideoAnswerDecoder
{
public:
    struct Frame
    {
        char tag = 0;
        std::vector<std::uint32_t> numbers; // Info: duration, width, height, flags; Step: index;
                                            // Picture: width, height, flags; Error: kind, errno
        std::vector<QString> texts;         // Info: container, video codec, audio codec; Error: detail
        QByteArray pixels;                  // Picture: RGB888 rows, width * 3 bytes each
    };

    void append(const QByteArray& bytes);

    // The next whole frame, or nullopt when more bytes are needed. A frame
    // that breaks the rules sets malformed().
    std::optional<Frame> next();

    bool malformed() const { return m_malformed; }
    bool pending() const { return m_position < m_buffer.size(); }

    // The longest text a frame may hold: codec names and messages are short.
    static constexpr std::uint32_t MaxTextLength = 4096;

private:
    bool readNumber(std::uint32_t& value);
    bool readText(QString& text);

    QByteArray m_buffer;
    qsizetype m_position = 0;
    qsizetype m_cursor = 0;
    bool m_malformed = false;
};

} // namespace selvaro
