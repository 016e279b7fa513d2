// Video CD tracks on a real share: a .dat file is a movie by its first bytes
// (a RIFF file of form CDXA), never by its name, and a disc's MPEGAV folder
// takes its title from the folder above.
#include "scan/KnownMovies.h"
#include "scan/MovieScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace selvaro;

namespace {

// Builds an 80-byte RIFF file. It is the eight bytes that open with "RIFF", then the four-letter
// form, then a "fmt " chunk tag and 64 zero bytes. Form "CDXA" gives what the scan must take for a
// Video CD track; "WAVE" gives audio that it must pass over.
QByteArray riff(const char* form)
{
    // The length is passed explicitly because the size bytes hold NULs, and the literal would
    // otherwise stop at the first zero.
    QByteArray head("RIFF\x24\x10\x00\x00", 8);
    head.append(form);
    head.append("fmt ");
    head.append(64, '\0');
    return head;
}

} // namespace

class tst_video_cd : public QObject
{
    Q_OBJECT

private:
    // Holds both the share folder and the mount table, and is removed with the test object.
    QTemporaryDir m_dir;

    // The local folder that the mount table maps //nas/movies onto, and where every row writes its
    // file.
    QString share() const { return m_dir.filePath(QStringLiteral("mnt/movies")); }

    // The movie folder is a UNC path while the files are written under share(); the mount table
    // written in initTestCase is what connects the two.
    ScanOptions options() const
    {
        ScanOptions options;
        options.movieFolder = QStringLiteral("\\\\nas\\movies");
        options.pictureFolder = QStringLiteral("\\\\nas\\pictures");
        options.chosenType = QStringLiteral("新片");
        options.today = QStringLiteral("2026-12-14");
        options.mountTable = m_dir.filePath(QStringLiteral("mounts"));
        return options;
    }

private slots:
    // Writes one fstab-style line: the remote //nas/movies, its local mount point share() and type
    // cifs.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile mounts(m_dir.filePath(QStringLiteral("mounts")));
        QVERIFY(mounts.open(QIODevice::WriteOnly));
        mounts.write("//nas/movies " + QFile::encodeName(share()) + " cifs rw 0 0\n");
    }

    // Runs before each test function and each data row, so every scan sees only the one file that
    // row writes.
    void init()
    {
        QDir(share()).removeRecursively();
        QVERIFY(QDir().mkpath(share()));
    }

    void tracks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        // For rows expecting no movie, source is 0 and is never compared.
        QTest::addColumn<QString>("title"); // empty: not a movie
        QTest::addColumn<int>("source");
        const int fromFile = int(TitleSource::FileName);
        const int fromFolder = int(TitleSource::FolderName);
        // The title comes from the folder above MPEGAV with its trailing "VCD" dropped, so "功夫VCD"
        // gives "功夫"; the next row drops " 2002" and matches MPEGAV in lower case.
        QTest::newRow("disc copy") << "功夫VCD/MPEGAV/AVSEQ01.DAT" << riff("CDXA") << "功夫" << fromFolder;
        QTest::newRow("disc copy, lower case") << "英雄 2002/mpegav/avseq02.dat" << riff("CDXA") << "英雄" << fromFolder;
        QTest::newRow("named track") << "投名状.VCD.dat" << riff("CDXA") << "投名状" << fromFile;
        QTest::newRow("track in its folder") << "投名状/AVSEQ01.DAT" << riff("CDXA") << "投名状" << fromFolder;
        QTest::newRow("data file") << "游戏/save.dat" << QByteArray("not a movie at all") << "" << 0;
        QTest::newRow("wave audio") << "英雄.dat" << riff("WAVE") << "" << 0;
        // The MPEGAV folder sits at the share root with no folder above it, and the file holds
        // only the four bytes "RIFF".
        QTest::newRow("shorter than a header") << "MPEGAV/AVSEQ01.DAT" << QByteArray("RIFF") << "" << 0;
        QTest::newRow("empty") << "空的.dat" << QByteArray() << "" << 0;
        QTest::newRow("a movie renamed") << "功夫.dat" << QByteArray("\x1a\x45\xdf\xa3matroska", 13) << "" << 0;
    }

    void tracks()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(int, source);
        const QString local = share() + QLatin1Char('/') + file;
        QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
        QFile out(local);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        // With an empty KnownMovies nothing counts as already listed, so every track found is
        // proposed.
        const ScanReport report = ScanForNewMovies(options(), KnownMovies(), {});
        // An empty unreachable list shows that the mount line resolved the UNC folder.
        QVERIFY(report.unreachable.empty());
        if (title.isEmpty()) {
            QCOMPARE(report.movies.size(), size_t(0));
            return;
        }
        QCOMPARE(report.movies.size(), size_t(1));
        const ProposedMovie& movie = report.movies.front();
        QCOMPARE(movie.record.name, title);
        QCOMPARE(int(movie.source), source);
        // ul is the movie folder plus the relative path with '/' turned to '\', keeping the case
        // as written, e.g. "投名状/AVSEQ01.DAT" gives "\\nas\movies\投名状\AVSEQ01.DAT".
        QCOMPARE(movie.record.ul, QStringLiteral("\\\\nas\\movies\\") + QString(file).replace(QLatin1Char('/'), QLatin1Char('\\')));
    }

    // A FIFO named like a track is passed over, without waiting for a writer.
    void fifoNamedLikeATrack()
    {
        QVERIFY(QDir().mkpath(share() + QStringLiteral("/MPEGAV")));
        // Opening a FIFO for reading waits for a writer that never comes, so a scan that read its
        // first bytes would hang this test rather than fail it.
        QCOMPARE(::mkfifo(QFile::encodeName(share() + QStringLiteral("/MPEGAV/AVSEQ01.DAT")).constData(), 0600), 0);
        const ScanReport report = ScanForNewMovies(options(), KnownMovies(), {});
        QVERIFY(report.unreachable.empty());
        QCOMPARE(report.movies.size(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(tst_video_cd)
#include "tst_video_cd.moc"
