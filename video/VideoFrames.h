#pragma once

#include <cstdint>

// What the video reader program writes on its standard output, read by
// VideoReader. Every frame is one tag byte and its content; numbers are
// 32-bit little-endian; a text is its length and that many UTF-8 bytes.
// The reader never decides anything the parent must trust: sizes are
// checked again on arrival (VideoAnswerDecoder) before any image is built.
namespace selvaro::videoframes {

inline constexpr char Info = 'I';    // container, video codec, audio codec (texts); duration ms, width, height, flags
inline constexpr char Step = 'S';    // candidate index: the reader is alive and working
inline constexpr char Picture = 'P'; // width, height, flags, byte count, RGB888 rows (width * 3 bytes each, no padding)
inline constexpr char End = 'E';     // nothing: the answer is whole
inline constexpr char Error = 'X';   // kind, errno or 0, detail text; the program then exits 1

// Info flags.
inline constexpr std::uint32_t NoVideoFlag = 1u << 0;         // the container holds no video stream
inline constexpr std::uint32_t NoDurationFlag = 1u << 1;      // neither container nor streams state one
inline constexpr std::uint32_t CutShortFlag = 1u << 2;        // the data ends well before the stated end
inline constexpr std::uint32_t UnknownDuration = 0xFFFFFFFFu;

// Picture flags.
inline constexpr std::uint32_t Dull = 1u << 0; // every candidate was black, faded or near-uniform

// The largest picture the reader sends and the parent accepts.
inline constexpr std::uint32_t MaxPictureSide = 1024;
// The largest video the reader decodes at all: a header claiming more is
// refused before a decoder is opened (8K UHD is 7680 x 4320).
inline constexpr std::uint32_t MaxVideoSide = 8192;

enum class ErrorKind : std::uint32_t {
    Usage = 1,
    CannotOpen = 2, // detail: strerror of errno
    NotVideo = 3,   // FFmpeg found no container it knows; detail: its message
    NoVideo = 4,    // a container without a video stream (an Info frame came before)
    TooLarge = 5,   // the video's stated size exceeds MaxVideoSide
    NoDecoder = 6,  // detail: the codec's name
    Undecodable = 7, // no frame could be decoded; detail: FFmpeg's message
};

} // namespace selvaro::videoframes
