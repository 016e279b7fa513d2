/*
 * Encodes an image as PNG bytes in memory through libpng, with uncompressed text chunks written
 * ahead of the pixels. EncodePng turns the image into packed 8-bit RGB or RGBA rows and builds the
 * text entries. It then makes the libpng structures and hands everything to Encode, which writes
 * every byte through a callback that appends to the output array. Any failure yields an empty
 * array.
 */
#include "thumbnails/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace selvaro {

namespace {

// libpng's write callback: the io pointer is the QByteArray that Encode registers with
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Bytes go straight into memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// libpng's structures, freed however the encoding ends.
struct PngWrite
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info structure is made only when the write structure was; EncodePng refuses either being
    // null.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

// The encoding itself; libpng reports an error by a long jump back into
// this function, which therefore holds nothing that needs destroying.
bool Encode(PngWrite& write, const QImage& pixels, bool alpha, std::vector<png_text>& texts, QByteArray& out)
{
    // setjmp returns nonzero when libpng jumps back after an error; the partial output is then
    // dropped by the caller.
    if (setjmp(png_jmpbuf(write.png)))
        return false;
    png_set_write_fn(write.png, &out, AppendBytes, NoFlush);
    // Level 1 with Huffman coding only and the Sub filter trade file size for speed.
    png_set_compression_level(write.png, 1);
    png_set_compression_strategy(write.png, Z_HUFFMAN_ONLY);
    png_set_filter(write.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(write.png, write.info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_text(write.png, write.info, texts.data(), int(texts.size()));
    png_write_info(write.png, write.info);
    for (int y = 0; y < pixels.height(); ++y)
        png_write_row(write.png, pixels.constScanLine(y));
    png_write_end(write.png, write.info);
    return true;
}

} // namespace

QByteArray EncodePng(const QImage& image, const std::vector<std::pair<QByteArray, QByteArray>>& texts)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    // These formats lay each scanline out as the byte order libpng expects for 8-bit RGB or RGBA,
    // so rows are passed as they stand.
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Copies of the keys and texts give png_text the non-const char pointers it takes; they must
    // live until Encode returns.
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    std::vector<png_text> chunks;
    for (const auto& [key, text] : texts) {
        keys.push_back(key);
        values.push_back(text);
    }
    // Pointers are taken only after both vectors are filled.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = keys[i].data();
        chunk.text = values[i].data();
        chunk.text_length = std::size_t(values[i].size());
        chunks.push_back(chunk);
    }
    PngWrite write;
    if (!write.png || !write.info)
        return {};
    QByteArray out;
    if (!Encode(write, pixels, alpha, chunks, out))
        return {};
    return out;
}

} // namespace selvaro
