#pragma once

// Small real movie files made with Debian's ffmpeg program at test time, of
// the codecs and containers old collections hold. RMVB cannot be made:
// ffmpeg has RealVideo decoders but no RealMedia muxer for them.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

namespace selvaro::test {

struct TestVideo
{
    const char* name;  // file name, its extension the container
    const char* codec; // ffmpeg's video encoder
    QStringList extra; // further output options
};

// One of each kind. Keyframes every second, so candidates across the film
// land on different frames; 8 seconds of the test pattern with a moving
// picture, and a tone.
inline std::vector<TestVideo> TestVideoKinds()
{
    return {
        {"h264.mp4", "libx264", {QStringLiteral("-c:a"), QStringLiteral("aac")}},
        {"mpeg4.avi", "mpeg4", {QStringLiteral("-c:a"), QStringLiteral("mp3")}},
        {"mpeg2.mpg", "mpeg2video", {QStringLiteral("-c:a"), QStringLiteral("mp2")}},
        {"mpeg2.ts", "mpeg2video", {QStringLiteral("-c:a"), QStringLiteral("mp2")}},
        {"vp8.webm", "libvpx", {QStringLiteral("-b:v"), QStringLiteral("400k"), QStringLiteral("-deadline"), QStringLiteral("realtime"), QStringLiteral("-cpu-used"), QStringLiteral("8"), QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
        {"vp9.mkv", "libvpx-vp9", {QStringLiteral("-b:v"), QStringLiteral("300k"), QStringLiteral("-deadline"), QStringLiteral("realtime"), QStringLiteral("-cpu-used"), QStringLiteral("8"), QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
    };
}

inline QString FfmpegProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// Runs ffmpeg with `arguments`; the error text, empty when it worked.
inline QString RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(FfmpegProgram(), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                              QStringLiteral("-nostdin")}
                                      + arguments);
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAll());
    return {};
}

// The picture every test video shows: a test pattern, `seconds` long; with
// `blackSeconds`, black comes first (a film's dark opening).
inline QString MakeTestVideo(const QString& path, const TestVideo& kind, int seconds = 8, int blackSeconds = 0,
                             const QString& size = QStringLiteral("320x240"))
{
    QStringList arguments;
    QString video = QStringLiteral("testsrc2=s=%1:r=25:d=%2").arg(size).arg(seconds - blackSeconds);
    if (blackSeconds > 0) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("color=black:s=%1:r=25:d=%2").arg(size).arg(blackSeconds);
    }
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << video;
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
              << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    if (blackSeconds > 0)
        arguments << QStringLiteral("-filter_complex") << QStringLiteral("[0:v][1:v]concat=n=2:v=1[v]")
                  << QStringLiteral("-map") << QStringLiteral("[v]") << QStringLiteral("-map") << QStringLiteral("2:a");
    arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v")
              << QString::fromLatin1(kind.codec) << QStringLiteral("-g") << QStringLiteral("25") << kind.extra
              << path;
    return RunFfmpeg(arguments);
}

} // namespace selvaro::test
