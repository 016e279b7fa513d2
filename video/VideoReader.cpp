/*
 * Runs the separate video reader program on one movie file under resource limits and turns its
 * frames into a VideoReading. ReadVideo starts the process, feeds its standard output to a
 * VideoAnswerDecoder and polls every 100 ms. It stops the child on an Error frame, on
 * cancellation, or when the child has been silent or running too long. An answer counts only if it
 * is whole, ended with End, carried Info and, unless infoOnly, a picture, and the process exited
 * with code 0. TakeMoviePicture wraps ReadVideo to also refuse a dull picture.
 */
#include "video/VideoReader.h"

#include "video/VideoAnswerDecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

namespace selvaro {

namespace {

namespace vf = videoframes;

constexpr char ReaderName[] = "selvaro-video-reader";
constexpr int PollMilliseconds = 100;

// The sanitizers reserve terabytes of address space up front: under them an
// address-space limit would stop every reader at its start.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool LimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool LimitAddressSpace = false;
#else
// Otherwise the child's address space is capped at options.memoryBytes.
constexpr bool LimitAddressSpace = true;
#endif
#else
constexpr bool LimitAddressSpace = true;
#endif

Failure readerFailure(const QString& path, const VideoAnswerDecoder::Frame& frame)
{
    // next gives every Error frame two numbers and one text, so these at() calls stay in range.
    const auto kind = vf::ErrorKind(frame.numbers.at(0));
    const int code = int(frame.numbers.at(1));
    const QString detail = frame.texts.at(0);
    switch (kind) {
    case vf::ErrorKind::CannotOpen:
        return Failure{code, QStringLiteral("无法打开影片文件 “%1”（%2）").arg(path, detail), FailureNumber::Errno};
    case vf::ErrorKind::NotVideo:
        return Failure{NotAVideo, QStringLiteral("“%1” 不是能识别的视频文件（%2）").arg(path, detail)};
    case vf::ErrorKind::NoVideo:
        return Failure{NoVideoStream, QStringLiteral("“%1” 中没有视频流，无法截图").arg(path)};
    case vf::ErrorKind::TooLarge:
        return Failure{VideoTooLarge, QStringLiteral("“%1” 的画面尺寸 %2 过大（最多 %3×%3），不予解码")
                                          .arg(path, detail)
                                          .arg(vf::MaxVideoSide)};
    case vf::ErrorKind::NoDecoder:
        return Failure{NoVideoDecoder, QStringLiteral("无法解码 “%1” 的视频（%2）").arg(path, detail)};
    case vf::ErrorKind::Undecodable:
        return Failure{VideoUndecodable, QStringLiteral("“%1” 中解不出任何画面（%2），文件可能已损坏").arg(path, detail)};
    // Usage, and any kind number not listed, gives the generic argument failure below.
    case vf::ErrorKind::Usage:
        break;
    }
    return Failure{EINVAL, QStringLiteral("视频读取程序的参数有误（%1）").arg(detail)};
}

QImage imageOf(const VideoAnswerDecoder::Frame& frame)
{
    const int width = int(frame.numbers.at(0));
    const int height = int(frame.numbers.at(1));
    // QImage pads each scanline to a multiple of 4 bytes, so the tight RGB888 rows are copied one
    // by one: at width 5 a row is 15 bytes but a scanline is 16.
    QImage image(width, height, QImage::Format_RGB888);
    // A null image, from a failed allocation, is returned as is and rejected later by ReadVideo as
    // a missing picture.
    if (image.isNull())
        return image;
    const qsizetype row = qsizetype(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), frame.pixels.constData() + y * row, std::size_t(row));
    return image;
}

MediaInfo infoOf(const VideoAnswerDecoder::Frame& frame)
{
    MediaInfo info;
    info.container = frame.texts.at(0);
    info.videoCodec = frame.texts.at(1);
    info.audioCodec = frame.texts.at(2);
    if (frame.numbers.at(0) != vf::UnknownDuration)
        info.durationMs = qint64(frame.numbers.at(0));
    // Capped at 2^30 so the unsigned value always fits a positive int.
    info.width = int(std::min<std::uint32_t>(frame.numbers.at(1), 1u << 30));
    info.height = int(std::min<std::uint32_t>(frame.numbers.at(2), 1u << 30));
    const std::uint32_t flags = frame.numbers.at(3);
    info.noVideo = (flags & vf::NoVideoFlag) != 0;
    info.cutShort = (flags & vf::CutShortFlag) != 0;
    // The flag wins over any duration number sent with it.
    if ((flags & vf::NoDurationFlag) != 0)
        info.durationMs.reset();
    return info;
}

} // namespace

QString VideoReaderProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
    // Looked for next to the application, then in ../libexec/selvaro beside it, then in the
    // build-time libexec folder if one was set; the first executable file wins.
    QStringList candidates = {folder + QLatin1Char('/') + QLatin1String(ReaderName),
                              folder + QStringLiteral("/../libexec/selvaro/") + QLatin1String(ReaderName)};
#ifdef SELVARO_LIBEXEC_DIR
    candidates.append(QStringLiteral(SELVARO_LIBEXEC_DIR "/") + QLatin1String(ReaderName));
#endif
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

Result<VideoReading> ReadVideo(const QString& localPath, const VideoReadOptions& options)
{
    const QString program = options.program.isEmpty() ? VideoReaderProgram() : options.program;
    if (program.isEmpty())
        return Failure{NoVideoReader, QStringLiteral("找不到视频读取程序 %1（应在 %2 旁边）")
                                          .arg(QLatin1String(ReaderName), QCoreApplication::applicationDirPath())};
    QStringList arguments = {QStringLiteral("--size"), QString::number(options.pictureSide)};
    if (options.infoOnly)
        arguments.append(QStringLiteral("--info-only"));
    // "--" keeps a path beginning with '-' from being taken as an option.
    arguments << QStringLiteral("--") << localPath;

    QProcess reader;
    reader.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t seconds = rlim_t(std::max(1, options.processorSeconds));
    // At least 64 MiB, whatever memoryBytes asks for.
    const rlim_t memory = rlim_t(std::max<qint64>(64 << 20, options.memoryBytes));
    // Runs in the child between fork and exec: system calls only.
    reader.setChildProcessModifier([seconds, memory] {
        // The soft limit sends SIGXCPU after `seconds` of processor time, and the hard limit kills
        // the child one second later.
        const rlimit cpu{seconds, seconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (LimitAddressSpace) {
            const rlimit space{memory, memory};
            ::setrlimit(RLIMIT_AS, &space);
        }
        // No core dump is written for a crashed reader.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    reader.start(program, arguments, QIODevice::ReadOnly);
    if (!reader.waitForStarted(-1))
        return Failure{NoVideoReader, QStringLiteral("无法启动视频读取程序 %1（%2）").arg(program, reader.errorString())};

    const auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished(-1);
    };
    VideoAnswerDecoder decoder;
    VideoReading reading;
    bool ended = false;
    bool informed = false;
    QElapsedTimer total;
    QElapsedTimer quiet;
    total.start();
    quiet.start();
    for (;;) {
        // Every complete frame already buffered is handled before any new read.
        while (std::optional<VideoAnswerDecoder::Frame> frame = decoder.next()) {
            switch (frame->tag) {
            case vf::Info:
                reading.info = infoOf(*frame);
                informed = true;
                break;
            case vf::Picture:
                reading.picture = imageOf(*frame);
                reading.dull = (frame->numbers.at(2) & vf::Dull) != 0;
                break;
            case vf::Error:
                stop();
                return readerFailure(localPath, *frame);
            case vf::End:
                ended = true;
                break;
            default:
                break;
            }
        }
        if (decoder.malformed())
            break;
        // Stops only once the process has ended and nothing is left to read, so its last output is
        // still decoded.
        if (reader.state() == QProcess::NotRunning && reader.bytesAvailable() == 0)
            break;
        if (reader.bytesAvailable() == 0)
            reader.waitForReadyRead(PollMilliseconds);
        const QByteArray got = reader.readAllStandardOutput();
        if (!got.isEmpty()) {
            quiet.restart();
            decoder.append(got);
        }
        // Cancellation returns the partial reading marked cancelled, not a failure.
        if (options.cancel != nullptr && options.cancel->load()) {
            stop();
            reading.cancelled = true;
            return reading;
        }
        // Step frames restart the quiet timer like any other output, so a long decode that keeps
        // reporting is not taken for a hang.
        if (reader.state() != QProcess::NotRunning
            && (quiet.elapsed() > options.silenceLimit.count() || total.elapsed() > options.timeLimit.count())) {
            stop();
            // When both limits are exceeded, the silence is the one reported.
            const bool silent = quiet.elapsed() > options.silenceLimit.count();
            const auto limit = silent ? options.silenceLimit : options.timeLimit;
            return Failure{VideoNoAnswer,
                           QStringLiteral("读取 “%1” 时 %2 秒内%3，已放弃（共享可能已停止响应，或文件让解码器停住了）")
                               .arg(localPath)
                               .arg(double(limit.count()) / 1000.0)
                               .arg(silent ? QStringLiteral("没有回应") : QStringLiteral("没有读完"))};
        }
    }
    if (reader.state() != QProcess::NotRunning)
        stop();
    reader.waitForFinished(-1);
    // Any of these means the answer cannot be used: bytes left as half a frame, no End or Info
    // frame, a crash or nonzero exit, or no picture when one was asked for.
    if (decoder.malformed() || decoder.pending() || !ended || !informed
        || reader.exitStatus() == QProcess::CrashExit || reader.exitCode() != 0
        || (!options.infoOnly && reading.picture.isNull()))
        return Failure{VideoReaderStopped,
                       QStringLiteral("读取 “%1” 时视频读取程序中途停止（超出内存或处理器时间的限制，或文件已损坏）")
                           .arg(localPath)};
    return reading;
}

Result<VideoReading> TakeMoviePicture(const QString& localPath, const VideoReadOptions& options)
{
    // infoOnly is forced off, since only a picture can be judged dull.
    VideoReadOptions picture = options;
    picture.infoOnly = false;
    Result<VideoReading> reading = ReadVideo(localPath, picture);
    // A cancelled reading is passed on unchanged, even when marked dull.
    if (reading && !reading.value().cancelled && reading.value().dull)
        return Failure{NothingShown, QStringLiteral("“%1” 中看过的画面都是黑屏、淡入淡出或纯色，没有截图").arg(localPath)};
    return reading;
}

} // namespace selvaro
