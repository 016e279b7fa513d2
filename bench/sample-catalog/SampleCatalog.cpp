/*
 * Generates a reproducible sample movie catalog. Fixed word lists feed small picking helpers that
 * build each field, and SampleMovieSource::Next assembles one movie at a time from a single seeded
 * std::mt19937. Each value depends on the order of draws from that generator, so a seed repeats
 * its movies only while the fields keep being drawn in the same order. WriteCatalog appends movies
 * to a catalog file through SQLite in one transaction. CachedSampleCatalog keeps one finished
 * catalog per count and seed under a cache folder, building it in a scratch folder first.
 */
#include "bench/sample-catalog/SampleCatalog.h"

#include "catalog/CatalogStore.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace selvaro::bench {

namespace {

// The 30 types, as many as SampleTypeCount says; Next picks one uniformly for each movie and also
// uses it as a folder in the movie's file path.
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

// A title is a start, a middle and an end. With 40 starts, 35 middles and 11 different ends (the
// four empty ones count once) there are at most 15,400 distinct titles, so larger catalogs rely on
// Next's numbering of repeats.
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

// Four of the fourteen ends are empty, so about 2 titles in 7 get no ending.
const QStringList TitleEnds = {
    QString(), QString(), QString(), QString(), QStringLiteral("2"), QStringLiteral("3"),
    QStringLiteral("之谜"), QStringLiteral("风云"), QStringLiteral("：终章"), QStringLiteral("：前传"),
    QStringLiteral("记"), QStringLiteral("外传"), QStringLiteral("：重生"), QStringLiteral("之夜"),
};

// 20 surnames and 20 given names give at most 400 person names, so actors repeat across movies.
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

// %1 stands for a person and %2 for the title; some sentences hold only one of the two, which is
// why Synopsis uses replace rather than arg.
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

// Draws an index in 0..size-1, both ends included; every list here is non-empty, as that range
// needs. The result refers into the list itself, so callers copy it before changing it.
const QString& Pick(const QStringList& list, std::mt19937& random)
{
    return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random)];
}

// Both bounds are included: Between(1, 2, random) gives 1 or 2.
int Between(int low, int high, std::mt19937& random)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Two statements, as in Title, so the surname is drawn before the given name.
QString Person(std::mt19937& random)
{
    QString name = Pick(Surnames, random);
    return name + Pick(GivenNames, random);
}

QString Title(std::mt19937& random)
{
    // One pick after another, so a seed gives the same titles whatever order
    // a compiler evaluates the operands of + in.
    QString title = Pick(TitleStarts, random);
    title += Pick(TitleMiddles, random);
    return title + Pick(TitleEnds, random);
}

// The first actor plus count − 1 more, joined by a full-width semicolon: a count of 3 adds two
// more names, giving three names and two separators.
QString Actors(std::mt19937& random)
{
    QString actors = Person(random);
    for (int count = Between(2, 5, random); count > 1; --count)
        actors += QStringLiteral("；") + Person(random);
    return actors;
}

// One or two parts on the server's movie share, joined by ";".
QString MovieFiles(const QString& type, const QString& title, std::mt19937& random)
{
    // One part gives one path with no CD suffix; two parts give the -CD1 and -CD2 paths of the
    // same type folder and title, joined by ';'.
    const int parts = Between(1, 2, random);
    if (parts == 1)
        return QStringLiteral("\\\\mediaserver\\movies\\%1\\%2.rmvb").arg(type, title);
    QStringList files;
    for (int part = 1; part <= parts; ++part)
        files.append(QStringLiteral("\\\\mediaserver\\movies\\%1\\%2-CD%3.rmvb").arg(type, title).arg(part));
    return files.join(QLatin1Char(';'));
}

QString Synopsis(const QString& title, std::mt19937& random)
{
    QString text;
    // Each sentence is a copy of the list's entry, so replace leaves the list alone, and a
    // sentence lacking %1 or %2 stays as it is. A new person is drawn for every sentence, whether
    // or not it uses %1.
    for (int count = Between(2, 5, random); count > 0; --count)
        text += QString(Pick(Sentences, random))
                    .replace(QLatin1String("%1"), Person(random))
                    .replace(QLatin1String("%2"), title);
    return text;
}

QString Date(std::mt19937& random)
{
    // Days stop at 28, so every month gives a real date; month and day are zero-padded to two
    // digits, so 4 and 7 become 04 and 07.
    return QStringLiteral("%1-%2-%3")
        .arg(Between(2000, 2024, random))
        .arg(Between(1, 12, random), 2, 10, QLatin1Char('0'))
        .arg(Between(1, 28, random), 2, 10, QLatin1Char('0'));
}

// The message of the latest failed call on that connection, so it has to be read before the
// connection is closed.
QString SqliteError(sqlite3* database)
{
    return QString::fromUtf8(sqlite3_errmsg(database));
}

} // namespace

QStringList SampleTypes()
{
    return Types;
}

MovieRecord SampleMovieSource::Next()
{
    // Counting from 1: the first movie has index 1 and the picture movie000001.jpg, zero-padded to
    // six digits.
    ++m_index;
    MovieRecord movie;
    movie.type = Pick(Types, m_random);
    // The editor finds a movie by its title, so a catalog keeps them apart; a
    // remake gets its number, as an operator would add one.
    movie.name = Title(m_random);
    // Only a repeat gets the suffix. A title seen again as the 900th movie becomes the title plus
    // （900）, and that suffixed name is remembered too.
    if (m_titles.contains(movie.name))
        movie.name += QStringLiteral("（%1）").arg(m_index);
    m_titles.insert(movie.name);
    // Files, actors, picture, date and synopsis are drawn in this order; changing the order
    // changes every later movie of a seed.
    movie.ul = MovieFiles(movie.type, movie.name, m_random);
    movie.man = Actors(m_random);
    movie.page = QStringLiteral("\\\\mediaserver\\images\\movie%1.jpg").arg(m_index, 6, 10, QLatin1Char('0'));
    movie.date = Date(m_random);
    movie.note = Synopsis(movie.name, m_random);
    return movie;
}

std::vector<MovieRecord> SampleMovies(int count, std::uint32_t seed)
{
    SampleMovieSource source(seed);
    std::vector<MovieRecord> movies;
    // A negative count is treated as zero, so the vector stays empty and nothing huge is reserved.
    movies.reserve(std::size_t(std::max(count, 0)));
    for (int index = 0; index < count; ++index)
        movies.push_back(source.Next());
    return movies;
}

QString WriteSampleCatalog(const QString& folder, int count, std::uint32_t seed)
{
    SampleMovieSource source(seed);
    // The index is ignored: WriteCatalog asks for movies 0 to count − 1 in order, which is the
    // order Next gives them.
    return WriteCatalog(folder, count, [&](int) { return source.Next(); });
}

QString CachedSampleCatalog(const QString& cacheRoot, int count, QString& error, std::uint32_t seed)
{
    // For example, 50,000 movies with seed 7 live in movies-50000-seed-7.
    const QString name = QStringLiteral("movies-%1-seed-%2").arg(count).arg(seed);
    QDir root(cacheRoot);
    const QString folder = root.filePath(name);
    // The catalog file appears in the final folder only through the rename of a finished scratch
    // folder, so its presence means a whole catalog.
    if (QFile::exists(QDir(folder).filePath(QString::fromUtf8(CatalogFileName))))
        return folder;
    const QString scratch = root.filePath(name + QStringLiteral(".partial"));
    // Clears whatever a stopped run left in the scratch folder before writing again.
    QDir(scratch).removeRecursively();
    if (!QDir().mkpath(scratch)) {
        error = QStringLiteral("cannot make %1").arg(scratch);
        return QString();
    }
    // On failure the scratch folder stays, and the next call removes it first.
    error = WriteSampleCatalog(scratch, count, seed);
    if (!error.isEmpty())
        return QString();
    if (!root.rename(name + QStringLiteral(".partial"), name)) {
        error = QStringLiteral("cannot move %1 into place").arg(scratch);
        return QString();
    }
    return folder;
}

QString WriteCatalog(const QString& folder, int count, const std::function<MovieRecord(int)>& movieAt)
{
    {
        // The store makes the file with its table and index; its connection goes out of scope at
        // the closing brace, before SQLite opens the same file below.
        Result<CatalogConnection> created = OpenCatalog(folder);
        if (!created)
            return created.failure().description;
    }
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromUtf8(CatalogFileName)));
    sqlite3* database = nullptr;
    // Opens read-write without the create flag, so the file the store made must exist. A failed
    // open can still hand back a handle, whose message is read before it is closed.
    if (sqlite3_open_v2(path.constData(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString error = SqliteError(database);
        sqlite3_close(database);
        return error;
    }
    QString error;
    // Every later step runs only while error is empty, so the first failure is the one returned.
    if (sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = SqliteError(database);
    sqlite3_stmt* insert = nullptr;
    if (error.isEmpty()
        && sqlite3_prepare_v2(database,
                              "INSERT INTO mov (type, ul, name, man, page, date, note) VALUES (?, ?, ?, ?, ?, ?, ?)",
                              -1, &insert, nullptr)
               != SQLITE_OK)
        error = SqliteError(database);
    for (int index = 0; index < count && error.isEmpty(); ++index) {
        const MovieRecord movie = movieAt(index);
        // The UTF-8 copies live until the row is stepped, and SQLITE_TRANSIENT makes SQLite take
        // its own copy at bind.
        const QByteArray texts[7] = {movie.type.toUtf8(), movie.ul.toUtf8(),   movie.name.toUtf8(), movie.man.toUtf8(),
                                     movie.page.toUtf8(), movie.date.toUtf8(), movie.note.toUtf8()};
        // SQLite numbers parameters from 1, hence column + 1, for the seven columns in the
        // statement's order.
        for (int column = 0; column < 7; ++column)
            sqlite3_bind_text(insert, column + 1, texts[column].constData(), int(texts[column].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            error = SqliteError(database);
        // Resets so the statement can run again; the next row's binds overwrite all seven values.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Without a COMMIT, closing the connection rolls the open transaction back, so a failed write
    // adds no movies.
    if (error.isEmpty() && sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        error = SqliteError(database);
    sqlite3_close(database);
    return error;
}

} // namespace selvaro::bench
