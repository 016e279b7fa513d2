// What the Access reader program sends back, as a damaged or hostile child
// could send it: decoded whole and piece by piece, the frames are the same,
// and a frame that makes no sense stops the decoding without a crash.
#include "fuzz/FuzzSupport.h"

#include "access/FrameDecoder.h"

#include <string>
#include <vector>

using namespace selvaro;
using namespace selvaro::fuzz;

namespace {

// A frame with its row copied out of the decoder's buffer.
struct OwnedFrame
{
    char tag = 0;
    std::vector<std::uint32_t> numbers;
    QStringList names;
    std::vector<std::optional<std::string>> row;
    bool operator==(const OwnedFrame&) const = default;
};

OwnedFrame owned(const FrameDecoder::Frame& frame)
{
    OwnedFrame copy{frame.tag, frame.numbers, frame.names, {}};
    for (const AccessFieldView& value : frame.row)
        copy.row.push_back(value ? std::optional<std::string>(std::string(*value)) : std::nullopt);
    return copy;
}

struct Decoded
{
    std::vector<OwnedFrame> frames;
    bool malformed = false;
};

// Feeds `bytes` in pieces of `piece` bytes (all at once for 0), taking every
// whole frame after each piece.
Decoded decode(QByteArrayView bytes, qsizetype piece)
{
    FrameDecoder decoder;
    Decoded decoded;
    qsizetype at = 0;
    do {
        const qsizetype length = piece == 0 ? bytes.size() : std::min(piece, bytes.size() - at);
        decoder.append(bytes.sliced(at, length).toByteArray());
        at += length;
        while (const std::optional<FrameDecoder::Frame> frame = decoder.next())
            decoded.frames.push_back(owned(*frame));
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
