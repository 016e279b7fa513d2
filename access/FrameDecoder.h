#pragma once

#include "access/AccessReader.h"
#include "access/ReaderFrames.h"

#include <QByteArray>

#include <cstdint>

namespace selvaro {

// Takes the reader program's output piece by piece and hands out whole frames.
class FrameDecoder
{
public:
    struct Frame
    {
        char tag = 0;
        std::vector<std::uint32_t> numbers; // Format: version, code page; Columns, End: rows; Error: kind, errno
        QStringList names;                  // Tables, Columns; Error: the detail
        std::vector<AccessFieldView> row;    // Row: valid until the decoder is next used
    };

    void append(const QByteArray& bytes) { m_buffer.append(bytes); }

    // The next whole frame, or nullopt when more bytes are needed. A frame
    // that makes no sense sets malformed().
    std::optional<Frame> next();

    bool malformed() const { return m_malformed; }
    bool pending() const { return m_position < m_buffer.size(); }

private:
    bool readNumber(std::uint32_t& value);
    bool readText(AccessValue& value);
    bool readBytes(AccessFieldView& value);
    bool readNames(QStringList& names);

    QByteArray m_buffer;
    qsizetype m_position = 0;
    qsizetype m_cursor = 0;
    int m_columns = -1;
    bool m_malformed = false;
};

} // namespace selvaro
