// What the video reader program sends back, as a damaged or hostile child
// could send it: decoded whole and piece by piece, the frames are the same;
// a picture that comes out keeps the limits (its sides at most
// MaxPictureSide, its bytes exactly width * height * 3); anything else
// stops the decoding without a crash.
#include "fuzz/FuzzSupport.h"

#include "video/VideoAnswerDecoder.h"

#include <vector>

using namespace selvaro;
using namespace selvaro::fuzz;

namespace {

struct OwnedFrame
{
    char tag = 0;
    std::vector<std::uint32_t> numbers;
    std::vector<QString> texts;
    QByteArray pixels;
    bool operator==(const OwnedFrame&) const = default;
};

struct Decoded
{
    std::vector<OwnedFrame> frames;
    bool malformed = false;
};

Decoded decode(QByteArrayView bytes, qsizetype piece)
{
    VideoAnswerDecoder decoder;
    Decoded decoded;
    qsizetype at = 0;
    do {
        const qsizetype length = piece == 0 ? bytes.size() : std::min(piece, bytes.size() - at);
        decoder.append(bytes.sliced(at, length).toByteArray());
        at += length;
        while (std::optional<VideoAnswerDecoder::Frame> frame = decoder.next()) {
            if (frame->tag == videoframes::Picture) {
                const std::uint64_t width = frame->numbers.at(0), height = frame->numbers.at(1);
                if (width == 0 || height == 0 || width > videoframes::MaxPictureSide || height > videoframes::MaxPictureSide)
                    Fail("a picture beyond the limits came out");
                if (std::uint64_t(frame->pixels.size()) != width * height * 3)
                    Fail("a picture's bytes do not match its size");
            }
            decoded.frames.push_back({frame->tag, frame->numbers, frame->texts, frame->pixels});
        }
    } while (at < bytes.size() && !decoder.malformed());
    decoded.malformed = decoder.malformed();
    return decoded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 256 * 1024)
        return 0;
    const qsizetype piece = data[0] % 64 + 1;
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));
    const Decoded whole = decode(bytes, 0);
    const Decoded pieces = decode(bytes, piece);
    if (whole.frames != pieces.frames)
        Fail("pieces decode to other frames");
    if (whole.malformed != pieces.malformed)
        Fail("pieces decode as malformed otherwise");
    return 0;
}
