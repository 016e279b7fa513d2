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
    static const QHash<QString, QString> misses = {
        {QStringLiteral("[梦幻天堂·龙网][让子弹飞].Let.the.Bullets.Fly.2010.BluRay.720p.x264.AC3-CnSCG.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[梦幻天堂·龙网(www.321n.net)].大武生.HD.720p.国语中字.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[龙网][盗梦空间].Inception.2010.BluRay.720p.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[MP4吧]西虹市首富.HD1080P.国语中字.mp4"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("【更多高清电影访问 www.BBQDDQ.com】海王[国语配音+中文字幕].Aquaman.2018.BluRay.1080p.x264.mkv"), QStringLiteral("a site phrase with words before its address is kept")},
        {QStringLiteral("【更多无水印高清电影请访问 www.DDQBBQ.com】少年派的奇幻漂流.Life.of.Pi.2012.BluRay.1080p.mkv"), QStringLiteral("a site phrase with words before its address is kept")},
        {QStringLiteral("更多电影请访问www.dy2018.com 大侦探福尔摩斯.Sherlock.Holmes.2009.BD.mkv"), QStringLiteral("a site phrase with words before its address is kept")},
        {QStringLiteral("更多电影请访问 www.6vhao.net 一出好戏HD国语.mp4"), QStringLiteral("a site phrase with words before its address is kept")},
        {QStringLiteral("[高清在线]我和我的家乡.2020.HD1080P.国语中字.mp4"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("【比特大雄】坏蛋联盟.The.Bad.Guys.2022.1080p.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[片源网]人生大事.2022.HD1080P.国语中字.mp4"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[音范丝yinfans]寻龙诀.Mojin.The.Lost.Legend.2015.1080p.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("十二怒汉.12.Angry.Men.1957.BluRay.1080p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("127小时.127.Hours.2010.BluRay.720p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("2001太空漫游.2001.A.Space.Odyssey.1968.BluRay.1080p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("斯巴达300勇士.300.2006.BluRay.1080p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("和莎莫的500天.500.Days.of.Summer.2009.1080p.BluRay.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("八英里.8.Mile.2002.1080p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("决战犹马镇.3.10.to.Yuma.2007.720p.BluRay.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("初恋50次.50.First.Dates.2004.DVDRip.XviD.avi"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("致命ID.Identity.2003.720p.mkv"), QStringLiteral("Latin letters ending a Chinese title are taken for the Latin title")},
        {QStringLiteral("七号房的礼物.7.Beon-bang-ui.Seon-mul.2013.1080p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("十三条命.13.Lives.2022.1080p.WEB-DL.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("21点.21.2008.BluRay.720p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
        {QStringLiteral("我的1919.My.1919.1999.DVDRip.avi"), QStringLiteral("a year-like number ending a Chinese title is taken for the year")},
        {QStringLiteral("1917 4K.mkv"), QStringLiteral("a title of digits before a quality tag keeps the tag")},
        {QStringLiteral("1987 HD.mp4"), QStringLiteral("a title of digits before a quality tag keeps the tag")},
        {QStringLiteral("1900 DVD.avi"), QStringLiteral("a title of digits before a quality tag keeps the tag")},
        {QStringLiteral("[美国][钢铁侠][BD1080P].mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[Nekomoe kissaten][Suzume no Tojimari][Movie][1080p][CHS].mp4"), QStringLiteral("a group in brackets before the title in brackets")},
        {QStringLiteral("www.1TamilMV.cafe - Leo (2023) 1080p.mkv"), QStringLiteral("a site address with a top-level domain the rules do not know")},
        {QStringLiteral("[猪猪乐园]泰囧.2012.DVD.rmvb"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[天天美剧][海上钢琴师].The.Legend.of.1900.1998.BluRay.720p.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("【动作】【叶问】【2008】.mkv"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("[爱情][甜蜜蜜][1996][国粤双语].rmvb"), QStringLiteral("a site, group or category in brackets without an address is kept")},
        {QStringLiteral("24小时：末路重生.24.Hours.to.Live.2017.1080p.mkv"), QStringLiteral("the digits starting the Latin title are joined to the Chinese title")},
    };
    return misses;
}

template<qsizetype N>
void addRows(const MovieNameCase (&rows)[N])
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("part");
    QSet<QString> seen;
    for (const MovieNameCase& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
        QTest::newRow(row.name) << name << QString::fromUtf8(row.title) << row.year << row.part;
    }
}

void checkRow(const QHash<QString, QString>& misses)
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(int, year);
    QFETCH(int, part);
    const CleanedName cleaned = CleanMovieName(name);
    if (const auto miss = misses.constFind(name); miss != misses.cend())
        QEXPECT_FAIL("", qPrintable(miss.value()), Continue);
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
        const int file = int(TitleSource::FileName);
        const int folder = int(TitleSource::FolderName);
        QTest::newRow("movie.mkv") << "movie.mkv" << "The Matrix (1999)" << "The Matrix" << 1999 << 0 << folder;
        QTest::newRow("video") << "VIDEO.MP4" << "功夫.2004.BD1080P" << "功夫" << 2004 << 0 << folder;
        QTest::newRow("number") << "01.avi" << "[电影天堂www.dy2018.com]让子弹飞BD国语中字" << "让子弹飞" << 0 << 0 << folder;
        QTest::newRow("hash") << "9f86d081884c7d65.mkv" << "Inception (2010)" << "Inception" << 2010 << 0 << folder;
        QTest::newRow("only tags") << "1080p.BluRay.x264.mkv" << "Heat.1995" << "Heat" << 1995 << 0 << folder;
        QTest::newRow("part keeps its number") << "CD2.avi" << "泰坦尼克号" << "泰坦尼克号" << 0 << 2 << folder;
        QTest::newRow("year from file") << "movie.2004.mkv" << "功夫" << "功夫" << 2004 << 0 << folder;
        QTest::newRow("named file") << "功夫.mkv" << "Movies" << "功夫" << 0 << 0 << file;
        QTest::newRow("title 2046 is no number") << "2046.mkv" << "王家卫" << "2046" << 0 << 0 << file;
        QTest::newRow("generic folder too") << "movie.mkv" << "01" << "movie" << 0 << 0 << file;
        QTest::newRow("no folder") << "movie.mkv" << "" << "movie" << 0 << 0 << file;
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

    void yearRange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("year");
        const int next = QDate::currentDate().year() + 1;
        const int later = next + 1;
        QTest::newRow("1900") << "Title.1900.mkv" << "Title" << 1900;
        QTest::newRow("1899") << "Title.1899.mkv" << "Title 1899" << 0;
        QTest::newRow("next year") << QStringLiteral("Title.%1.mkv").arg(next) << "Title" << next;
        QTest::newRow("after next year") << QStringLiteral("Title.%1.mkv").arg(later) << QStringLiteral("Title %1").arg(later) << 0;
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
        QTest::newRow("replacement characters") << QString(255, QChar(0xFFFD));
        QTest::newRow("line break") << "功夫\n2004.mkv";
        QTest::newRow("long") << QString(4000, QLatin1Char('a')) + QStringLiteral(".x264.mkv");
        QTest::newRow("many dots") << QString(500, QLatin1Char('.'));
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("功夫");
        QTest::newRow("domains") << QStringLiteral("www.a1.com.www.b2.com.www.c3.com");
    }

    void oddNames()
    {
        QFETCH(QString, name);
        const CleanedName cleaned = CleanMovieName(name);
        QVERIFY(cleaned.title.size() <= name.size());
        QVERIFY(!cleaned.title.startsWith(QLatin1Char(' ')));
        QVERIFY(!cleaned.title.endsWith(QLatin1Char(' ')));
    }
};

QTEST_GUILESS_MAIN(tst_movie_names)
#include "tst_movie_names.moc"
