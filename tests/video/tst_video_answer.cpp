// What the video reader sends back, checked before anything is built from
// it: whole answers decode the same in any pieces, and a picture whose size
// breaks the limits, or whose bytes do not match its size, is refused at
// its header.
#include "video/VideoAnswerDecoder.h"

#include <QTest>

using namespace selvaro;
namespace vf = selvaro::videoframes;

namespace {

// Writes n as four bytes, low byte first; for example, 24 becomes 0x18 0x00 0x00 0x00.
void putNumber(QByteArray& bytes, quint32 n)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((n >> shift) & 0xff));
}

// Text goes out as its byte length followed by the bytes themselves, with no terminator.
void putText(QByteArray& bytes, const QByteArray& text)
{
    putNumber(bytes, quint32(text.size()));
    bytes.append(text);
}

// Builds an Info frame: the tag, three texts, then the four numbers 8000, 320, 240 and 0.
QByteArray info()
{
    QByteArray bytes(1, vf::Info);
    putText(bytes, "matroska,webm");
    putText(bytes, "h264");
    putText(bytes, "aac");
    for (quint32 n : {8000u, 320u, 240u, 0u})
        putNumber(bytes, n);
    return bytes;
}

// The header holds width, height, a zero and the claimed byte count, and then sent bytes of 0x7f
// follow; sent can differ from count to model an answer that is cut off or wrong.
QByteArray picture(quint32 width, quint32 height, quint32 count, qsizetype sent)
{
    QByteArray bytes(1, vf::Picture);
    for (quint32 n : {width, height, 0u, count})
        putNumber(bytes, n);
    bytes.append(QByteArray(sent, '\x7f'));
    return bytes;
}

struct Decoded
{
    QList<char> tags;
    qsizetype pixels = 0;
    bool malformed = false;
};

// Feeds the bytes in pieces of piece bytes and drains every complete frame after each append,
// keeping the tags and the total pixel bytes; malformed is read once, after the last piece.
Decoded decode(const QByteArray& bytes, qsizetype piece)
{
    VideoAnswerDecoder decoder;
    Decoded decoded;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        decoder.append(bytes.mid(at, piece));
        while (const auto frame = decoder.next()) {
            decoded.tags.append(frame->tag);
            decoded.pixels += frame->pixels.size();
        }
    }
    decoded.malformed = decoder.malformed();
    return decoded;
}

} // namespace

class VideoAnswerTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<qsizetype>("pixels");
        QTest::addColumn<bool>("malformed");
        const QByteArray end(1, vf::End);
        // 4 × 2 × 3 = 24, so the claimed count matches the 24 bytes that follow, and all three
        // frames decode.
        QTest::newRow("info, picture, end") << info() + picture(4, 2, 24, 24) + end << "IPE" << qsizetype(24) << false;
        QTest::newRow("picture wider than allowed")
            << info() + picture(vf::MaxPictureSide + 1, 1, (vf::MaxPictureSide + 1) * 3, 0) << "I" << qsizetype(0) << true;
        // 30000 × 30000 × 3 = 2,700,000,000 still fits in a quint32, so only the size limit can
        // refuse it, and it does so at the header even though just 100 bytes follow.
        QTest::newRow("30000 x 30000 claimed") << picture(30000, 30000, 30000u * 30000u * 3u, 100) << "" << qsizetype(0) << true;
        // 4 × 2 × 3 = 24, not 23, so the header is refused before any pixels are read.
        QTest::newRow("byte count not width x height x 3") << picture(4, 2, 23, 23) << "" << qsizetype(0) << true;
        QTest::newRow("empty picture") << picture(0, 0, 0, 0) << "" << qsizetype(0) << true;
        QByteArray longText(1, vf::Error);
        putNumber(longText, 3);
        putNumber(longText, 0);
        // An Error frame whose text length is one more than MaxTextLength is refused from the
        // length alone, with no text bytes present.
        putNumber(longText, VideoAnswerDecoder::MaxTextLength + 1);
        QTest::newRow("text longer than allowed") << longText << "" << qsizetype(0) << true;
        QTest::newRow("unknown tag") << info() + QByteArray("Z") << "I" << qsizetype(0) << true;
        // Only 10 of 24 pixel bytes arrive: the answer is incomplete but not malformed, so the
        // decoder just waits for more.
        QTest::newRow("cut off inside the picture") << info() + picture(4, 2, 24, 10) << "I" << qsizetype(0) << false;
    }

    void answers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, tags);
        QFETCH(qsizetype, pixels);
        QFETCH(bool, malformed);
        // The whole answer at once (size + 1), one byte at a time, and 7-byte pieces, which split
        // headers and numbers across appends, must all give the same result.
        for (const qsizetype piece : {bytes.size() + 1, qsizetype(1), qsizetype(7)}) {
            const Decoded decoded = decode(bytes, piece);
            QCOMPARE(QString::fromLatin1(decoded.tags.data(), decoded.tags.size()), tags);
            QCOMPARE(decoded.pixels, pixels);
            QCOMPARE(decoded.malformed, malformed);
        }
    }
};

QTEST_GUILESS_MAIN(VideoAnswerTest)
#include "tst_video_answer.moc"
