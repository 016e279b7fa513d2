// The video reader on real movie files made by ffmpeg for each test run:
// what each kind holds, the frame chosen, and hostile files (a header
// claiming 30000 x 30000, a truncated file, a FIFO, random bytes) that end in
// a clear error; and the limits the reader runs under, against a scripted
// stand-in that stalls, spins, floods or eats memory.
#include "tests/support/TestVideos.h"
#include "video/VideoReader.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace selvaro;
using namespace std::chrono_literals;

namespace {

// Averages qGray over every pixel, giving a value from 0 for pure black to 255 for white.
double meanLuma(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class VideoReaderTest : public QObject
{
    Q_OBJECT

private:
    // Holds the generated videos and the script files for the whole run.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The file is named "script-<word>" and contains only the word; the scripted reader takes its
    // last argument as this file and reads the word from it.
    QString scripted(const QString& script)
    {
        const QString file = path(QStringLiteral("script-") + script);
        writeBytes(file, script.toUtf8());
        return file;
    }
    // Points the reader at scripted_video_reader in the test binary's folder instead of the real
    // program.
    static VideoReadOptions scriptedOptions()
    {
        VideoReadOptions options;
        options.program = QCoreApplication::applicationDirPath() + QStringLiteral("/scripted_video_reader");
        return options;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (test::FfmpegProgram().isEmpty())
            QSKIP("Debian's ffmpeg program is not installed (scripts/install-deps.sh installs it)");
        // One file is made per kind, named after kind.name; the names in readsEachKind_data must
        // match these.
        for (const test::TestVideo& kind : test::TestVideoKinds()) {
            const QString error = test::MakeTestVideo(path(QString::fromLatin1(kind.name)), kind);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    void readsEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("codec");
        QTest::newRow("h264 in MP4") << "h264.mp4" << "MP4/MOV" << "h264";
        QTest::newRow("MPEG-4 in AVI") << "mpeg4.avi" << "AVI" << "mpeg4";
        QTest::newRow("MPEG-2 in MPG") << "mpeg2.mpg" << "MPG (MPEG-PS)" << "mpeg2video";
        QTest::newRow("MPEG-2 in TS") << "mpeg2.ts" << "TS (MPEG-TS)" << "mpeg2video";
        QTest::newRow("VP8 in WebM") << "vp8.webm" << "MKV/WebM" << "vp8";
        QTest::newRow("VP9 in MKV") << "vp9.mkv" << "MKV/WebM" << "vp9";
    }

    void readsEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QString, codec);
        const Result<VideoReading> reading = TakeMoviePicture(path(name));
        QVERIFY2(reading, qPrintable(reading ? QString() : reading.failure().description));
        const MediaInfo& info = reading.value().info;
        QCOMPARE(ContainerName(info.container), container);
        QCOMPARE(info.videoCodec, codec);
        QVERIFY(!info.audioCodec.isEmpty());
        QVERIFY(info.durationMs);
        // Containers give slightly different durations, so anything within 700 ms of the generated
        // 8000 ms passes.
        QVERIFY2(qAbs(*info.durationMs - 8000) < 700, qPrintable(QString::number(*info.durationMs)));
        QCOMPARE(info.width, 320);
        QCOMPARE(info.height, 240);
        QVERIFY(!info.cutShort);
        QVERIFY(MediaProblems(info).isEmpty());
        // Smaller than the picture size: never enlarged.
        QCOMPARE(reading.value().picture.size(), QSize(320, 240));
        QVERIFY(!reading.value().dull);
        // MediaInfoText must show the 8000 ms duration as "0:08".
        QVERIFY(MediaInfoText(info).contains(QStringLiteral("0:08")));
    }

    void largeFramesAreScaledKeepingTheirAspect()
    {
        const QString file = path(QStringLiteral("wide.mp4"));
        // The frames are 1280 × 720; with the aspect kept, a height of 225 goes with a width of
        // 400 (720 × 400 / 1280).
        const QString error = test::MakeTestVideo(file, test::TestVideoKinds().front(), 4, 0, QStringLiteral("1280x720"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Result<VideoReading> reading = TakeMoviePicture(file);
        QVERIFY2(reading, qPrintable(reading ? QString() : reading.failure().description));
        QCOMPARE(reading.value().picture.size(), QSize(PictureSide, 225));
    }

    // The opening is black for six of eight seconds: only the last candidate
    // shows the film, and it is the one taken.
    void aBlackOpeningIsPassedOver()
    {
        const QString file = path(QStringLiteral("dark-start.mkv"));
        // An 8-second film of the last kind whose first 6 seconds are black, as the comment above
        // describes.
        const QString error = test::MakeTestVideo(file, test::TestVideoKinds().back(), 8, 6);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Result<VideoReading> reading = TakeMoviePicture(file);
        QVERIFY2(reading, qPrintable(reading ? QString() : reading.failure().description));
        // A mean gray above 40 shows that a frame with the film on it was chosen, not a black one.
        QVERIFY2(meanLuma(reading.value().picture) > 40, qPrintable(QString::number(meanLuma(reading.value().picture))));
    }

    void anAllBlackFilmGivesNoPicture()
    {
        const QString file = path(QStringLiteral("black.mp4"));
        // Five seconds of pure black with a keyframe every 25 frames: every candidate frame is
        // black, so the reading must fail with NothingShown.
        const QString error = test::RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("color=black:s=320x240:d=5"), QStringLiteral("-c:v"),
                                               QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"), file});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Result<VideoReading> reading = TakeMoviePicture(file);
        QVERIFY(!reading);
        QCOMPARE(reading.failure().number, int(NothingShown));
    }

    void infoOnlyDecodesNoFrame()
    {
        VideoReadOptions options;
        options.infoOnly = true;
        // With infoOnly set, the reading succeeds with the stream details but leaves the picture
        // null.
        const Result<VideoReading> reading = ReadVideo(path(QStringLiteral("h264.mp4")), options);
        QVERIFY(reading);
        QVERIFY(reading.value().picture.isNull());
        QCOMPARE(reading.value().info.videoCodec, QStringLiteral("h264"));
    }

    void aFileCutShortIsReported()
    {
        const QByteArray whole = readBytes(path(QStringLiteral("vp9.mkv")));
        QVERIFY(whole.size() > 1000);
        const QString file = path(QStringLiteral("cut.mkv"));
        // Keeps only the first third of vp9.mkv; reading its info still succeeds but sets
        // cutShort.
        QVERIFY(writeBytes(file, whole.left(whole.size() / 3)));
        VideoReadOptions options;
        options.infoOnly = true;
        const Result<VideoReading> reading = ReadVideo(file, options);
        QVERIFY2(reading, qPrintable(reading ? QString() : reading.failure().description));
        QVERIFY(reading.value().info.cutShort);
        QVERIFY(!MediaProblems(reading.value().info).isEmpty());
        // What is there still gives a picture.
        QVERIFY(TakeMoviePicture(file));
    }

    void audioAloneHasNoVideoStream()
    {
        const QString file = path(QStringLiteral("song.mka"));
        const QString error = test::RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("sine=duration=3"), QStringLiteral("-c:a"),
                                               QStringLiteral("libvorbis"), file});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        VideoReadOptions options;
        options.infoOnly = true;
        const Result<VideoReading> info = ReadVideo(file, options);
        QVERIFY(info);
        QVERIFY(info.value().info.noVideo);
        // MediaProblems must include the text 没有视频流 ("no video stream"), while TakeMoviePicture
        // fails with NoVideoStream.
        QVERIFY(MediaProblems(info.value().info).contains(QStringLiteral("没有视频流")));
        const Result<VideoReading> picture = TakeMoviePicture(file);
        QVERIFY(!picture);
        QCOMPARE(picture.failure().number, int(NoVideoStream));
    }

    void hostileFilesEndInAClearError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("random bytes") << "noise.mp4" << int(NotAVideo);
        QTest::newRow("empty") << "empty.avi" << int(NotAVideo);
        QTest::newRow("header claims 30000 x 30000") << "claim.mkv" << int(VideoTooLarge);
        QTest::newRow("MP4 cut before its index") << "cut.mp4" << int(NotAVideo);
        // The FIFO must end in EINVAL, the folder in EISDIR and the missing file in ENOENT, all
        // within the 4 s bound below.
        QTest::newRow("FIFO") << "fifo.mkv" << EINVAL;
        QTest::newRow("folder") << "folder.mkv" << EISDIR;
        QTest::newRow("missing") << "missing.mkv" << ENOENT;
    }

    void hostileFilesEndInAClearError()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        const QString file = path(name);
        if (name == QLatin1String("noise.mp4")) {
            QByteArray noise(200000, '\0');
            // A fixed seed gives the same 200000 random bytes on every run.
            QRandomGenerator generator(35);
            for (char& c : noise)
                c = char(generator.bounded(256));
            QVERIFY(writeBytes(file, noise));
        } else if (name == QLatin1String("empty.avi")) {
            QVERIFY(writeBytes(file, {}));
        } else if (name == QLatin1String("claim.mkv")) {
            // A 256 x 256 film whose track header is made to claim 30000 x 30000.
            const QString square = path(QStringLiteral("square.mkv"));
            const QString error = test::RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                   QStringLiteral("testsrc2=s=256x256:d=3"), QStringLiteral("-c:v"),
                                                   QStringLiteral("mpeg4"), square});
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QByteArray bytes = readBytes(square);
            // Both 4-byte patterns must be present in the generated file; each is replaced by one
            // of the same length, so no other offset in the file moves.
            const QByteArray width("\xb0\x82\x01\x00", 4), height("\xba\x82\x01\x00", 4);
            QVERIFY(bytes.contains(width) && bytes.contains(height));
            bytes.replace(width, QByteArray("\xb0\x82\x75\x30", 4)).replace(height, QByteArray("\xba\x82\x75\x30", 4));
            QVERIFY(writeBytes(file, bytes));
        } else if (name == QLatin1String("cut.mp4")) {
            const QByteArray whole = readBytes(path(QStringLiteral("h264.mp4")));
            // The first half of h264.mp4, which the row name describes as cut before its index.
            QVERIFY(writeBytes(file, whole.left(whole.size() / 2)));
        } else if (name == QLatin1String("fifo.mkv")) {
            // Opening a FIFO for reading blocks until a writer appears, and none ever does, so the
            // 4 s bound shows the reader did not wait on it.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (name == QLatin1String("folder.mkv")) {
            QVERIFY(QDir(m_dir.path()).mkdir(name));
        }
        QElapsedTimer timer;
        timer.start();
        const Result<VideoReading> reading = TakeMoviePicture(file);
        QVERIFY(!reading);
        QCOMPARE(reading.failure().number, number);
        // Each failure description must name the file it concerns.
        QVERIFY(reading.failure().description.contains(file));
        QVERIFY2(timer.elapsed() < 4000, "a hostile file must not hold the reading up");
    }

    void limits_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        // sleep sends nothing, so the 700 ms silence limit ends it; flood sends a Step frame every
        // 10 ms, so silence never trips and only the 2.5 s wall-time limit stops it.
        QTest::newRow("silent: a share that stopped answering") << "sleep" << int(VideoNoAnswer);
        QTest::newRow("spins: processor time") << "spin" << int(VideoReaderStopped);
        QTest::newRow("lively but endless: wall time") << "flood" << int(VideoNoAnswer);
        QTest::newRow("claims a 30000 x 30000 picture") << "huge-picture" << int(VideoReaderStopped);
        QTest::newRow("crashes") << "crash" << int(VideoReaderStopped);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        QTest::newRow("eats memory") << "eat" << int(VideoReaderStopped);
#endif
    }

    void limits()
    {
        QFETCH(QString, script);
        QFETCH(int, number);
        VideoReadOptions options = scriptedOptions();
        // 700 ms silence, 2.5 s wall time, 1 s of processor time and 256 MiB of memory; eat grabs
        // 64 MiB blocks, so only about four fit before malloc fails and the scripted reader
        // aborts.
        options.silenceLimit = 700ms;
        options.timeLimit = 2500ms;
        options.processorSeconds = 1;
        options.memoryBytes = qint64(256) << 20;
        // spin never goes silent, so both wall-clock limits are raised to 20 s; only the 1 s
        // processor limit can end it, with VideoReaderStopped.
        if (script == QLatin1String("spin"))
            options.silenceLimit = options.timeLimit = 20s;
        QElapsedTimer timer;
        timer.start();
        const Result<VideoReading> reading = ReadVideo(scripted(script), options);
        QVERIFY(!reading);
        QCOMPARE(reading.failure().number, number);
        // 8 s leaves room for the slowest row, a 2.5 s wall-time limit plus stopping the process.
        QVERIFY2(timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    }

    void cancelStopsTheReader()
    {
        VideoReadOptions options = scriptedOptions();
        // Cancel is already set before the call, and the reading is expected to succeed with
        // cancelled set rather than fail, within 2 s.
        std::atomic_bool cancel = true;
        options.cancel = &cancel;
        QElapsedTimer timer;
        timer.start();
        const Result<VideoReading> reading = ReadVideo(scripted(QStringLiteral("sleep")), options);
        QVERIFY(reading);
        QVERIFY(reading.value().cancelled);
        QVERIFY(timer.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(VideoReaderTest)
#include "tst_video_reader.moc"
