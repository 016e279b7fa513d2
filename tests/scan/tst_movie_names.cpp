// The name rules on a table of real-world names. Rows the rules get wrong are
// listed in knownMisses with the reason, so the table keeps the right answer
// and a mend shows up as an unexpected pass.
#include "scan/MovieName.h"
#include "tests/scan/MovieNameCases.h"

#include <QSet>
#include <QTest>

using namespace selvaro;

namespace {

// Names the rules do not get right, and why.
const QHash<QString, QString>& knownMisses()
{
    // Keys must be spelled exactly as the name column of the table's row. checkRow looks a row up
    // by that name, so a key spelled any other way no longer marks its row as an expected failure.
    // The hash is static, so it is built once and the returned reference stays valid.
    static const QHash<QString, QString> misses = {
        {QStringLiteral("Gladiator.EXTENDED.2000.1080p.mkv"),
         QStringLiteral("a weak tag before the year is taken for a title word (The Web 2019)")},
        {QStringLiteral("赤壁上.mkv"), QStringLiteral("上 glued to a title is kept: 天下, 一路向上 end the same way")},
        {QStringLiteral("[CMCT-功夫]2004.BluRay.1080p.mkv"),
         QStringLiteral("a group's name joined to the title inside one bracket")},
    };
    return misses;
}

// The held-out names the rules do not get right, and why.
const QHash<QString, QString>& heldOutMisses()
{
    // This list is kept apart from knownMisses, so each slot excuses only its own rows. A name
    // listed here does not excuse the same name in the tuned table, and the other way round.
    static const QHash<QString, QString> misses = {
        {QStringLiteral("致命ID.Identity.2003.720p.mkv"),
         QStringLiteral("Latin letters ending a Chinese title are taken for the Latin title")},
        {QStringLiteral("我的1919.My.1919.1999.DVDRip.avi"),
         QStringLiteral("a year-like number ending a Chinese title is taken for the year")},
        {QStringLiteral("www.1TamilMV.cafe - Leo (2023) 1080p.mkv"),
         QStringLiteral("a site address with a top-level domain the rules do not know")},
    };
    return misses;
}

// The array is taken by reference so that N is the table's real length and the range-for visits
// every row.
template<qsizetype N>
void addRows(const MovieNameCase (&rows)[N])
{
    // The column names and types must match the QFETCH calls in checkRow: name, title, year, part.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("part");
    // QTest row names must be unique. A repeated name would also leave it unclear which row a miss
    // entry refers to.
    QSet<QString> seen;
    for (const MovieNameCase& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        // QVERIFY2 inside a helper returns only from addRows. The data function is still marked
        // failed, and no rows after the duplicate are added.
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        // The raw UTF-8 name doubles as the row tag, so failure output and selecting a row from
        // the command line both use the file name itself.
        QTest::newRow(row.name) << name << QString::fromUtf8(row.title) << row.year << row.part;
    }
}

// Both table and heldOut use this check. The misses they pass in decide which rows are expected to
// fail.
void checkRow(const QHash<QString, QString>& misses)
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(int, year);
    QFETCH(int, part);
    const CleanedName cleaned = CleanMovieName(name);
    // Continue lets the check carry on after an expected failure. Since the compare is the last
    // step, the row ends as XFAIL. A listed name the rules now get right reports XPASS, which
    // counts as a failure, so its entry has to be removed.
    if (const auto miss = misses.constFind(name); miss != misses.cend())
        QEXPECT_FAIL("", qPrintable(miss.value()), Continue);
    // All three fields are compared as one list. A mismatch then prints title, year and part side
    // by side, and a single QEXPECT_FAIL covers the whole row. Year and part go in as text, so a
    // missing year shows as "0".
    QCOMPARE(QStringList({cleaned.title, QString::number(cleaned.year), QString::number(cleaned.part)}),
             QStringList({title, QString::number(year), QString::number(part)}));
}

} // namespace

class tst_movie_names : public QObject
{
    Q_OBJECT

private slots:
    void table_data() { addRows(MovieNameCases); }

    void table() { checkRow(knownMisses()); }

    // Names the rules were not tuned on: their score is the rules' score on
    // names they have not seen.
    void heldOut_data() { addRows(HeldOutMovieNameCases); }

    void heldOut() { checkRow(heldOutMisses()); }

    // Generic file names give way to the folder's name; a named file keeps its own.
    void folderNamesGenericFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("source");
        // The source is carried as an int and compared as an int below, so the column needs no
        // enum type.
        const int file = int(TitleSource::FileName);
        const int folder = int(TitleSource::FolderName);
        // A generic file name inside a titled folder takes both the title and the year from the
        // folder.
        QTest::newRow("movie.mkv") << "movie.mkv" << "The Matrix (1999)" << "The Matrix" << 1999 << 0 << folder;
        QTest::newRow("video") << "VIDEO.MP4" << "功夫.2004.BD1080P" << "功夫" << 2004 << 0 << folder;
        // The folder name still goes through cleaning: the bracketed site prefix and the tags are
        // dropped. Year 0 means neither name holds a year.
        QTest::newRow("number") << "01.avi" << "[电影天堂www.dy2018.com]让子弹飞BD国语中字" << "让子弹飞" << 0 << 0 << folder;
        QTest::newRow("hash") << "9f86d081884c7d65.mkv" << "Inception (2010)" << "Inception" << 2010 << 0 << folder;
        QTest::newRow("only tags") << "1080p.BluRay.x264.mkv" << "Heat.1995" << "Heat" << 1995 << 0 << folder;
        // The part number comes from the file's own name even though the title comes from the
        // folder.
        QTest::newRow("part keeps its number") << "CD2.avi" << "泰坦尼克号" << "泰坦尼克号" << 0 << 2 << folder;
        // The year is read from the generic file when the folder gives none.
        QTest::newRow("year from file") << "movie.2004.mkv" << "功夫" << "功夫" << 2004 << 0 << folder;
        QTest::newRow("named file") << "功夫.mkv" << "Movies" << "功夫" << 0 << 0 << file;
        // A number that is a whole title keeps the file's name as its title and is not taken as a
        // year.
        QTest::newRow("title 2046 is no number") << "2046.mkv" << "王家卫" << "2046" << 0 << 0 << file;
        // When the folder name is generic too, the file keeps its own name.
        QTest::newRow("generic folder too") << "movie.mkv" << "01" << "movie" << 0 << 0 << file;
        QTest::newRow("no folder") << "movie.mkv" << "" << "movie" << 0 << 0 << file;
        QTest::newRow("video CD track") << "AVSEQ01.DAT" << "功夫VCD" << "功夫" << 0 << 0 << folder;
        // The folder name gives nothing, so the track's file name stays the title.
        QTest::newRow("video CD folder says nothing") << "MUSIC03.DAT" << "MPEGAV" << "MUSIC03" << 0 << 0 << file;
    }

    void folderNamesGenericFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, title);
        QFETCH(int, year);
        QFETCH(int, part);
        QFETCH(int, source);
        const NamedMovie named = NameMovieFile(file, folder);
        QCOMPARE(named.name.title, title);
        QCOMPARE(named.name.year, year);
        QCOMPARE(named.name.part, part);
        QCOMPARE(int(named.source), source);
    }

    // A .dat is a movie by its content only: its name never makes it one.
    void movieExtensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("movie");
        QTest::newRow("mkv") << "功夫.mkv" << true;
        QTest::newRow("any case") << "功夫.RMVB" << true;
        // Names ending in .dat are never counted as movies by extension, whatever the case or the
        // rest of the name.
        QTest::newRow("video CD track") << "AVSEQ01.DAT" << false;
        QTest::newRow("named track") << "功夫.dat" << false;
        QTest::newRow("no extension") << "功夫" << false;
    }

    void movieExtensions()
    {
        QFETCH(QString, name);
        QFETCH(bool, movie);
        QCOMPARE(HasMovieExtension(name), movie);
    }

    void yearRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("year");
        // The bounds come from today's date, so the rows stay right as years pass. Next year is
        // accepted as a year; the year after it is not.
        const int next = QDate::currentDate().year() + 1;
        const int later = next + 1;
        QTest::newRow("1900") << "Title.1900.mkv" << "Title" << 1900;
        // A number outside the range is not dropped. It stays in the title as a word, for example
        // "Title 1899".
        QTest::newRow("1899") << "Title.1899.mkv" << "Title 1899" << 0;
        QTest::newRow("next year") << QStringLiteral("Title.%1.mkv").arg(next) << "Title" << next;
        QTest::newRow("after next year") << QStringLiteral("Title.%1.mkv").arg(later) << QStringLiteral("Title %1").arg(later) << 0;
        // A name that is nothing but a year keeps it as the title, and year is 0.
        QTest::newRow("whole title") << "1999.mkv" << "1999" << 0;
        QTest::newRow("five digits") << "Title.19999.mkv" << "Title 19999" << 0;
    }

    void yearRange()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(int, year);
        const CleanedName cleaned = CleanMovieName(name);
        QCOMPARE(cleaned.title, title);
        QCOMPARE(cleaned.year, year);
    }

    // Whatever the bytes, the rules end and give some title.
    void oddNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << ".";
        QTest::newRow("only brackets") << "[][]()（）【】";
        QTest::newRow("unbalanced") << "[[[功夫((2004";
        // This is a long run of U+FFFD, the character Qt puts in place of bytes it cannot decode.
        QTest::newRow("replacement characters") << QString(255, QChar(0xFFFD));
        QTest::newRow("line break") << "功夫\n2004.mkv";
        QTest::newRow("long") << QString(4000, QLatin1Char('a')) + QStringLiteral(".x264.mkv");
        QTest::newRow("many dots") << QString(500, QLatin1Char('.'));
        // A lone high surrogate with no low surrogate after it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("功夫");
        QTest::newRow("domains") << QStringLiteral("www.a1.com.www.b2.com.www.c3.com");
    }

    void oddNames()
    {
        QFETCH(QString, name);
        const CleanedName cleaned = CleanMovieName(name);
        // Cleaning only removes or replaces characters, so the title is never longer than the
        // name, even for empty input.
        QVERIFY(cleaned.title.size() <= name.size());
        // No leading or trailing space survives, even when stripping leaves only separators.
        QVERIFY(!cleaned.title.startsWith(QLatin1Char(' ')));
        QVERIFY(!cleaned.title.endsWith(QLatin1Char(' ')));
    }
};

QTEST_GUILESS_MAIN(tst_movie_names)
#include "tst_movie_names.moc"
