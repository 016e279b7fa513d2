/*
 * Tests ThumbnailCache against real files in a temporary folder: how a picture path becomes a file
 * URI and a cache file name, the PNG the cache writes (its size, its tEXt chunks, its
 * permissions), reuse of a cached file, remaking it when the picture's modification time changes,
 * failures and the failure record, and a cache root nothing can be written under. The PNG helpers
 * read chunks straight from the file bytes, so the checks do not rely on the cache's own reading.
 * Test functions and data rows mostly use their own cache root and picture name under the shared
 * m_dir, so they do not see each other's files.
 */
#include "thumbnails/ThumbnailCache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <map>

#include <sys/stat.h>
#include <utime.h>

using namespace selvaro;

namespace {

QByteArray Bytes(const QString& path)
{
    // An empty array stands for a file that cannot be opened, so callers see no error of their
    // own.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls `chunk(type, data, whole)` for each chunk of a PNG file's bytes.
template <typename Chunk>
void ForEachChunk(const QByteArray& bytes, Chunk chunk)
{
    // Anything without the PNG signature yields no chunks at all.
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return;
    // Chunks start after the 8-byte signature; each is a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, hence the step of 12 + length.
    qsizetype at = 8;
    // A trailing piece shorter than a length and type ends the walk; a chunk whose stated length
    // runs past the end still gets its truncated data, because mid() stops at the end of the
    // array.
    while (at + 8 <= bytes.size()) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[i])); };
        const quint32 length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        // The third argument is the whole chunk with its length and CRC, so a caller can copy it
        // into another PNG unchanged.
        chunk(bytes.mid(at + 4, 4), bytes.mid(at + 8, length), bytes.mid(at, 12 + qsizetype(length)));
        at += 12 + qsizetype(length);
    }
}

// The tEXt chunks of a PNG file, keyword to text, read from its bytes.
std::map<QByteArray, QByteArray> TextChunks(const QString& path)
{
    // A keyword seen twice keeps the text of its last chunk.
    std::map<QByteArray, QByteArray> texts;
    ForEachChunk(Bytes(path), [&texts](const QByteArray& type, const QByteArray& data, const QByteArray&) {
        if (type == "tEXt") {
            // A tEXt chunk is keyword, one zero byte, then the text; the text is everything after
            // the first zero.
            const qsizetype zero = data.indexOf('\0');
            texts[data.left(zero)] = data.mid(zero + 1);
        }
    });
    return texts;
}

void WritePicture(const QString& path, QSize size, QColor colour, const char* format = "png")
{
    // A failing QVERIFY here returns from this helper only; the failure is still recorded against
    // the running test.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, format));
}

void SetModified(const QString& path, time_t seconds)
{
    // Access and modification time are both set, so the cache sees exactly `seconds` as the
    // picture's modification time.
    const utimbuf times{seconds, seconds};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

int ModeOf(const QString& path)
{
    // Returns -1 when stat fails, so a comparison with a mode like 0600 fails rather than passing
    // by chance.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Keeps the permission bits together with the setuid, setgid and sticky bits, dropping the
    // file-type bits.
    return int(status.st_mode & 07777);
}

} // namespace

class TstThumbnailCache : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void writesTheSharedForm_data();
    void writesTheSharedForm();
    void usesTheCacheAgain();
    void changedPictureMadeAgain();
    void failures_data();
    void failures();
    void undecodablePictureRecorded();
    void closedCacheStillGivesThumbnail();

private:
    QTemporaryDir m_dir;
};

void TstThumbnailCache::names_data()
{
    // Rows with an empty fileName check only the URI and the cache path; the name itself is
    // checked only for the example whose digest is known.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("fileName");
    // The example the desktop's thumbnail cache documents: its MD5 is well known.
    QTest::newRow("documented example") << "/home/jens/photos/me.png" << "file:///home/jens/photos/me.png"
                                             << "c6ee772d9e49320e97ec29a7eb5b1697.png";
    // Non-ASCII characters and the space are percent-encoded byte by byte from UTF-8.
    QTest::newRow("Chinese and a space")
        << QStringLiteral("/srv/海报/星 球.jpg") << "file:///srv/%E6%B5%B7%E6%8A%A5/%E6%98%9F%20%E7%90%83.jpg"
        << "";
    // '%' becomes %25, '#' %23, '?' %3F, ';' %3B and brackets %5B and %5D, so none of them can be
    // read as URI syntax.
    QTest::newRow("reserved characters escaped")
        << "/p/a%b#c?d;e[f].jpg" << "file:///p/a%25b%23c%3Fd%3Be%5Bf%5D.jpg" << "";
    // These characters are allowed in a URI path and must come through unescaped.
    QTest::newRow("path characters kept") << "/p/a-b_c.d~e!f$g&h'i(j)k*l+m,n:o=p@q.jpg"
                                          << "file:///p/a-b_c.d~e!f$g&h'i(j)k*l+m,n:o=p@q.jpg" << "";
}

void TstThumbnailCache::names()
{
    QFETCH(QString, path);
    QFETCH(QString, uri);
    QFETCH(QString, fileName);
    QCOMPARE(ThumbnailUri(path), uri);
    if (!fileName.isEmpty())
        QCOMPARE(ThumbnailFileName(uri), fileName);
    // The cache is only asked for a path here, so the root need not exist.
    const ThumbnailCache cache(QStringLiteral("/c/thumbnails"));
    // Large thumbnails are expected in the "large" folder under the root, named from the URI.
    QCOMPARE(cache.CachedFile(path, ThumbnailSize::Large),
             "/c/thumbnails/large/" + ThumbnailFileName(uri));
}

void TstThumbnailCache::writesTheSharedForm_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("thumbnail");
    // Normal bounds the longest side at 128: 600x400 becomes 128 wide and 400*128/600 = 85.3,
    // truncated to 85 high.
    QTest::newRow("normal, wide") << int(ThumbnailSize::Normal) << QSize(600, 400) << QSize(128, 85);
    // Large bounds it at 256: the 600 side becomes 256 and 300*256/600 = 128.
    QTest::newRow("large, tall") << int(ThumbnailSize::Large) << QSize(300, 600) << QSize(128, 256);
    // A picture already inside the bound keeps its own size.
    QTest::newRow("small picture not enlarged") << int(ThumbnailSize::Large) << QSize(100, 60) << QSize(100, 60);
}

void TstThumbnailCache::writesTheSharedForm()
{
    QFETCH(int, size);
    QFETCH(QSize, picture);
    QFETCH(QSize, thumbnail);
    // The data tag goes into the root and the picture name, so the rows never share a cache file;
    // the picture name also has non-ASCII characters.
    const QString root = m_dir.filePath(QStringLiteral("form %1/thumbnails").arg(QTest::currentDataTag()));
    const QString path = m_dir.filePath(QStringLiteral("海报 %1.jpg").arg(QTest::currentDataTag()));
    WritePicture(path, picture, Qt::blue, "jpg");
    SetModified(path, 1700000000);
    const ThumbnailCache cache(root);

    // The size column holds the enum's integer value and is turned back into ThumbnailSize here.
    const Result<QImage> made = cache.Thumbnail(path, ThumbnailSize(size));
    QVERIFY2(made.ok(), qPrintable(made.ok() ? QString() : made.failure().description));
    QCOMPARE(made.value().size(), thumbnail);

    // The folder is chosen from the value 256, which the test takes to be Large's value.
    const QString folder = root + u'/' + (size == 256 ? "large" : "normal");
    const QString file = folder + u'/' + ThumbnailFileName(ThumbnailUri(path));
    QVERIFY(QFileInfo::exists(file));
    const auto texts = TextChunks(file);
    // Thumb::URI must appear exactly once, not merely be present.
    QCOMPARE(texts.count("Thumb::URI"), 1u);
    QCOMPARE(texts.at("Thumb::URI"), ThumbnailUri(path).toLatin1());
    // The modification time is stored as decimal seconds, matching what SetModified set.
    QCOMPARE(texts.at("Thumb::MTime"), QByteArray("1700000000"));
    QCOMPARE(QImageReader(file).size(), thumbnail);
    // The thumbnail is readable only by its owner and both the size folder and the root are
    // owner-only.
    QCOMPARE(ModeOf(file), 0600);
    QCOMPARE(ModeOf(folder), 0700);
    QCOMPARE(ModeOf(root), 0700);
    // Hidden files are listed too, so a temporary file left behind by the write would fail this.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
}

void TstThumbnailCache::usesTheCacheAgain()
{
    const QString root = m_dir.filePath(QStringLiteral("again"));
    const QString path = m_dir.filePath(QStringLiteral("again.png"));
    WritePicture(path, QSize(400, 400), Qt::blue);
    const ThumbnailCache cache(root);
    QVERIFY(cache.Thumbnail(path, ThumbnailSize::Normal).ok());

    // The cached file, painted green with its text chunks kept: what comes
    // back is what the cache holds, not the picture read again.
    const QString file = cache.CachedFile(path, ThumbnailSize::Normal);
    QByteArray texts;
    // Whole chunks are gathered so they can be spliced into another PNG with their CRCs still
    // valid.
    ForEachChunk(Bytes(file), [&texts](const QByteArray& type, const QByteArray&, const QByteArray& whole) {
        if (type == "tEXt")
            texts += whole;
    });
    QVERIFY(!texts.isEmpty());
    // Green differs from the blue picture, so the colour shows which of the two the cache
    // returned.
    QImage green(128, 128, QImage::Format_RGB32);
    green.fill(Qt::green);
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&encoded, "png").write(green));
    QByteArray png = encoded.buffer();
    // 8 bytes of signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC): the
    // copied text chunks go right after IHDR, keeping the URI and MTime the cache checks.
    png.insert(8 + 25, texts);
    QFile rewritten(file);
    QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(rewritten.write(png), png.size());
    rewritten.close();

    const Result<QImage> again = cache.Thumbnail(path, ThumbnailSize::Normal);
    QVERIFY(again.ok());
    // Green means the cache served its file and did not read the blue picture again.
    QCOMPARE(again.value().pixelColor(10, 10), QColor(Qt::green));
}

void TstThumbnailCache::changedPictureMadeAgain()
{
    const QString root = m_dir.filePath(QStringLiteral("changed"));
    const QString path = m_dir.filePath(QStringLiteral("changed.png"));
    WritePicture(path, QSize(200, 200), Qt::blue);
    SetModified(path, 1600000000);
    const ThumbnailCache cache(root);
    // The first call writes the cache file for modification time 1600000000.
    QCOMPARE(cache.Thumbnail(path, ThumbnailSize::Normal).value().pixelColor(5, 5), QColor(Qt::blue));

    // Same size, new colour and a modification time 100 seconds later: only the time tells the
    // cache the picture changed.
    WritePicture(path, QSize(200, 200), Qt::red);
    SetModified(path, 1600000100);
    const Result<QImage> again = cache.Thumbnail(path, ThumbnailSize::Normal);
    QVERIFY(again.ok());
    QCOMPARE(again.value().pixelColor(5, 5), QColor(Qt::red));
    // The cached file was rewritten with the new time, not just the returned image.
    QCOMPARE(TextChunks(cache.CachedFile(path, ThumbnailSize::Normal)).at("Thumb::MTime"), QByteArray("1600000100"));
}

void TstThumbnailCache::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // For the first two rows the number is an errno value, for the last a ThumbnailError value;
    // errnoNumber tells which, and is checked against the failure's kind.
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("errnoNumber");
    // Empty content creates no file, so the picture is missing.
    QTest::newRow("missing") << "missing.jpg" << QByteArray() << ENOENT << true;
    // A folder that merely has a picture's name.
    QTest::newRow("folder") << "folder.jpg" << QByteArray() << EISDIR << true;
    QTest::newRow("not a picture") << "text.jpg" << QByteArray("no picture here") << ThumbnailError::InvalidPicture
                                   << false;
}

void TstThumbnailCache::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    QFETCH(bool, errnoNumber);
    const QString path = m_dir.filePath(QStringLiteral("failures/") + name);
    // The parent folder is made once for all rows; mkpath succeeds if it already exists.
    QDir().mkpath(m_dir.filePath(QStringLiteral("failures")));
    if (name == QLatin1String("folder.jpg"))
        QVERIFY(QDir().mkpath(path));
    else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // All rows share this cache root, but each uses a different picture path.
    const ThumbnailCache cache(m_dir.filePath(QStringLiteral("failures-cache")));
    const Result<QImage> made = cache.Thumbnail(path, ThumbnailSize::Normal);
    QVERIFY(!made.ok());
    QCOMPARE(made.failure().number, number);
    QCOMPARE(made.failure().kind == FailureNumber::Errno, errnoNumber);
    // The description must name the picture's path.
    QVERIFY(made.failure().description.contains(path));
    // A failure leaves no thumbnail behind for that picture.
    QVERIFY(!QFileInfo::exists(cache.CachedFile(path, ThumbnailSize::Normal)));
}

void TstThumbnailCache::undecodablePictureRecorded()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.png"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A PNG signature followed by bytes that are no picture, so it looks like a PNG yet cannot
        // be decoded.
        file.write("\x89PNG\r\n\x1a\n broken");
    }
    SetModified(path, 1650000000);
    const ThumbnailCache cache(m_dir.filePath(QStringLiteral("broken-cache")));
    // An undecodable file reports InvalidPicture, as plain text did in failures().
    QCOMPARE(cache.Thumbnail(path, ThumbnailSize::Normal).failure().number, ThumbnailError::InvalidPicture);
    const QString record = cache.FailureFile(path);
    // The failure record sits under a "fail" folder, in a subfolder whose name begins with
    // "selvaro-".
    QVERIFY2(record.contains(QStringLiteral("/fail/selvaro-")), qPrintable(record));
    const auto texts = TextChunks(record);
    // The record carries the picture's URI and modification time, like a thumbnail does.
    QCOMPARE(texts.at("Thumb::URI"), ThumbnailUri(path).toLatin1());
    QCOMPARE(texts.at("Thumb::MTime"), QByteArray("1650000000"));

    // Once mended (and so changed), the picture is read again.
    WritePicture(path, QSize(50, 50), Qt::yellow);
    // A different modification time from the one recorded.
    SetModified(path, 1650000200);
    const Result<QImage> mended = cache.Thumbnail(path, ThumbnailSize::Normal);
    QVERIFY(mended.ok());
    QCOMPARE(mended.value().pixelColor(1, 1), QColor(Qt::yellow));
}

void TstThumbnailCache::closedCacheStillGivesThumbnail()
{
    const QString path = m_dir.filePath(QStringLiteral("closed.png"));
    WritePicture(path, QSize(300, 300), Qt::cyan);
    // The cache's root is a file: nothing can be written under it.
    const QString root = m_dir.filePath(QStringLiteral("closed-cache"));
    {
        // An empty regular file takes the root's name; it is closed at the end of the block,
        // before the cache is used.
        QFile blocker(root);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The thumbnail still comes back although it cannot be stored: failing to write the cache does
    // not fail the result.
    const Result<QImage> made = ThumbnailCache(root).Thumbnail(path, ThumbnailSize::Normal);
    QVERIFY(made.ok());
    // 300x300 fits the Normal bound of 128 on both sides.
    QCOMPARE(made.value().size(), QSize(128, 128));
}

// A QCoreApplication main: QImage needs no GUI application.
QTEST_GUILESS_MAIN(TstThumbnailCache)
#include "tst_thumbnail_cache.moc"
