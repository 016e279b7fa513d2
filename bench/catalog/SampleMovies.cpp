/*
 * Builds deterministic sample movie records from fixed word lists: one mt19937 seeded by the
 * caller makes every choice, so the same seed and count always give the same movies. Each record
 * gets a random type, a title made of head, link and tail words plus its index, one or two media
 * paths, two to five actor names, an image path, a date and a note of joined phrases. Every value
 * is drawn in a fixed order, so inserting or reordering one draw changes all the movies after it.
 */
#include "SampleMovies.h"

#include <QDate>

#include <random>

namespace selvaro::bench {

namespace {

const char16_t* const Types[] = {
    u"爱情", u"动作", u"喜剧", u"战争", u"科幻", u"恐怖", u"悬疑", u"犯罪", u"剧情", u"动画",
    u"纪录片", u"武侠", u"古装", u"历史", u"传记", u"奇幻", u"冒险", u"家庭", u"音乐", u"歌舞",
    u"西部", u"运动", u"灾难", u"惊悚", u"青春", u"儿童", u"戏曲", u"短片", u"警匪", u"文艺"};

const char16_t* const TitleHeads[] = {
    u"长夜", u"春风", u"孤城", u"天涯", u"红尘", u"江湖", u"月光", u"北方", u"海上", u"山河",
    u"星辰", u"烈火", u"寒江", u"故乡", u"少年", u"白马", u"金陵", u"长安", u"雾都", u"边城"};
const char16_t* const TitleLinks[] = {u"", u"的", u"之", u"与", u"里的", u"上的"};
const char16_t* const TitleTails[] = {
    u"归途", u"往事", u"秘密", u"传奇", u"约定", u"告别", u"追踪", u"风暴", u"誓言", u"花开",
    u"迷局", u"守望", u"黎明", u"远行", u"密码", u"记忆", u"战歌", u"恋人", u"英雄", u"梦想"};

const char16_t* const Surnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"周", u"吴",
                                    u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何", u"林", u"罗", u"梁"};
const char16_t* const GivenNames[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强", u"磊", u"军", u"洋",
                                      u"勇", u"艳", u"杰", u"娟", u"涛", u"明", u"超", u"秀英", u"霞", u"平",
                                      u"晓东", u"子怡", u"家辉", u"德华", u"嘉玲", u"志明", u"雪梅", u"建国"};

const char16_t* const Phrases[] = {
    u"一个普通的小镇青年，",       u"在一次意外中卷入了一场阴谋，", u"为了寻找失散多年的亲人，",
    u"他踏上了漫长的旅程。",       u"她隐藏着不为人知的过去，",     u"两人在战火中相识相知，",
    u"却不得不面对命运的抉择。",   u"警方展开了一场紧张的追捕，",   u"而真相远比想象的更加复杂。",
    u"影片讲述了一段感人的故事，", u"在繁华都市的背后，",           u"一群年轻人追逐着各自的梦想。",
    u"古老的传说再次被唤醒，",     u"家族的恩怨延续了三代，",       u"最终他们找到了彼此。"};

// Picks one element uniformly, with an index from 0 to N − 1.
template <typename T, std::size_t N>
const T& pick(const T (&items)[N], std::mt19937& random)
{
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Two draws: one surname, then one given name.
QString personName(std::mt19937& random)
{
    return QString::fromUtf16(pick(Surnames, random)) + QString::fromUtf16(pick(GivenNames, random));
}

} // namespace

// All 30 types, in the order of the Types table.
QStringList sampleTypes()
{
    QStringList types;
    for (const char16_t* type : Types)
        types.append(QString::fromUtf16(type));
    return types;
}

std::vector<MovieRecord> sampleMovies(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // Dates fall between this day and 6,999 days after it.
    const QDate firstDay(2003, 1, 1);
    std::vector<MovieRecord> movies;
    movies.reserve(count);
    for (int i = 0; i < count; ++i) {
        MovieRecord movie;
        movie.type = QString::fromUtf16(pick(Types, random));
        movie.name = QString::fromUtf16(pick(TitleHeads, random)) + QString::fromUtf16(pick(TitleLinks, random))
                     + QString::fromUtf16(pick(TitleTails, random));
        // Roughly one title in three gets a number from 2 to 10 appended.
        if (random() % 3 == 0)
            movie.name += QString::number(random() % 9 + 2);
        // Example: movie 5 ends in "（5）", so no two titles are equal even when their words are.
        movie.name += QStringLiteral("（%1）").arg(i); // titles stay distinct
        // One or two parts, joined by ';', each a path ending in -CD1 or -CD2 under the type's
        // folder.
        const int parts = int(random() % 2) + 1;
        for (int part = 1; part <= parts; ++part) {
            if (part > 1)
                movie.ul += QLatin1Char(';');
            movie.ul += QStringLiteral("\\\\mediaserver\\movies\\%1\\%2-CD%3.rmvb")
                            .arg(movie.type, movie.name)
                            .arg(part);
        }
        // Two to five actors, separated by "、".
        const int actors = int(random() % 4) + 2;
        for (int actor = 0; actor < actors; ++actor) {
            if (actor > 0)
                movie.man += QStringLiteral("、");
            movie.man += personName(random);
        }
        movie.page = QStringLiteral("\\\\mediaserver\\images\\%1.jpg").arg(i);
        movie.date = firstDay.addDays(random() % 7000).toString(QStringLiteral("yyyy-MM-dd"));
        // Four to eleven phrases, appended without any separator.
        const int sentences = int(random() % 8) + 4;
        for (int sentence = 0; sentence < sentences; ++sentence)
            movie.note += QString::fromUtf16(pick(Phrases, random));
        movies.push_back(std::move(movie));
    }
    return movies;
}

} // namespace selvaro::bench
