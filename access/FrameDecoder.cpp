/*
 * Decodes the reader's byte stream as it arrives. next() parses one frame from m_position, using
 * m_cursor as a scratch position. It moves m_position past the frame only when the whole frame was
 * present, so a partial frame is parsed again from its tag once append() adds bytes. The field
 * count from the last Columns frame is kept so each Row frame knows how many values to read.
 */
#include "access/FrameDecoder.h"

namespace selvaro {

bool FrameDecoder::readNumber(std::uint32_t& value)
{
    // The unread tail is m_buffer.size() - m_cursor. Fewer than 4 bytes means the number has not
    // fully arrived.
    if (m_buffer.size() - m_cursor < 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.constData() + m_cursor);
    // Little-endian: bytes 01 02 00 00 give 0x0201, which is 513.
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
            std::uint32_t(bytes[3]) << 24;
    m_cursor += 4;
    return true;
}

bool FrameDecoder::readText(AccessValue& value)
{
    std::uint32_t length = 0;
    if (!readNumber(length))
        return false;
    if (length == frames::NullLength) {
        value.reset();
        return true;
    }
    // Any length below NullLength can exceed the bytes received so far. The frame then waits for
    // more input.
    if (std::uint64_t(m_buffer.size() - m_cursor) < length)
        return false;
    value = QString::fromUtf8(m_buffer.constData() + m_cursor, qsizetype(length));
    m_cursor += qsizetype(length);
    return true;
}

bool FrameDecoder::readBytes(AccessFieldView& value)
{
    std::uint32_t length = 0;
    if (!readNumber(length))
        return false;
    if (length == frames::NullLength) {
        value.reset();
        return true;
    }
    if (std::uint64_t(m_buffer.size() - m_cursor) < length)
        return false;
    value = std::string_view(m_buffer.constData() + m_cursor, length);
    m_cursor += qsizetype(length);
    return true;
}

bool FrameDecoder::readNames(QStringList& names)
{
    std::uint32_t count = 0;
    if (!readNumber(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        AccessValue name;
        if (!readText(name))
            return false;
        // A NULL name becomes an empty string.
        names.append(name.value_or(QString()));
    }
    return true;
}

std::optional<FrameDecoder::Frame> FrameDecoder::next()
{
    if (m_malformed || m_position >= m_buffer.size())
        return std::nullopt;
    // Consumed bytes go once they are many, so the buffer stays small.
    if (m_position > (1 << 20)) {
        // Compaction runs only at the start of next(), when m_position sits on a frame boundary,
        // so no frame in progress is cut. For example, with 1.5 MiB consumed, those 1.5 MiB are
        // removed and both positions restart at 0.
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
    m_cursor = m_position;
    Frame frame;
    frame.tag = m_buffer.at(m_cursor++);
    bool whole = false;
    switch (frame.tag) {
    case frames::Format: {
        std::uint32_t version = 0, codePage = 0;
        whole = readNumber(version) && readNumber(codePage);
        frame.numbers = {version, codePage};
        break;
    }
    case frames::Tables:
        whole = readNames(frame.names);
        break;
    case frames::Columns: {
        std::uint32_t rows = 0;
        whole = readNames(frame.names) && readNumber(rows);
        frame.numbers = {rows};
        break;
    }
    case frames::Row:
        // A Row before any Columns frame has no known field count, so the stream is malformed.
        if (m_columns < 0) {
            m_malformed = true;
            return std::nullopt;
        }
        frame.row.resize(std::size_t(m_columns));
        whole = true;
        for (AccessFieldView& value : frame.row)
            if (!readBytes(value)) {
                whole = false;
                break;
            }
        break;
    case frames::End: {
        std::uint32_t rows = 0;
        whole = readNumber(rows);
        frame.numbers = {rows};
        break;
    }
    case frames::Error: {
        std::uint32_t kind = 0, code = 0;
        AccessValue detail;
        whole = readNumber(kind) && readNumber(code) && readText(detail);
        frame.numbers = {kind, code};
        frame.names = {detail.value_or(QString())};
        break;
    }
    // An unknown tag marks the stream malformed, and every later next() returns nullopt.
    default:
        m_malformed = true;
        return std::nullopt;
    }
    // m_position stays on the tag, so the same frame is tried again after the next append().
    if (!whole)
        return std::nullopt;
    // The field count changes only when a Columns frame is complete.
    if (frame.tag == frames::Columns)
        m_columns = int(frame.names.size());
    m_position = m_cursor;
    return frame;
}

} // namespace selvaro
