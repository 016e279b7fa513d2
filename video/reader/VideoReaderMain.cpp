// selvaro-video-reader: reads one movie file with FFmpeg's libraries and
// writes to its parent, as frames (see VideoFrames.h), what the file holds
// and one frame chosen to show the film. It runs as a child process under
// the parent's limits (memory, processor time, wall time), so that a file
// made to crash or stall a decoder takes only this process down.
//
//   selvaro-video-reader [--size N] [--info-only] -- FILE
#include "video/FrameScore.h"
#include "video/VideoFrames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace selvaro;
namespace vf = selvaro::videoframes;

// Where the candidates lie, as parts of the running time: past the opening
// titles, before the end credits.
constexpr double CandidatePlaces[] = {0.2, 0.35, 0.5, 0.65, 0.8};
// Packets read after a seek before a candidate is given up: a stream with no
// keyframe near the point must not make the reader walk the whole file.
constexpr int PacketsPerCandidate = 400;
// How far before the stated end the cut-short check starts reading, and
// how much short of the stated end the data may stop (timestamps of the last
// packets and the stated duration never agree exactly).
constexpr std::int64_t EndWindow = 4 * AV_TIME_BASE;
constexpr std::int64_t EndSlack = 2 * AV_TIME_BASE;
constexpr int EndPackets = 4000;

void writeNumber(std::uint32_t n)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::fwrite(bytes, 1, 4, stdout);
}

void writeText(std::string_view text)
{
    writeNumber(static_cast<std::uint32_t>(text.size()));
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeTag(char tag)
{
    std::fputc(tag, stdout);
}

[[noreturn]] void fail(vf::ErrorKind kind, std::string_view detail = {}, int code = 0)
{
    writeTag(vf::Error);
    writeNumber(static_cast<std::uint32_t>(kind));
    writeNumber(static_cast<std::uint32_t>(code));
    writeText(detail);
    std::fflush(stdout);
    std::exit(1);
}

std::string ffmpegMessage(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// FFmpeg reads the file through this descriptor only: the path is never
// handed to it, so no name ("concat:", "http://", "subfile,,") can make it
// open anything else.
int readPacket(void* opaque, std::uint8_t* buffer, int size)
{
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t got = ::read(fd, buffer, std::size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        return int(got);
    }
}

std::int64_t seekFile(void* opaque, std::int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? std::int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : std::int64_t(at);
}

int openRegularFile(const char* path)
{
    // O_NONBLOCK: a FIFO named like a movie must not hold the reader up at
    // the open; anything but a regular file is refused once open.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        fail(vf::ErrorKind::CannotOpen, std::strerror(error), error);
    }
    if (!S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        fail(vf::ErrorKind::CannotOpen, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file", error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

struct FormatCloser
{
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct IoCloser
{
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecCloser
{
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFree
{
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// The film's stream: the first video stream that is not a cover picture.
AVStream* videoStream(AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

void refuseTooLarge(AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO
            && (std::uint32_t(parameters->width) > vf::MaxVideoSide || std::uint32_t(parameters->height) > vf::MaxVideoSide))
            fail(vf::ErrorKind::TooLarge, std::to_string(parameters->width) + "x" + std::to_string(parameters->height));
    }
}

const char* audioCodec(AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
            return avcodec_get_name(parameters->codec_id);
    }
    return "";
}

// The running time in AV_TIME_BASE units, or AV_NOPTS_VALUE.
std::int64_t duration(AVFormatContext* format, const AVStream* video)
{
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return format->duration;
    if (video != nullptr && video->duration != AV_NOPTS_VALUE && video->duration > 0)
        return av_rescale_q(video->duration, video->time_base, AV_TIME_BASE_Q);
    return AV_NOPTS_VALUE;
}

std::int64_t startTime(AVFormatContext* format)
{
    return format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
}

// Whether the data stops well before the end the container states: the
// packets found near that end (none at all, when the file was cut off long
// before it) end too early.
bool cutShort(AVFormatContext* format, std::int64_t length)
{
    const std::int64_t start = startTime(format);
    const std::int64_t target = start + std::max<std::int64_t>(0, length - EndWindow);
    if (av_seek_frame(format, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::int64_t reached = AV_NOPTS_VALUE;
    for (int i = 0; i < EndPackets; ++i) {
        const int read = av_read_frame(format, packet.get());
        if (read < 0)
            break;
        const AVStream* stream = format->streams[packet->stream_index];
        std::int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (at != AV_NOPTS_VALUE) {
            at += std::max<std::int64_t>(0, packet->duration);
            reached = std::max(reached == AV_NOPTS_VALUE ? INT64_MIN : reached,
                               av_rescale_q(at, stream->time_base, AV_TIME_BASE_Q));
        }
        av_packet_unref(packet.get());
    }
    if (reached == AV_NOPTS_VALUE)
        return true;
    // Short films are held to a closer end: two seconds are half of some.
    const std::int64_t slack = std::min(EndSlack, std::max(length / 10, std::int64_t(AV_TIME_BASE / 2)));
    return reached - start < length - slack;
}

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    FrameScore score;
};

// The picture's size: the frame as it is shown (its sample aspect applied),
// its longer side `size` pixels at most; never enlarged.
void pictureSize(const AVFrame* frame, AVRational sampleAspect, int size, int& width, int& height)
{
    double shownWidth = frame->width;
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        shownWidth = frame->width * av_q2d(sampleAspect);
    const double shownHeight = frame->height;
    const double scale = std::min(1.0, size / std::max(shownWidth, shownHeight));
    width = std::clamp(int(shownWidth * scale + 0.5), 1, size);
    height = std::clamp(int(shownHeight * scale + 0.5), 1, size);
}

class FrameTaker
{
public:
    FrameTaker(AVFormatContext* format, AVStream* stream, int size) : m_format(format), m_stream(stream), m_size(size)
    {
    }

    void open()
    {
        const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
        if (codec == nullptr)
            fail(vf::ErrorKind::NoDecoder, avcodec_get_name(m_stream->codecpar->codec_id));
        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), m_stream->codecpar) < 0)
            fail(vf::ErrorKind::Undecodable, "codec context");
        // Keyframes only, one thread: a picture needs no more, and processor
        // time stays low.
        m_codec->thread_count = 1;
        m_codec->skip_frame = AVDISCARD_NONKEY;
        m_codec->max_pixels = std::int64_t(vf::MaxVideoSide) * vf::MaxVideoSide;
        if (const int opened = avcodec_open2(m_codec.get(), codec, nullptr); opened < 0)
            fail(vf::ErrorKind::NoDecoder, ffmpegMessage(opened));
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
    }

    // Seeks to `at` (AV_TIME_BASE units; AV_NOPTS_VALUE: read on from here)
    // and takes the first keyframe found; false when none came.
    bool takeAt(std::int64_t at, Picture& into)
    {
        if (at != AV_NOPTS_VALUE) {
            const std::int64_t ts = av_rescale_q(at, AV_TIME_BASE_Q, m_stream->time_base);
            if (av_seek_frame(m_format, m_stream->index, ts, AVSEEK_FLAG_BACKWARD) < 0
                && av_seek_frame(m_format, -1, at, AVSEEK_FLAG_BACKWARD) < 0)
                return false;
            avcodec_flush_buffers(m_codec.get());
        }
        for (int i = 0; i < PacketsPerCandidate; ++i) {
            const int read = av_read_frame(m_format, m_packet.get());
            if (read < 0) {
                m_lastError = read;
                // What the decoder holds back comes out when it is drained.
                avcodec_send_packet(m_codec.get(), nullptr);
                return receive(into);
            }
            const bool ours = m_packet->stream_index == m_stream->index;
            const int sent = ours ? avcodec_send_packet(m_codec.get(), m_packet.get()) : 0;
            av_packet_unref(m_packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                m_lastError = sent;
                continue;
            }
            if (ours && receive(into))
                return true;
        }
        return false;
    }

    int lastError() const { return m_lastError; }

private:
    bool receive(Picture& into)
    {
        const int got = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (got < 0) {
            if (got != AVERROR(EAGAIN))
                m_lastError = got;
            return false;
        }
        const bool scaled = scale(into);
        const std::int64_t at = m_frame->best_effort_timestamp;
        av_frame_unref(m_frame.get());
        // The same keyframe found from two candidates counts once.
        if (!scaled || (at != AV_NOPTS_VALUE && !m_seen.insert(at).second))
            return false;
        return true;
    }

    bool scale(Picture& into)
    {
        const AVFrame* frame = m_frame.get();
        if (frame->width <= 0 || frame->height <= 0 || std::uint32_t(frame->width) > vf::MaxVideoSide
            || std::uint32_t(frame->height) > vf::MaxVideoSide)
            return false;
        const AVRational aspect = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio
                                                                     : m_stream->sample_aspect_ratio;
        pictureSize(frame, aspect, m_size, into.width, into.height);
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                            AVPixelFormat(frame->format), into.width, into.height, AV_PIX_FMT_RGB24,
                                            SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_scaler)
            return false;
        const std::size_t stride = std::size_t(into.width) * 3;
        into.rgb.assign(stride * std::size_t(into.height), 0);
        std::uint8_t* planes[4] = {into.rgb.data(), nullptr, nullptr, nullptr};
        int strides[4] = {int(stride), 0, 0, 0};
        if (sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
            return false;
        into.score = ScoreRgbFrame(into.rgb.data(), into.width, into.height, stride);
        return true;
    }

    AVFormatContext* m_format;
    AVStream* m_stream;
    int m_size;
    std::unique_ptr<AVCodecContext, CodecCloser> m_codec;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    std::unique_ptr<AVFrame, FrameFree> m_frame;
    std::unique_ptr<SwsContext, ScalerFree> m_scaler;
    std::set<std::int64_t> m_seen;
    int m_lastError = 0;
};

void writeStep(std::uint32_t index)
{
    writeTag(vf::Step);
    writeNumber(index);
    std::fflush(stdout);
}

void writePicture(const Picture& picture)
{
    writeTag(vf::Picture);
    writeNumber(std::uint32_t(picture.width));
    writeNumber(std::uint32_t(picture.height));
    writeNumber(picture.score.showsSomething() ? 0 : vf::Dull);
    writeNumber(std::uint32_t(picture.rgb.size()));
    std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    int size = 400;
    bool infoOnly = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--info-only")
            infoOnly = true;
        else if (arg == "--size" && i + 1 < argc) {
            size = std::atoi(argv[++i]);
            if (size < 16 || std::uint32_t(size) > vf::MaxPictureSide)
                fail(vf::ErrorKind::Usage, "--size");
        } else if (arg == "--" && i + 1 == argc - 1)
            path = argv[++i];
        else
            fail(vf::ErrorKind::Usage, arg);
    }
    if (path == nullptr)
        fail(vf::ErrorKind::Usage, "FILE");

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    av_log_set_level(AV_LOG_QUIET);

    int fd = openRegularFile(path);
    constexpr int IoBufferSize = 1 << 16;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
    std::unique_ptr<AVIOContext, IoCloser> io(
        avio_alloc_context(ioBuffer, IoBufferSize, 0, &fd, &readPacket, nullptr, &seekFile));
    AVFormatContext* opening = avformat_alloc_context();
    if (!io || opening == nullptr)
        fail(vf::ErrorKind::Undecodable, "out of memory", ENOMEM);
    opening->pb = io.get();
    opening->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The stream analysis reads a few seconds, not the whole file.
    opening->max_analyze_duration = 5 * AV_TIME_BASE;
    if (const int opened = avformat_open_input(&opening, nullptr, nullptr, nullptr); opened < 0)
        fail(vf::ErrorKind::NotVideo, ffmpegMessage(opened)); // FFmpeg freed `opening`
    std::unique_ptr<AVFormatContext, FormatCloser> format(opening);
    // A header claiming a picture too large to decode is refused before the
    // stream analysis would allocate for it.
    refuseTooLarge(format.get());
    if (const int found = avformat_find_stream_info(format.get(), nullptr); found < 0)
        fail(vf::ErrorKind::NotVideo, ffmpegMessage(found));

    AVStream* video = videoStream(format.get());
    const std::int64_t length = duration(format.get(), video);
    std::uint32_t flags = 0;
    if (video == nullptr)
        flags |= vf::NoVideoFlag;
    if (length == AV_NOPTS_VALUE)
        flags |= vf::NoDurationFlag;
    else if (cutShort(format.get(), length))
        flags |= vf::CutShortFlag;
    writeTag(vf::Info);
    writeText(format->iformat->name);
    writeText(video != nullptr ? avcodec_get_name(video->codecpar->codec_id) : "");
    writeText(audioCodec(format.get()));
    writeNumber(length == AV_NOPTS_VALUE ? vf::UnknownDuration
                                         : std::uint32_t(std::min<std::int64_t>(length / 1000, vf::UnknownDuration - 1)));
    writeNumber(video != nullptr ? std::uint32_t(std::max(0, video->codecpar->width)) : 0);
    writeNumber(video != nullptr ? std::uint32_t(std::max(0, video->codecpar->height)) : 0);
    writeNumber(flags);
    std::fflush(stdout);

    if (!infoOnly) {
        if (video == nullptr)
            fail(vf::ErrorKind::NoVideo);
        refuseTooLarge(format.get());
        FrameTaker taker(format.get(), video, size);
        taker.open();
        Picture best;
        bool found = false;
        std::uint32_t step = 0;
        const auto consider = [&](Picture&& candidate) {
            if (!found || candidate.score.betterThan(best.score))
                best = std::move(candidate);
            found = true;
        };
        if (length != AV_NOPTS_VALUE) {
            for (const double place : CandidatePlaces) {
                Picture candidate;
                if (taker.takeAt(startTime(format.get()) + std::int64_t(length * place), candidate))
                    consider(std::move(candidate));
                writeStep(step++);
            }
        } else {
            // No running time to place candidates in: the first keyframes.
            av_seek_frame(format.get(), -1, startTime(format.get()), AVSEEK_FLAG_BACKWARD);
            for (int i = 0; i < int(std::size(CandidatePlaces)); ++i) {
                Picture candidate;
                if (!taker.takeAt(AV_NOPTS_VALUE, candidate))
                    break;
                consider(std::move(candidate));
                writeStep(step++);
            }
        }
        if (!found) {
            // A film shorter than the keyframe spacing, or keyframes only at
            // the start: the first frame there is.
            Picture candidate;
            if (taker.takeAt(startTime(format.get()), candidate))
                consider(std::move(candidate));
        }
        if (!found)
            fail(vf::ErrorKind::Undecodable, taker.lastError() != 0 ? ffmpegMessage(taker.lastError()) : "no frame");
        writePicture(best);
    }
    writeTag(vf::End);
    if (std::fflush(stdout) != 0)
        return 1;
    return 0;
}
