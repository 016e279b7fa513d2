/*
 * Splits the reader program's byte stream into frames. append adds incoming bytes. next parses
 * from m_position, the start of the first unconsumed frame, using m_cursor as a scratch read
 * position. A frame not yet complete leaves m_position unchanged, so that frame is parsed again
 * from its tag once more bytes arrive. Once m_malformed is set, next never returns a frame again.
 */
#include "video/VideoAnswerDecoder.h"

namespace selvaro {

namespace vf = videoframes;

void VideoAnswerDecoder::append(const QByteArray& bytes)
{
    // Consumed bytes go first, so the buffer holds at most one picture more.
    if (m_position > 0) {
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
    m_buffer.append(bytes);
}

bool VideoAnswerDecoder::readNumber(std::uint32_t& value)
{
    if (m_buffer.size() - m_cursor < 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.constData() + m_cursor);
    // Little-endian: the bytes 10 27 00 00 read as 10000.
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
            std::uint32_t(bytes[3]) << 24;
    m_cursor += 4;
    return true;
}

bool VideoAnswerDecoder::readText(QString& text)
{
    std::uint32_t length = 0;
    if (!readNumber(length))
        return false;
    // Refused as soon as the length is read, so a huge stated length never makes the decoder wait
    // for its bytes.
    if (length > MaxTextLength) {
        m_malformed = true;
        return false;
    }
    if (std::uint64_t(m_buffer.size() - m_cursor) < length)
        return false;
    text = QString::fromUtf8(m_buffer.constData() + m_cursor, qsizetype(length));
    m_cursor += qsizetype(length);
    return true;
}

std::optional<VideoAnswerDecoder::Frame> VideoAnswerDecoder::next()
{
    if (m_malformed || m_position >= m_buffer.size())
        return std::nullopt;
    m_cursor = m_position;
    Frame frame;
    frame.tag = m_buffer.at(m_cursor++);
    bool whole = false;
    switch (frame.tag) {
    case vf::Info: {
        frame.texts.resize(3);
        frame.numbers.resize(4);
        whole = readText(frame.texts[0]) && readText(frame.texts[1]) && readText(frame.texts[2])
                && readNumber(frame.numbers[0]) && readNumber(frame.numbers[1]) && readNumber(frame.numbers[2])
                && readNumber(frame.numbers[3]);
        break;
    }
    case vf::Step:
        frame.numbers.resize(1);
        whole = readNumber(frame.numbers[0]);
        break;
    case vf::Picture: {
        std::uint32_t width = 0, height = 0, flags = 0, count = 0;
        whole = readNumber(width) && readNumber(height) && readNumber(flags) && readNumber(count);
        if (!whole)
            break;
        // Checked before waiting for the pixels: a 320×180 picture must state 172800 bytes, and
        // any other count ends the answer.
        if (width == 0 || height == 0 || width > vf::MaxPictureSide || height > vf::MaxPictureSide
            || std::uint64_t(count) != std::uint64_t(width) * height * 3) {
            m_malformed = true;
            return std::nullopt;
        }
        if (std::uint64_t(m_buffer.size() - m_cursor) < count) {
            whole = false;
            break;
        }
        // The byte count is dropped, as pixels.size() carries it.
        frame.numbers = {width, height, flags};
        frame.pixels = m_buffer.mid(m_cursor, qsizetype(count));
        m_cursor += qsizetype(count);
        break;
    }
    case vf::End:
        whole = true;
        break;
    case vf::Error: {
        frame.numbers.resize(2);
        frame.texts.resize(1);
        whole = readNumber(frame.numbers[0]) && readNumber(frame.numbers[1]) && readText(frame.texts[0]);
        break;
    }
    default:
        m_malformed = true;
        return std::nullopt;
    }
    // m_malformed is checked too, because readText can set it inside an Info or Error frame.
    if (!whole || m_malformed)
        return std::nullopt;
    m_position = m_cursor;
    return frame;
}

} // namespace selvaro
