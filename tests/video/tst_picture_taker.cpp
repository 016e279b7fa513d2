// Pictures of many movies taken off the receiver's thread: each result
// handed over in order, no more than the window waiting unacknowledged, and
// a cancel that stops the reader under way at once.
#include "tests/support/TestVideos.h"
#include "video/PictureTaker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;

class PictureTakerTest : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot; initTestCase fills it with a.mp4, b.mp4 and noise.avi.
    QTemporaryDir m_dir;

    // The name fills two of the fields and m_dir.filePath(name) supplies the local path; every
    // other field stays zero or empty.
    PictureTarget target(const QString& name) const
    {
        return PictureTarget{0, name, {}, name, m_dir.filePath(name), {}};
    }

private slots:
    void initTestCase()
    {
        // Registering the type lets QSignalSpy store the TakenPicture argument of Taken in a
        // QVariant.
        qRegisterMetaType<TakenPicture>();
        if (test::FfmpegProgram().isEmpty())
            QSKIP("Debian's ffmpeg program is not installed (scripts/install-deps.sh installs it)");
        // a.mp4 is made once and copied to b.mp4; noise.avi is 4096 bytes of 'n' and is not a
        // video.
        const QString error = test::MakeTestVideo(m_dir.filePath(QStringLiteral("a.mp4")), test::TestVideoKinds().front(), 3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("a.mp4")), m_dir.filePath(QStringLiteral("b.mp4"))));
        QFile noise(m_dir.filePath(QStringLiteral("noise.avi")));
        QVERIFY(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(4096, 'n'));
    }

    void takesEachInOrderWithinItsWindow()
    {
        std::vector<PictureTarget> targets = {target(QStringLiteral("a.mp4")), target(QStringLiteral("noise.avi")),
                                              target(QStringLiteral("b.mp4"))};
        PictureTarget unreachable = target(QStringLiteral("c.mp4"));
        // Clearing the local path and setting a problem text stands for a movie whose share is not
        // mounted here, and the test expects ENOENT for it.
        unreachable.movieLocal.clear();
        unreachable.problem = QStringLiteral("共享 \\\\srv\\mov 在本机没有挂载");
        targets.push_back(unreachable);
        // With the last argument set to 1, the loop below expects exactly one result waiting
        // unacknowledged at a time.
        PictureTaker taker(targets, {}, 1);
        QSignalSpy taken(&taker, &PictureTaker::Taken);
        QSignalSpy finished(&taker, &PictureTaker::Finished);
        taker.Start();
        for (int i = 0; i < 4; ++i) {
            // taken.wait() waits only for a new signal, so the count is checked first in case the
            // result has already arrived.
            QVERIFY(taken.count() > i || taken.wait(20000));
            // Nothing more comes before this one is acknowledged.
            QTest::qWait(300);
            QCOMPARE(taken.count(), i + 1);
            taker.Acknowledge();
        }
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        const auto result = [&](int i) { return taken.at(i).at(0).value<TakenPicture>(); };
        QCOMPARE(result(0).index, 0);
        QVERIFY(result(0).jpeg.startsWith("\xff\xd8"));
        QCOMPARE(result(0).size, QSize(320, 240));
        QCOMPARE(result(0).info->videoCodec, QStringLiteral("h264"));
        // The noise file fails as NotAVideo with no JPEG, the copied b.mp4 succeeds, and the
        // unmounted target reports ENOENT.
        QCOMPARE(result(1).failure->number, int(NotAVideo));
        QVERIFY(result(1).jpeg.isEmpty());
        QVERIFY(!result(2).failure);
        QCOMPARE(result(3).failure->number, ENOENT);
    }

    void cancelStopsTheReaderUnderWay()
    {
        QFile script(m_dir.filePath(QStringLiteral("sleeping.mkv")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("sleep");
        script.close();
        VideoReadOptions options;
        // The scripted reader built next to the test binary reads the word "sleep" from the movie
        // file and then pauses for good.
        options.program = QCoreApplication::applicationDirPath() + QStringLiteral("/scripted_video_reader");
        // With a 60 s silence limit, only the cancel can end the read within the 2 s bound checked
        // below.
        options.silenceLimit = std::chrono::seconds(60);
        auto taker = std::make_unique<PictureTaker>(std::vector<PictureTarget>{target(QStringLiteral("sleeping.mkv"))}, options);
        taker->Start();
        QTest::qWait(300);
        QElapsedTimer timer;
        timer.start();
        // Destroying the taker must cancel it and stop the running reader; the timer measures how
        // long the destructor takes.
        taker.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(PictureTakerTest)
#include "tst_picture_taker.moc"
