// Processor time of making a movie's picture (the reader started, its answer
// checked, the JPEG encoded) against Debian's ffmpegthumbnailer -s 400 on the
// same files in the same run. Both are child processes: their time is read
// from getrusage(RUSAGE_CHILDREN), ours from RUSAGE_SELF as well. Goal: at
// most 1.2 times ffmpegthumbnailer's time for each codec.
//
//   video_bench [ROUNDS]
#include "tests/support/TestVideos.h"
#include "video/PictureFile.h"
#include "video/VideoReader.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

using namespace selvaro;

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Processor time, user and system, of this process and its waited-for children.
double processorTime()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

bool ours(const QString& file)
{
    const Result<VideoReading> reading = TakeMoviePicture(file);
    return reading && JpegBytes(reading.value().picture).ok();
}

bool thumbnailer(const QString& program, const QString& file, const QString& out)
{
    QProcess process;
    process.start(program, {QStringLiteral("-s"), QStringLiteral("400"), QStringLiteral("-i"), file, QStringLiteral("-o"), out});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString baseline = QStandardPaths::findExecutable(QStringLiteral("ffmpegthumbnailer"));
    if (baseline.isEmpty() || test::FfmpegProgram().isEmpty()) {
        std::fprintf(stderr, "needs ffmpeg and ffmpegthumbnailer (scripts/install-deps.sh)\n");
        return 1;
    }
    QTemporaryDir dir;
    std::printf("%-10s %12s %12s %7s\n", "file", "ours ms", "baseline ms", "ratio");
    double worst = 0;
    for (const test::TestVideo& kind : test::TestVideoKinds()) {
        const QString file = dir.filePath(QString::fromLatin1(kind.name));
        // Half a minute of 720p, a film's frame size, keyframes every second.
        test::TestVideo longer = kind;
        const QString error = test::MakeTestVideo(file, longer, 30, 0, QStringLiteral("1280x720"));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        double oursTime = 0, baseTime = 0;
        for (int round = 0; round < rounds; ++round) {
            // Alternated, so that neither gains from caches the other warmed.
            double start = processorTime();
            if (!ours(file)) {
                std::fprintf(stderr, "no picture from %s\n", kind.name);
                return 1;
            }
            oursTime += processorTime() - start;
            start = processorTime();
            if (!thumbnailer(baseline, file, dir.filePath(QStringLiteral("thumb.jpg")))) {
                std::fprintf(stderr, "ffmpegthumbnailer failed on %s\n", kind.name);
                return 1;
            }
            baseTime += processorTime() - start;
        }
        const double ratio = oursTime / baseTime;
        worst = std::max(worst, ratio);
        std::printf("%-10s %12.1f %12.1f %7.2f\n", kind.name, 1000 * oursTime / rounds, 1000 * baseTime / rounds, ratio);
    }
    std::printf("worst ratio %.2f (goal <= 1.20)\n", worst);
    return 0;
}
