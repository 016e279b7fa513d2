// Reading the catalog: the listing in pinyin type order, the type list, and
// fetching a movie by its row id.
#include "catalog/CatalogStore.h"
#include "catalog/MovieListing.h"
#include "tests/catalog/RawCatalog.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

namespace {

// "<NULL>" in a fixture stands for SQL NULL.
std::optional<QString> valueOf(const QString& text)
{
    if (text == QLatin1String("<NULL>"))
        return std::nullopt;
    return text;
}

} // namespace

class CatalogQueriesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listingFollowsPinyinTypeOrder_data();
    void listingFollowsPinyinTypeOrder();
    void nullsReadAsEmptyText();
    void listingTooLargeIsRefused_data();
    void listingTooLargeIsRefused();
    void listingOfACatalogCutShort();
    void manyTypesAndDatesEachKeptOnce();
    void fetchReadsTheRow_data();
    void fetchReadsTheRow();
    void fetchLeavesCatalogUnlocked();

private:
    // Opens the catalog after the fixture has been laid.
    const CatalogConnection& open();

    QTemporaryDir m_folder;
    std::unique_ptr<RawCatalog> m_raw;
    std::optional<CatalogConnection> m_catalog;
};

void CatalogQueriesTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")));
    m_raw = std::make_unique<RawCatalog>(QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")));
    m_raw->exec(QString::fromLatin1(MovTable));
}

void CatalogQueriesTest::cleanup()
{
    m_catalog.reset();
    m_raw.reset();
}

const CatalogConnection& CatalogQueriesTest::open()
{
    auto opened = OpenCatalog(m_folder.path());
    if (!opened)
        qFatal("open: %s", qPrintable(opened.failure().description));
    m_catalog = std::move(opened).value();
    return *m_catalog;
}

void CatalogQueriesTest::listingFollowsPinyinTypeOrder_data()
{
    QTest::addColumn<QStringList>("rows");     // "type|name" in table order
    QTest::addColumn<QStringList>("listing");  // "type|name" as listed
    QTest::addColumn<QStringList>("types");

    // In code point order these would come 动 喜 战 爱.
    QTest::newRow("Chinese types in pinyin order")
        << QStringList{"战争|集结号", "喜剧|大话西游", "爱情|甜蜜蜜", "动作|英雄", "喜剧|唐伯虎点秋香",
                       "爱情|花样年华", "战争|南京！南京！"}
        << QStringList{"爱情|甜蜜蜜", "爱情|花样年华", "动作|英雄", "喜剧|大话西游", "喜剧|唐伯虎点秋香",
                       "战争|集结号", "战争|南京！南京！"}
        << QStringList{"爱情", "动作", "喜剧", "战争"};
    QTest::newRow("empty and NULL types are one group, first")
        << QStringList{"科幻|长江七号", "<NULL>|无类一", "|无类二", "剧情|活着", "<NULL>|无类三"}
        << QStringList{"|无类一", "|无类二", "|无类三", "剧情|活着", "科幻|长江七号"}
        << QStringList{"", "剧情", "科幻"};
    QTest::newRow("Latin types after Chinese ones")
        << QStringList{"Action|Heat", "武侠|卧虎藏龙", "Drama|Up", "动画|宝莲灯"}
        << QStringList{"动画|宝莲灯", "武侠|卧虎藏龙", "Action|Heat", "Drama|Up"}
        << QStringList{"动画", "武侠", "Action", "Drama"};
    QTest::newRow("types differing by a space stay apart")
        << QStringList{"喜剧 |甲", "喜剧|乙", "喜剧 |丙"}
        << QStringList{"喜剧|乙", "喜剧 |甲", "喜剧 |丙"}
        << QStringList{"喜剧", "喜剧 "};
    // The collation holds these equal; code point order decides, whatever the
    // table order.
    QTest::newRow("collation ties in code point order")
        << QStringList{QStringLiteral("\u00e9|composed"), QStringLiteral("e\u0301|decomposed"),
                       QStringLiteral("\u00e9|composed again")}
        << QStringList{QStringLiteral("e\u0301|decomposed"), QStringLiteral("\u00e9|composed"),
                       QStringLiteral("\u00e9|composed again")}
        << QStringList{QStringLiteral("e\u0301"), QStringLiteral("\u00e9")};
    QTest::newRow("one type keeps table order")
        << QStringList{"纪录片|z", "纪录片|a", "纪录片|m", "纪录片|a"}
        << QStringList{"纪录片|z", "纪录片|a", "纪录片|m", "纪录片|a"}
        << QStringList{"纪录片"};
    // Enough rows of each type that an unstable sort (introsort beyond 16
    // elements) would move them; titles in no order of their own, so that no
    // sort by title can pass for table order either.
    QStringList manyRows;
    QStringList manyListing[3];
    const QString manyTypes[] = {QStringLiteral("喜剧"), QStringLiteral("动作"), QStringLiteral("剧情")};
    for (int i = 0; i < 600; ++i) {
        const int type = (i * 7 + i / 5) % 3;
        const QString row = manyTypes[type] + QStringLiteral("|片%1").arg((i * 263) % 600, 3, 10, QLatin1Char('0'));
        manyRows.append(row);
        manyListing[type].append(row);
    }
    // Pinyin order: 动作 (dong), 剧情 (ju), 喜剧 (xi).
    QTest::newRow("many rows of a type keep table order")
        << manyRows << (manyListing[1] + manyListing[2] + manyListing[0])
        << QStringList{manyTypes[1], manyTypes[2], manyTypes[0]};
    QTest::newRow("empty catalog") << QStringList() << QStringList() << QStringList();
}

void CatalogQueriesTest::listingFollowsPinyinTypeOrder()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, listing);
    QFETCH(QStringList, types);

    for (const QString& row : std::as_const(rows)) {
        const QStringList parts = row.split(QLatin1Char('|'));
        m_raw->insert({valueOf(parts[0]), QString(), parts[1], QString(), QString(),
                       QStringLiteral("2008-08-08"), QString()});
    }
    const CatalogConnection& catalog = open();

    // Twice: the statements are kept and reused.
    for (int round = 0; round < 2; ++round) {
        const auto listed = ListMovies(catalog);
        QVERIFY(listed.ok());
        QStringList actual;
        for (const MovieSummary& summary : listed.value()) {
            actual.append(summary.type + QLatin1Char('|') + summary.name);
            QCOMPARE(summary.date, QStringLiteral("2008-08-08"));
        }
        QCOMPARE(actual, listing);

        const auto listedTypes = ListTypes(catalog);
        QVERIFY(listedTypes.ok());
        QCOMPARE(listedTypes.value(), types);
    }
}

void CatalogQueriesTest::nullsReadAsEmptyText()
{
    m_raw->exec(QStringLiteral("INSERT INTO mov (name) VALUES ('只有名字')"));
    m_raw->exec(QStringLiteral("INSERT INTO mov (type) VALUES ('动作')"));
    const CatalogConnection& catalog = open();

    const auto fetched = FetchMovie(catalog, 1);
    QVERIFY(fetched.ok() && fetched.value());
    const MovieRecord& record = *fetched.value();
    QCOMPARE(record.name, QStringLiteral("只有名字"));
    for (const QString* text : {&record.type, &record.ul, &record.man, &record.page, &record.date, &record.note}) {
        QCOMPARE(*text, QString());
        // An empty text, not a null one, so that writing it back stores text.
        QVERIFY(!text->isNull());
    }

    const auto listed = ListMovies(catalog);
    QVERIFY(listed.ok());
    QCOMPARE(listed.value(), (std::vector<MovieSummary>{{"", "只有名字", "", "", 1}, {"动作", "", "", "", 2}}));
    for (const MovieSummary& summary : listed.value())
        QVERIFY(!summary.type.isNull() && !summary.name.isNull() && !summary.date.isNull());
    QCOMPARE(ListTypes(catalog).value(), (QStringList{"", "动作"}));
}

// Titles and actors past what a listing holds give a message, never a list
// grown until memory runs out (the limit is lowered here to a few texts).
void CatalogQueriesTest::listingTooLargeIsRefused_data()
{
    QTest::addColumn<int>("mostUnits");
    QTest::addColumn<bool>("listed");
    // Three movies of a 40-character title and 10-character actors each.
    QTest::newRow("every text fits") << 150 << true;
    QTest::newRow("the last actors do not fit") << 149 << false;
    QTest::newRow("the first title does not fit") << 39 << false;
}

void CatalogQueriesTest::listingTooLargeIsRefused()
{
    QFETCH(int, mostUnits);
    QFETCH(bool, listed);
    for (int movie = 0; movie < 3; ++movie)
        m_raw->exec(QStringLiteral("INSERT INTO mov (type, name, man) VALUES ('动作', '%1', '%2')")
                        .arg(QString(40, QChar(u'长')), QString(10, QChar(u'演'))));
    const auto read = ReadListing(open(), std::size_t(mostUnits));
    QCOMPARE(read.ok(), listed);
    if (listed) {
        QCOMPARE(read.value()->Size(), std::size_t(3));
        return;
    }
    QCOMPARE(read.failure().number, 18); // SQLITE_TOOBIG
    // Said of the catalog file it was read from.
    QVERIFY2(read.failure().description.endsWith(
                 QStringLiteral("tarvio.mdb”：目录的片名与演员共超过 %1 个字，列表放不下").arg(mostUnits)),
             qPrintable(read.failure().description));
}

// Another program cuts the catalog short while it is open: the listing
// fails with SQLite's own number and text, and nothing crashes.
void CatalogQueriesTest::listingOfACatalogCutShort()
{
    m_raw->exec(QStringLiteral("BEGIN"));
    for (int movie = 0; movie < 2000; ++movie)
        m_raw->exec(QStringLiteral("INSERT INTO mov (type, name, man, note) VALUES ('动作', '片%1', '演员', '%2')")
                        .arg(movie)
                        .arg(QString(200, QChar(u'字'))));
    m_raw->exec(QStringLiteral("COMMIT"));
    const CatalogConnection& catalog = open();
    QVERIFY(ReadListing(catalog).ok());
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral("tarvio.mdb")));
    QVERIFY(file.resize(file.size() / 2));
    const auto read = ReadListing(catalog);
    QVERIFY(!read.ok());
    QVERIFY(read.failure().number != 0);
    QVERIFY(!read.failure().description.isEmpty());
}

// Hundreds of types and thousands of dates, each kept once in the listing:
// every movie still shows its own, and none is taken for another that
// differs in a byte (a trailing space, a different length).
void CatalogQueriesTest::manyTypesAndDatesEachKeptOnce()
{
    // Some differ only by a trailing space; long ones share their first
    // dozen bytes and their length, and differ only after them.
    const auto dateOf = [](int movie) {
        if (movie % 7 == 0)
            return QStringLiteral("2020-01-01 %1").arg(movie % 2500);
        return movie % 3 == 0 ? QStringLiteral("%1").arg(movie % 2500) : QStringLiteral("%1 ").arg(movie % 2500);
    };
    const auto typeOf = [](int movie) {
        return movie % 2 == 0 ? QStringLiteral("类%1").arg(movie % 300) : QStringLiteral("很长的类别名称第%1").arg(movie % 300);
    };
    QSet<QString> dates;
    m_raw->exec(QStringLiteral("BEGIN"));
    for (int movie = 0; movie < 6000; ++movie) {
        const QString date = dateOf(movie);
        dates.insert(date);
        m_raw->exec(QStringLiteral("INSERT INTO mov (type, name, date) VALUES ('%1', '片%2', '%3')")
                        .arg(typeOf(movie))
                        .arg(movie)
                        .arg(date));
    }
    m_raw->exec(QStringLiteral("COMMIT"));
    const auto read = ReadListing(open());
    QVERIFY(read.ok());
    const MovieListing& listing = *read.value();
    QCOMPARE(listing.Size(), std::size_t(6000));
    QCOMPARE(listing.Types().size(), 300);
    QCOMPARE(listing.DateCount(), std::size_t(dates.size()));
    for (std::size_t at = 0; at < listing.Size(); ++at) {
        const int movie = listing.Title(at).mid(1).toInt();
        QCOMPARE(listing.RowId(at), qint64(movie + 1));
        QCOMPARE(listing.Type(at).toString(), typeOf(movie));
        QCOMPARE(listing.Date(at).toString(), dateOf(movie));
        // Types one after the other, each's movies in table order.
        if (at > 0 && listing.TypeIndex(at) == listing.TypeIndex(at - 1))
            QVERIFY(listing.RowId(at) > listing.RowId(at - 1));
        else if (at > 0)
            QCOMPARE(listing.TypeIndex(at), listing.TypeIndex(at - 1) + 1);
    }
}

void CatalogQueriesTest::fetchReadsTheRow_data()
{
    QTest::addColumn<qint64>("rowid");
    QTest::addColumn<QString>("title"); // of the row found; null: none

    // The rows' titles, in table order: a title is only ever data.
    QTest::newRow("plain") << qint64(1) << QStringLiteral("霸王别姬");
    QTest::newRow("single quote") << qint64(2) << QStringLiteral("O'Brien's 故事");
    QTest::newRow("percent") << qint64(3) << QStringLiteral("100%");
    QTest::newRow("statement in a title") << qint64(4) << QStringLiteral("'); DELETE FROM mov; --");
    QTest::newRow("surrounding spaces") << qint64(5) << QStringLiteral(" 卧虎藏龙 ");
    QTest::newRow("same title, first") << qint64(6) << QStringLiteral("卧虎藏龙");
    QTest::newRow("same title, second") << qint64(7) << QStringLiteral("卧虎藏龙");
    QTest::newRow("empty title") << qint64(8) << QStringLiteral("");
    QTest::newRow("no such row") << qint64(9) << QString();
    QTest::newRow("row id 0") << qint64(0) << QString();
}

void CatalogQueriesTest::fetchReadsTheRow()
{
    QFETCH(qint64, rowid);
    QFETCH(QString, title);

    const QStringList titles{"霸王别姬", "O'Brien's 故事", "100%", "'); DELETE FROM mov; --", " 卧虎藏龙 ",
                             "卧虎藏龙", "卧虎藏龙", ""};
    for (qsizetype row = 0; row < titles.size(); ++row)
        m_raw->insert({QStringLiteral("剧情"), QStringLiteral("ul"), titles[row], QStringLiteral("man"),
                       QStringLiteral("page"), QStringLiteral("2001-02-03"), QStringLiteral("#%1").arg(row + 1)});
    const CatalogConnection& catalog = open();

    const auto fetched = FetchMovie(catalog, rowid);
    QVERIFY(fetched.ok());
    if (title.isNull()) {
        QCOMPARE(fetched.value(), std::nullopt);
    } else {
        QVERIFY(fetched.value().has_value());
        QCOMPARE(*fetched.value(), (MovieRecord{"剧情", "ul", title, "man", "page", "2001-02-03",
                                                QStringLiteral("#%1").arg(rowid)}));
    }
    QCOMPARE(m_raw->single(QStringLiteral("SELECT count(*) FROM mov")), QString::number(titles.size()));
}

void CatalogQueriesTest::fetchLeavesCatalogUnlocked()
{
    m_raw->insert({"动作", "", "英雄", "", "", "", "第一部"});
    m_raw->insert({"动作", "", "英雄", "", "", "", "第二部"});
    const CatalogConnection& catalog = open();

    // The fetch reads one row of two; it must not keep the read open, or the
    // media server could not write until the next fetch.
    QVERIFY(FetchMovie(catalog, 1).value().has_value());
    QVERIFY(ListMovies(catalog).ok());
    QVERIFY(ListTypes(catalog).ok());
    QCOMPARE(m_raw->tryExec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT")), 0);
}

QTEST_GUILESS_MAIN(CatalogQueriesTest)
#include "tst_catalog_queries.moc"
