// The catalog review: fields and duplicates, judged from the rows alone; the
// title key behind near-equal titles; the picture header test.
#include "check/CatalogReview.h"
#include "tests/check/CheckRecorder.h"
#include "check/PictureHeader.h"
#include "check/TitleKey.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// Raw strings, so each holds two leading backslashes: the movie and picture folder settings, as
// UNC paths.
const QString Movies = QStringLiteral(R"(\\nas\movies)");
const QString Pictures = QStringLiteral(R"(\\nas\pictures)");

// A mount table naming nothing: the review never touches the file system.
PathLocator Locator()
{
    return PathLocator(PathResolver(std::vector<ShareMount>{}), Movies, Pictures);
}

// Sorted so the comparison ignores the order of the findings; a movie with two findings of the
// kind appears twice.
QList<qsizetype> moviesWith(const Findings& findings, FindingKind kind)
{
    QList<qsizetype> movies;
    for (const Finding& finding : findings) {
        if (finding.kind == kind)
            movies.append(finding.movie);
    }
    std::sort(movies.begin(), movies.end());
    return movies;
}

// Saves a 4×4 red image in `format` with Qt's image writer and keeps at most PictureHeaderSize
// bytes, so LooksLikePicture sees only a header's worth.
QByteArray encoded(const char* format)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.left(PictureHeaderSize);
}

} // namespace

class CatalogReviewTest : public QObject
{
    Q_OBJECT

private slots:
    void findingsOfAFixture_data();
    void findingsOfAFixture();
    void sharedFileNamesBothMovies();
    void strayNamesGathered();
    void looseTitleKey_data();
    void looseTitleKey();
    void catalogDate_data();
    void catalogDate();
    void pictureHeader_data();
    void pictureHeader();
};

// One small catalog with the hard cases; each row of the data names a kind
// and the movies (by index) that must carry it, and no others.
void CatalogReviewTest::findingsOfAFixture_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<qsizetype>>("movies");

    // Movies 0 and 1 share title and date; movie 2, with the same title and a later date, is left
    // out.
    QTest::newRow("same title and date") << int(FindingKind::SameTitleAndDate) << QList<qsizetype>{0, 1};
    // Each of 0, 1 and 2 has a partner with the same title and another date: 0 and 1 have 2, and 2
    // has both.
    QTest::newRow("remake listed apart") << int(FindingKind::SameTitleOtherDate) << QList<qsizetype>{0, 1, 2};
    // Movie 4's first path differs from movie 3's only in letter case; the titles differ, so only
    // the file links them. Movie 10's file, listed twice in one movie, is not counted.
    QTest::newRow("one file in two movies, spelled in another case")
        << int(FindingKind::SameMovieFile) << QList<qsizetype>{3, 4};
    // Movies 5 to 7 differ by spaces, ASCII case and full width, and 8 and 9 by half-width
    // katakana. Movies 10 and 11 differ only in non-ASCII case, so they are left out.
    QTest::newRow("titles apart by spaces, ascii case and width")
        << int(FindingKind::SimilarTitle) << QList<qsizetype>{5, 6, 7, 8, 9};
    // Movie 11 lacks leading zeros, 12 has no leap day, 13 uses slashes and 14 is empty. Movie
    // 18's leap day in 2024 passes, and every other movie gets the default date.
    QTest::newRow("dates not yyyy-mm-dd") << int(FindingKind::BadDate) << QList<qsizetype>{11, 12, 13, 14};
    // Movie 16 has only blanks and separators, so empty segments count as no file at all.
    QTest::newRow("no movie files") << int(FindingKind::NoMovieFiles) << QList<qsizetype>{15, 16};
    // A title made only of spaces counts as no title.
    QTest::newRow("no title") << int(FindingKind::NoTitle) << QList<qsizetype>{17};
}

void CatalogReviewTest::findingsOfAFixture()
{
    QFETCH(int, kind);
    QFETCH(QList<qsizetype>, movies);

    // The index comments tie movies to the numbers in the data rows. Every row reviews this whole
    // catalog, but checks only its own kind.
    const std::vector<MovieRecord> catalog = {
        /* 0*/ Movie("剧情", "霸王别姬", Movies + R"(\bw1.avi)", "", "1993-01-01"),
        /* 1*/ Movie("剧情", "霸王别姬", Movies + R"(\bw2.avi)", "", "1993-01-01"),
        /* 2*/ Movie("剧情", "霸王别姬", Movies + R"(\bw-new.avi)", "", "2023-05-01"),
        /* 3*/ Movie("动作", "英雄", Movies + R"(\hero.avi)", ""),
        /* 4*/ Movie("动作", "英雄（导演版）", R"(\\NAS\Movies\HERO.avi;)" + Movies + R"(\extra.avi)", ""),
        /* 5*/ Movie("科幻", "Star Wars", Movies + R"(\sw1.avi)", ""),
        /* 6*/ Movie("科幻", "star  wars", Movies + R"(\sw2.avi)", ""),
        /* 7*/ Movie("科幻", "ＳＴＡＲ　ＷＡＲＳ", Movies + R"(\sw3.avi)", ""),
        /* 8*/ Movie("动画", "ｶﾞﾝﾀﾞﾑ", Movies + R"(\g1.avi)", ""),
        /* 9*/ Movie("动画", "ガンダム", Movies + R"(\g2.avi)", ""),
        // Non-ASCII letters keep their case: not near-equal.
        /*10*/ Movie("剧情", "Ärger", Movies + R"(\a1.avi;)" + Movies + R"(\a1.avi)", "") ,
        /*11*/ Movie("剧情", "ärger", Movies + R"(\a2.avi)", "", "2024-1-5"),
        /*12*/ Movie("剧情", "二月", Movies + R"(\feb.avi)", "", "2023-02-29"),
        /*13*/ Movie("剧情", "斜线", Movies + R"(\slash.avi)", "", "2024/01/05"),
        /*14*/ Movie("剧情", "无日期", Movies + R"(\nodate.avi)", "", ""),
        /*15*/ Movie("剧情", "无文件", "", Pictures + R"(\x.jpg)"),
        /*16*/ Movie("剧情", "空片段", " ; ;", ""),
        /*17*/ Movie("剧情", "  ", Movies + R"(\untitled.avi)", ""),
        /*18*/ Movie("剧情", "闰日", Movies + R"(\leap.avi)", "", "2024-02-29"),
    };
    // Never set, so the review runs to its end.
    const std::atomic_bool cancel{false};
    const CatalogReview review = ReviewCatalog(catalog, Locator(), cancel);
    QCOMPARE(moviesWith(review.findings, FindingKind(kind)), movies);
}

// Each movie sharing a file is told which other movie has it, and shows the
// path as it itself spells it.
void CatalogReviewTest::sharedFileNamesBothMovies()
{
    const std::vector<MovieRecord> catalog = {
        Movie("动作", "英雄", Movies + R"(\hero.avi)", ""),
        Movie("动作", "英雄（导演版）", R"(\\NAS\Movies\HERO.avi)", ""),
    };
    const std::atomic_bool cancel{false};
    const CatalogReview review = ReviewCatalog(catalog, Locator(), cancel);
    // One finding for each movie, in catalog order.
    QCOMPARE(review.findings.size(), size_t(2));
    QCOMPARE(review.findings[0].path, Movies + R"(\hero.avi)");
    QVERIFY(review.findings[0].detail.contains("英雄（导演版）"));
    QCOMPARE(review.findings[1].path, QString(R"(\\NAS\Movies\HERO.avi)"));
    // The brackets make the check match the title 英雄 alone, not as the start of 英雄（导演版）.
    QVERIFY(review.findings[1].detail.contains("「英雄」"));
}

// Paths in the folder settings, however spelled, name their files; paths
// elsewhere name none there.
void CatalogReviewTest::strayNamesGathered()
{
    const std::vector<MovieRecord> catalog = {
        Movie("剧情", "甲", Movies + R"(\A.avi;\\nas\other\b.avi)", Pictures + R"(\a.JPG)"),
        Movie("剧情", "乙", R"(\\NAS\MOVIES\c.avi)", R"(\\nas\pictures\sub\d.jpg)"),
    };
    const std::atomic_bool cancel{false};
    const CatalogReview review = ReviewCatalog(catalog, Locator(), cancel);
    // Movie 0 has two movie paths and a picture, and movie 1 has one of each: 3 + 2 = 5.
    QCOMPARE(review.pathCount, 5);
    // The first argument picks the folder setting: 0 for the movies and 1 for the pictures, as
    // these checks use it. Names match without regard to case.
    QVERIFY(review.named.Names(0, "a.avi"));
    QVERIFY(review.named.Names(0, "A.AVI"));
    // Spelled \\NAS\MOVIES in the catalog, yet it still counts as inside the movie folder.
    QVERIFY(review.named.Names(0, "c.avi"));
    QVERIFY(!review.named.Names(0, "b.avi")); // on another share
    QVERIFY(review.named.Names(1, "a.jpg"));
    // Only files directly in the folder setting count.
    QVERIFY(!review.named.Names(1, "d.jpg")); // in a folder below the setting
    QVERIFY(!review.named.Names(1, "a.avi"));
}

void CatalogReviewTest::looseTitleKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    // Spaces of every kind are ignored, ASCII case is folded, full-width forms count as their
    // ASCII ones, and half-width katakana with a separate voiced mark matches the full-width word.
    // Non-ASCII case, other characters and traditional against simplified forms stay apart.
    QTest::newRow("spaces") << "霸王 别姬" << "霸王别姬" << true;
    QTest::newRow("ideographic and no-break spaces") << "霸王\u3000别\u00A0姬" << "霸王别姬" << true;
    QTest::newRow("ascii case") << "The Matrix" << "the matrix" << true;
    QTest::newRow("full-width letters and digits") << "ＡＢＣ１２３" << "abc123" << true;
    QTest::newRow("full-width punctuation") << "英雄！" << "英雄!" << true;
    QTest::newRow("half-width katakana with voiced mark") << "ｶﾞﾝﾀﾞﾑ" << "ガンダム" << true;
    QTest::newRow("non-ascii case kept") << "Ärger" << "ärger" << false;
    QTest::newRow("other characters") << "英雄" << "英雄２" << false;
    QTest::newRow("traditional and simplified differ") << "霸王別姬" << "霸王别姬" << false;
}

void CatalogReviewTest::looseTitleKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Compares two keys rather than checking a key's value, so the test holds whatever form the
    // key takes.
    QCOMPARE(LooseTitleKey(a) == LooseTitleKey(b), same);
}

void CatalogReviewTest::catalogDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("good");
    // Only exactly yyyy-mm-dd in ASCII digits, naming a real calendar day, passes. A trailing time
    // or an empty string fails.
    QTest::newRow("plain") << "2024-06-11" << true;
    QTest::newRow("leap day") << "2024-02-29" << true;
    QTest::newRow("no leap day") << "2023-02-29" << false;
    QTest::newRow("month 13") << "2024-13-01" << false;
    QTest::newRow("no leading zeros") << "2024-6-1" << false;
    QTest::newRow("slashes") << "2024/06/11" << false;
    QTest::newRow("time after it") << "2024-06-11 10:00" << false;
    QTest::newRow("full-width digits") << "２０２４-06-11" << false;
    QTest::newRow("empty") << "" << false;
}

void CatalogReviewTest::catalogDate()
{
    QFETCH(QString, date);
    QFETCH(bool, good);
    QCOMPARE(IsCatalogDate(date), good);
}

void CatalogReviewTest::pictureHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("picture");
    // JPEG, PNG and BMP headers come from a real encoder. GIF and AVI are given as bytes, and the
    // AVI one is a header of a format that is no picture.
    QTest::newRow("jpeg") << encoded("JPG") << true;
    QTest::newRow("png") << encoded("PNG") << true;
    QTest::newRow("bmp") << encoded("BMP") << true;
    QTest::newRow("gif") << QByteArray("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13) << true;
    // Text and HTML, all-zero bytes and an empty header are all refused.
    QTest::newRow("text") << QByteArray("这不是图片，是一段说明文字。\n") << false;
    QTest::newRow("html") << QByteArray("<html><body>not found</body></html>") << false;
    QTest::newRow("zeros") << QByteArray(64, '\0') << false;
    QTest::newRow("avi") << QByteArray("RIFF\x10\x00\x00\x00" "AVI LIST", 16) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void CatalogReviewTest::pictureHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, picture);
    QCOMPARE(LooksLikePicture(header), picture);
}

// Runs the slots under a QCoreApplication; no window is needed.
QTEST_GUILESS_MAIN(CatalogReviewTest)
#include "tst_catalog_review.moc"
