/*
 * Fills a catalog with a reproducible set of generated movies and reads one title back from it.
 * WriteLargeCatalog first lets the store create the catalog, then writes the rows straight through
 * SQLite in one transaction. Every text comes from a Generator seeded by the movie count, so the
 * same count gives the same rows. The word lists below feed the Generator's picks. MiddleTitle
 * reopens the catalog through the store and takes the title at the middle of its listing.
 */
#include "LargeCatalog.h"

#include "CatalogStore.h"

#include <QDir>
#include <QStringList>

#include <sqlite3.h>

#include <random>

namespace selvaro::bench {

namespace {

// Thirty types, matching TypeCount in the header; each movie takes one at random.
const QStringList Types = {
    QStringLiteral("动作"),   QStringLiteral("喜剧"),   QStringLiteral("爱情"),   QStringLiteral("科幻"),
    QStringLiteral("恐怖"),   QStringLiteral("悬疑"),   QStringLiteral("犯罪"),   QStringLiteral("战争"),
    QStringLiteral("历史"),   QStringLiteral("传记"),   QStringLiteral("动画"),   QStringLiteral("纪录片"),
    QStringLiteral("家庭"),   QStringLiteral("儿童"),   QStringLiteral("音乐"),   QStringLiteral("歌舞"),
    QStringLiteral("武侠"),   QStringLiteral("古装"),   QStringLiteral("奇幻"),   QStringLiteral("冒险"),
    QStringLiteral("灾难"),   QStringLiteral("西部"),   QStringLiteral("运动"),   QStringLiteral("剧情"),
    QStringLiteral("惊悚"),   QStringLiteral("黑色电影"), QStringLiteral("短片"), QStringLiteral("戏曲"),
    QStringLiteral("青春"),   QStringLiteral("公路"),
};

const QStringList TitleStarts = {
    QStringLiteral("江湖"), QStringLiteral("长街"), QStringLiteral("海上"), QStringLiteral("北方"), QStringLiteral("南方"),
    QStringLiteral("午夜"), QStringLiteral("黄金"), QStringLiteral("沉默的"), QStringLiteral("最后的"), QStringLiteral("远方的"),
    QStringLiteral("少年"), QStringLiteral("城市"), QStringLiteral("星辰"), QStringLiteral("雨中"), QStringLiteral("东京"),
    QStringLiteral("香江"), QStringLiteral("天空"), QStringLiteral("迷雾"), QStringLiteral("消失的"), QStringLiteral("第七"),
    QStringLiteral("寂静"), QStringLiteral("无名"), QStringLiteral("老街"), QStringLiteral("秘密"), QStringLiteral("银色"),
    QStringLiteral("红色"), QStringLiteral("白夜"), QStringLiteral("荒原"), QStringLiteral("风中"), QStringLiteral("归来的"),
    QStringLiteral("燃烧的"), QStringLiteral("大漠"), QStringLiteral("深海"), QStringLiteral("雪山"), QStringLiteral("小城"),
    QStringLiteral("霓虹"), QStringLiteral("旧日"), QStringLiteral("孤岛"), QStringLiteral("天涯"), QStringLiteral("末日"),
};

const QStringList TitleMiddles = {
    QStringLiteral("追风"), QStringLiteral("明月"), QStringLiteral("往事"), QStringLiteral("来信"), QStringLiteral("危机"),
    QStringLiteral("迷城"), QStringLiteral("传说"), QStringLiteral("行动"), QStringLiteral("约定"), QStringLiteral("逃亡"),
    QStringLiteral("英雄"), QStringLiteral("家族"), QStringLiteral("旅程"), QStringLiteral("猎人"), QStringLiteral("刺客"),
    QStringLiteral("歌声"), QStringLiteral("列车"), QStringLiteral("花园"), QStringLiteral("少女"), QStringLiteral("侦探"),
    QStringLiteral("使命"), QStringLiteral("边境"), QStringLiteral("灯塔"), QStringLiteral("王朝"), QStringLiteral("战场"),
    QStringLiteral("信使"), QStringLiteral("影子"), QStringLiteral("密码"), QStringLiteral("围城"), QStringLiteral("天使"),
    QStringLiteral("浪子"), QStringLiteral("囚徒"), QStringLiteral("梦境"), QStringLiteral("钟声"), QStringLiteral("黎明"),
};

// The four empty strings make a title end with no suffix in 4 of 14 picks; the other entries
// append a sequel number or a phrase.
const QStringList TitleEnds = {
    QString(), QString(), QString(), QString(), QStringLiteral("2"), QStringLiteral("3"),
    QStringLiteral("之谜"), QStringLiteral("风云"), QStringLiteral("：终章"), QStringLiteral("：前传"),
    QStringLiteral("记"), QStringLiteral("外传"), QStringLiteral("：重生"), QStringLiteral("之夜"),
};

const QStringList Surnames = {
    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈"),
    QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"), QStringLiteral("周"), QStringLiteral("吴"),
    QStringLiteral("徐"), QStringLiteral("孙"), QStringLiteral("胡"), QStringLiteral("朱"), QStringLiteral("高"),
    QStringLiteral("林"), QStringLiteral("何"), QStringLiteral("郭"), QStringLiteral("马"), QStringLiteral("欧阳"),
};

const QStringList GivenNames = {
    QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("秀英"), QStringLiteral("敏"),
    QStringLiteral("静"), QStringLiteral("强"), QStringLiteral("磊"), QStringLiteral("晓明"), QStringLiteral("婷"),
    QStringLiteral("子涵"), QStringLiteral("浩然"), QStringLiteral("雨桐"), QStringLiteral("嘉怡"), QStringLiteral("志远"),
    QStringLiteral("若雪"), QStringLiteral("天佑"), QStringLiteral("思琪"), QStringLiteral("建国"), QStringLiteral("小满"),
};

// Each template holds %1 for a person, %2 for the title, or both; Synopsis fills them in.
const QStringList Sentences = {
    QStringLiteral("%1在一座偏远的小镇上长大，从未想过自己会卷入一场关乎%2的风波。"),
    QStringLiteral("一封迟到了二十年的来信，让%1踏上了寻找%2的旅程。"),
    QStringLiteral("当%2的真相逐渐浮出水面，所有人都不得不重新面对自己的过去。"),
    QStringLiteral("%1与多年未见的老友重逢，却发现对方早已不是当年的模样。"),
    QStringLiteral("在这个被大雨笼罩的夜晚，%1必须在天亮之前做出选择。"),
    QStringLiteral("影片以细腻的镜头语言描绘了%2背后普通人的悲欢离合。"),
    QStringLiteral("一次意外让%1获得了看见%2的能力，生活从此天翻地覆。"),
    QStringLiteral("为了守护%2，%1与一群性格迥异的伙伴展开了一场惊心动魄的冒险。"),
    QStringLiteral("故事跨越三十年，讲述了两代人围绕%2的爱恨纠葛。"),
    QStringLiteral("导演用冷静克制的手法，呈现了%1在困境中的挣扎与成长。"),
};

// Source of all generated texts: every value comes from one Mersenne Twister, so the same seed and
// the same sequence of calls give the same output.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    const QString& Pick(const QStringList& list)
    {
        // Picks uniformly from the whole list; the list must not be empty, since the range would
        // then be 0..-1.
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(m_random)];
    }
    // Both bounds are inclusive.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    QString Person() { return Pick(Surnames) + Pick(GivenNames); }
    QString Title() { return Pick(TitleStarts) + Pick(TitleMiddles) + Pick(TitleEnds); }

    QString Synopsis(const QString& title)
    {
        QString text;
        // Two to five sentences, joined with no separator.
        const int sentences = Between(2, 5);
        for (int i = 0; i < sentences; ++i)
            text += QString(Pick(Sentences)).replace(QLatin1String("%1"), Person()).replace(QLatin1String("%2"), title);
        return text;
    }

    QString Date()
    {
        // Days stop at 28 so that every month is valid; month and day are zero-padded, e.g. year
        // 2013, month 4 and day 7 give 2013-04-07.
        return QStringLiteral("%1-%2-%3")
            .arg(Between(2000, 2024))
            .arg(Between(1, 12), 2, 10, QLatin1Char('0'))
            .arg(Between(1, 28), 2, 10, QLatin1Char('0'));
    }

private:
    std::mt19937 m_random;
};

// Text of the latest failure on the connection.
QString SqliteError(sqlite3* database)
{
    return QString::fromUtf8(sqlite3_errmsg(database));
}

} // namespace

QString WriteLargeCatalog(const QString& folder, int movies)
{
    {
        // Opened through the store only so that it creates the catalog file with its table and
        // index; the scope closes this connection before the raw one below opens the file.
        Result<CatalogConnection> created = OpenCatalog(folder);
        if (!created)
            return created.failure().description;
    }
    const QByteArray path = QDir(folder).filePath(QString::fromUtf8(CatalogFileName)).toUtf8();
    sqlite3* database = nullptr;
    // READWRITE without CREATE, so the file must already exist, which the store's open above
    // arranges; on a failed open the handle's message is read before it is closed.
    if (sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString error = SqliteError(database);
        sqlite3_close(database);
        return error;
    }
    // One transaction around all the inserts, so the rows are committed once at the end instead of
    // one by one.
    sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused for every row; the seven placeholders take the texts array below in
    // order.
    sqlite3_prepare_v2(database, "INSERT INTO mov (type, ul, name, man, page, date, note) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    // Seeded by the movie count, so the same count writes the same catalog.
    Generator generate(20240601u + unsigned(movies));
    QString error;
    // Stops at the first failed insert; that error then skips the commit below.
    for (int movie = 0; movie < movies && error.isEmpty(); ++movie) {
        const QString title = generate.Title();
        const QString actors = generate.Person() + QStringLiteral("；") + generate.Person() + QStringLiteral("；") + generate.Person();
        // The file and picture paths number the movie with six zero-padded digits, e.g. movie 42
        // gives movie000042.mp4 and movie000042.jpg; the synopsis reuses this movie's title.
        const QByteArray texts[7] = {
            generate.Pick(Types).toUtf8(),
            QStringLiteral("\\\\mediasrv\\mov\\movie%1.mp4").arg(movie, 6, 10, QLatin1Char('0')).toUtf8(),
            title.toUtf8(),
            actors.toUtf8(),
            QStringLiteral("\\\\mediasrv\\pic\\movie%1.jpg").arg(movie, 6, 10, QLatin1Char('0')).toUtf8(),
            generate.Date().toUtf8(),
            generate.Synopsis(title).toUtf8(),
        };
        for (int column = 0; column < 7; ++column)
            sqlite3_bind_text(insert, column + 1, texts[column].constData(), int(texts[column].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            error = SqliteError(database);
        // Rewinds the statement for the next row; the next iteration's binds replace these values.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Committed only when every insert succeeded.
    if (error.isEmpty() && sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = SqliteError(database);
    sqlite3_close(database);
    return error;
}

QString MiddleTitle(const QString& folder)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder);
    if (!catalog)
        return QString();
    const auto movies = ListMovies(catalog.value());
    // The listing's order decides which movie is in the middle: size / 2 picks index 2 of 5 movies
    // and also index 2 of 4. An unopenable catalog, a failed listing or an empty one gives an
    // empty string.
    return movies && !movies.value().empty() ? movies.value()[movies.value().size() / 2].name : QString();
}

} // namespace selvaro::bench
