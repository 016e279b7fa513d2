/*
 * Writes a picture as a single-frame GIF89a file: each pixel is quantized to a fixed 6×7×6 colour
 * cube, and the indices are LZW-compressed. WriteGif builds the header, the palette and the image
 * descriptor, then Compress feeds palette indices through Dictionary to find the longest known
 * runs. It emits their codes through CodeStream, which packs the bits and cuts them into
 * sub-blocks. The whole file is built in memory and saved in one commit.
 */
#include "bench/editor/GifWriter.h"

#include <QByteArray>
#include <QSaveFile>

#include <cstdint>
#include <vector>

namespace selvaro::bench {

namespace {

// 6·7·6 = 252 colours, which fits the 256-entry table; indices 252 to 255 are unused.
constexpr int RedLevels = 6;
constexpr int GreenLevels = 7;
constexpr int BlueLevels = 6;
constexpr int MinCodeSize = 8;
// With 8-bit indices the clear code is 256 and the end code is 257, so the first made code is 258.
constexpr int ClearCode = 1 << MinCodeSize;
constexpr int EndCode = ClearCode + 1;
constexpr int MaxCode = 4095;

// Rounds a 0 to 255 channel to the nearest of `levels` steps, for example 128 with 7 levels gives
// (768 + 127) / 255 = 3.
int Level(int channel, int levels)
{
    return (channel * (levels - 1) + 127) / 255;
}

// Index (r·7 + g)·6 + b, at most (5·7 + 6)·6 + 5 = 251.
std::uint8_t PaletteIndex(QRgb pixel)
{
    return std::uint8_t((Level(qRed(pixel), RedLevels) * GreenLevels + Level(qGreen(pixel), GreenLevels)) * BlueLevels
                        + Level(qBlue(pixel), BlueLevels));
}

void AppendWord(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

// Codes packed least significant bit first, cut into sub-blocks of at most
// 255 bytes.
class CodeStream
{
public:
    explicit CodeStream(QByteArray& out) : m_out(out) {}

    // `code` must fit in `bits`, and the sum with the carried bits stays at most 7 + 12, within 32
    // bits.
    void Write(int code, int bits)
    {
        m_bits |= std::uint32_t(code) << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            PutByte(std::uint8_t(m_bits & 0xff));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }

    // Writes the last partial byte, then the final sub-block and the zero-length block that ends
    // the image data.
    void Finish()
    {
        if (m_bitCount > 0)
            PutByte(std::uint8_t(m_bits & 0xff));
        FlushBlock();
        m_out.append('\0');
    }

private:
    void PutByte(std::uint8_t byte)
    {
        m_block[m_blockSize++] = byte;
        if (m_blockSize == 255)
            FlushBlock();
    }

    void FlushBlock()
    {
        if (m_blockSize == 0)
            return;
        m_out.append(char(m_blockSize));
        m_out.append(reinterpret_cast<const char*>(m_block), m_blockSize);
        m_blockSize = 0;
    }

    QByteArray& m_out;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
    std::uint8_t m_block[255] = {};
    int m_blockSize = 0;
};

// The dictionary maps (prefix code, next index) to a code. Each entry carries
// the generation it was made in, so a clear code empties it without wiping
// four megabytes.
class Dictionary
{
public:
    // 4096 prefixes × 256 next indices, each a 32-bit entry holding the generation above bit 12
    // and the code below it.
    Dictionary() : m_entries(std::size_t(MaxCode + 1) * 256, 0) {}

    int Find(int prefix, std::uint8_t next) const
    {
        const std::uint32_t entry = m_entries[std::size_t(prefix) * 256 + next];
        return (entry >> 12) == m_generation ? int(entry & 0xfff) : -1;
    }
    void Add(int prefix, std::uint8_t next, int code)
    {
        m_entries[std::size_t(prefix) * 256 + next] = (m_generation << 12) | std::uint32_t(code);
    }
    void Clear() { ++m_generation; }

private:
    std::vector<std::uint32_t> m_entries;
    std::uint32_t m_generation = 1;
};

// LZW: `current` is the code of the longest run matched so far; each miss emits it, records run
// plus pixel as a new code, and starts again from that pixel.
void Compress(const QImage& picture, QByteArray& out)
{
    CodeStream codes(out);
    Dictionary dictionary;
    int codeSize = MinCodeSize + 1;
    int lastCode = EndCode;
    codes.Write(ClearCode, codeSize);
    int current = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t index = PaletteIndex(row[x]);
            if (current < 0) {
                current = index;
                continue;
            }
            if (const int longer = dictionary.Find(current, index); longer >= 0) {
                current = longer;
                continue;
            }
            codes.Write(current, codeSize);
            dictionary.Add(current, index, ++lastCode);
            // Widens codes once the newest code needs one more bit, for example after code 512 the
            // width goes from 9 to 10 bits.
            if (lastCode >= (1 << codeSize))
                ++codeSize;
            // At the 12-bit limit, a clear code written at 12 bits resets the dictionary and the
            // width to 9.
            if (lastCode == MaxCode) {
                codes.Write(ClearCode, codeSize);
                dictionary.Clear();
                codeSize = MinCodeSize + 1;
                lastCode = EndCode;
            }
            current = index;
        }
    }
    // An image of at least one pixel always leaves a pending run here.
    if (current >= 0)
        codes.Write(current, codeSize);
    codes.Write(EndCode, codeSize);
    codes.Finish();
}

} // namespace

QString WriteGif(const QImage& source, const QString& path)
{
    // A null image (including zero width or height) is refused, as is a side beyond the 16-bit
    // fields.
    if (source.width() > 0xffff || source.height() > 0xffff || source.isNull())
        return QStringLiteral("a GIF holds 1 to 65535 pixels a side");
    // RGB32 lets Compress read each scan line as QRgb values.
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);

    QByteArray out("GIF89a");
    AppendWord(out, picture.width());
    AppendWord(out, picture.height());
    out.append(char(0xf7)); // global colour table of 256 entries, 8 bits a channel
    out.append('\0');       // background colour
    out.append('\0');       // square pixels
    // Inverts PaletteIndex: entries 252 to 255 have red 6 and are written black.
    for (int index = 0; index < 256; ++index) {
        const int red = index / (GreenLevels * BlueLevels);
        const int green = index / BlueLevels % GreenLevels;
        const int blue = index % BlueLevels;
        const bool used = red < RedLevels;
        out.append(char(used ? red * 255 / (RedLevels - 1) : 0));
        out.append(char(used ? green * 255 / (GreenLevels - 1) : 0));
        out.append(char(used ? blue * 255 / (BlueLevels - 1) : 0));
    }
    out.append(',');
    AppendWord(out, 0);
    AppendWord(out, 0);
    AppendWord(out, picture.width());
    AppendWord(out, picture.height());
    out.append('\0'); // no local colour table, not interlaced
    out.append(char(MinCodeSize));
    Compress(picture, out);
    out.append(';');

    // QSaveFile leaves any existing file at `path` untouched unless commit succeeds; an empty
    // string means success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return file.errorString();
    return QString();
}

} // namespace selvaro::bench
