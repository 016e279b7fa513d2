// Matching typed text against the movies' type, title, actors and date.
#include "search/PinyinTable.h"
#include "search/SearchIndex.h"

#include <QElapsedTimer>
#include <QTest>

using namespace selvaro::search;

namespace {

// The four texts of one movie, as UTF-8 literals converted when the index is built.
struct TestMovie
{
    const char* type;
    const char* title;
    const char* actors;
    const char* date;
};

// Position in this array is the movie number the index reports. The rows cover polyphonic
// characters (长, 乐, 重, 行), 女 for nü, full-width letters, regular-expression characters and a
// character outside the basic plane.
const TestMovie Movies[] = {
    {"动作", "英雄", "李连杰 梁朝伟", "2003-01-05"},
    {"剧情", "大江大河", "王凯", "2018-12-03"},
    {"喜剧", "长安十二时辰", "雷佳音", "2019-06-27"},
    {"音乐", "快乐的歌", "未知", "2020-01-01"},
    {"剧情", "重庆森林", "王菲", "1994-07-14"},
    {"动作", "行者", "张三", "2001-02-03"},
    {"科幻", "花样年华", "张曼玉", "2000-09-29"},
    {"纪录片", "ABC Ｆｕｌｌ Width", "Tom (Jr.)", "1999-09-09"},
    {"其他", "a.*b [x] \"q\" \\path", "", "2010-10-10"},
    {"其他", "𠀀𠀁 outside", "", "2011-11-11"},
    {"儿童", "女儿国", "", "2012-12-12"},
};

// Adds the movies in array order, so movie i in any match is Movies[i].
SearchIndex BuildIndex()
{
    SearchIndex index;
    for (const TestMovie& movie : Movies)
        index.Add(QString::fromUtf8(movie.type), QString::fromUtf8(movie.title), QString::fromUtf8(movie.actors),
                  QString::fromUtf8(movie.date));
    return index;
}

// Reduces each movie number modulo the array size, so the SharingTexts copies map back to their
// titles. With 11 movies, number 22 (copy 2, movie 0) gives "英雄".
QStringList Titles(const std::vector<int>& movies)
{
    QStringList titles;
    for (const int movie : movies)
        titles.append(QString::fromUtf8(Movies[std::size_t(movie) % std::size(Movies)].title));
    return titles;
}

// The movies many times over, their types and dates kept once each, as the
// window's listing keeps them: a search matches those once for all movies.
class SharingTexts final : public SearchTexts
{
public:
    // 8 copies of 11 movies gives a Count of 88.
    static constexpr int Copies = 8;

    // First collects each distinct type and date once, in first-seen order; "动作" appears twice in
    // Movies but once here. Then it appends every copy's own title and actors with the two places
    // of its type and date.
    SharingTexts()
    {
        for (const TestMovie& movie : Movies) {
            for (const char* shared : {movie.type, movie.date})
                if (!m_shared.contains(QString::fromUtf8(shared)))
                    m_shared.append(QString::fromUtf8(shared));
        }
        for (int copy = 0; copy < Copies; ++copy) {
            for (const TestMovie& movie : Movies) {
                m_own.push_back({QString::fromUtf8(movie.title), QString::fromUtf8(movie.actors)});
                // indexOf always finds the text, since the loop above added every type and date.
                m_places.push_back({std::size_t(m_shared.indexOf(QString::fromUtf8(movie.type))),
                                    std::size_t(m_shared.indexOf(QString::fromUtf8(movie.date)))});
            }
        }
    }
    std::size_t Count() const override { return m_own.size(); }
    // Rebuilds a movie's full texts from its own pair and its two shared entries, so it must agree
    // with SplitOf for the same movie.
    MovieTexts Of(std::size_t movie) const override
    {
        return {m_own[movie][0], m_own[movie][1], Shared(m_places[movie][0]), Shared(m_places[movie][1])};
    }
    std::size_t SharedCount() const override { return std::size_t(m_shared.size()); }
    QStringView Shared(std::size_t at) const override { return m_shared[qsizetype(at)]; }
    // Gives the index the own texts apart from the positions in Shared, so a shared type or date
    // can be matched once for all movies using it.
    Split SplitOf(std::size_t movie) const override
    {
        return {{m_own[movie][0], m_own[movie][1]}, m_places[movie]};
    }

private:
    // Per movie, its title and actors.
    std::vector<std::array<QString, 2>> m_own;
    // Per movie, the positions of its type and date in m_shared.
    std::vector<std::array<std::size_t, 2>> m_places;
    // Each distinct type and date once; Copies does not change its size.
    QStringList m_shared;
};

} // namespace

class SearchIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void matching_data();
    void matching();
    void narrowing();
    void nextLetters_data();
    void nextLetters();
    void addedLetter_data();
    void addedLetter();
    void longText();
};

// The generated table knows every reading of the polyphonic characters.
void SearchIndexTest::readings_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("长") << QStringLiteral("长") << QStringList{"chang", "zhang"};
    QTest::newRow("乐") << QStringLiteral("乐") << QStringList{"le", "yue"};
    QTest::newRow("重") << QStringLiteral("重") << QStringList{"chong", "zhong"};
    QTest::newRow("行") << QStringLiteral("行") << QStringList{"hang", "xing"};
    QTest::newRow("女: nü as nv and nu") << QStringLiteral("女") << QStringList{"nv", "nu"};
    QTest::newRow("outside the basic plane") << QStringLiteral("𠀀") << QStringList{"he"};
}

// toUcs4 makes 𠀀 one code point rather than a surrogate pair. A set of 0 means the table has no
// readings for it. The check only needs each expected reading among them, and prints every reading
// found on failure.
void SearchIndexTest::readings()
{
    QFETCH(QString, character);
    QFETCH(QStringList, expected);
    const auto& table = selvaro::pinyin::PinyinTable::Instance();
    const quint16 set = table.ReadingSet(character.toUcs4().front());
    QVERIFY(set != 0);
    QStringList readings;
    for (const std::string_view reading : table.Readings(set))
        readings.append(QString::fromLatin1(reading.data(), qsizetype(reading.size())));
    for (const QString& reading : expected)
        QVERIFY2(readings.contains(reading), qPrintable(readings.join(QLatin1Char(' '))));
}

void SearchIndexTest::matching_data()
{
    // Expected titles are listed in Movies order, the order in which Matching returns movies.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    const auto titles = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* title : list)
            result.append(QString::fromUtf8(title));
        return result;
    };
    QTest::newRow("Chinese substring") << "英" << titles({"英雄"});
    QTest::newRow("syllables") << "yingxiong" << titles({"英雄"});
    QTest::newRow("initials") << "yx" << titles({"英雄"});
    QTest::newRow("initials of four") << "djdh" << titles({"大江大河"});
    QTest::newRow("syllable then character") << "ying雄" << titles({"英雄"});
    QTest::newRow("syllable then character 2") << "hua样" << titles({"花样年华"});
    QTest::newRow("syllable and initial") << "yingx" << titles({"英雄"});
    QTest::newRow("polyphonic chang") << "changan" << titles({"长安十二时辰"});
    QTest::newRow("polyphonic zhang") << "zhangan" << titles({"长安十二时辰"});
    QTest::newRow("乐 as le") << "kuaile" << titles({"快乐的歌"});
    QTest::newRow("乐 as yue") << "yinyue" << titles({"快乐的歌"});
    QTest::newRow("重 as chong") << "chongqing" << titles({"重庆森林"});
    QTest::newRow("重 as zhong") << "zhongqing" << titles({"重庆森林"});
    QTest::newRow("行 as xing and hang") << "xingzhe" << titles({"行者"});
    QTest::newRow("行 as hang") << "hangzhe" << titles({"行者"});
    QTest::newRow("actors") << "梁朝伟" << titles({"英雄"});
    QTest::newRow("actors by pinyin") << "wangfei" << titles({"重庆森林"});
    QTest::newRow("type") << "kehuan" << titles({"花样年华"});
    QTest::newRow("date") << "2003-01" << titles({"英雄"});
    // Each space-separated word must match some text of the same movie: "dongzuo" the type 动作 and
    // "lilianjie" the actors of 英雄.
    QTest::newRow("every word, any text") << "dongzuo lilianjie" << titles({"英雄"});
    QTest::newRow("a word not found") << "dongzuo wangfei" << QStringList();
    QTest::newRow("ASCII case") << "abc full" << titles({"ABC Ｆｕｌｌ Width"});
    QTest::newRow("full-width typed") << "ＡＢＣ" << titles({"ABC Ｆｕｌｌ Width"});
    QTest::newRow("full-width space splits") << "abc　width" << titles({"ABC Ｆｕｌｌ Width"});
    QTest::newRow("regular-expression characters") << "a.*b" << titles({"a.*b [x] \"q\" \\path"});
    // The title holds "a.*b", not "a.b", so a dot matching any character would wrongly find it.
    QTest::newRow("dot is no wildcard") << "a.b" << QStringList();
    QTest::newRow("brackets") << "[x]" << titles({"a.*b [x] \"q\" \\path"});
    QTest::newRow("quotes") << "\"q\"" << titles({"a.*b [x] \"q\" \\path"});
    QTest::newRow("backslash") << "\\path" << titles({"a.*b [x] \"q\" \\path"});
    QTest::newRow("parenthesis") << "(jr.)" << titles({"ABC Ｆｕｌｌ Width"});
    QTest::newRow("outside the basic plane") << "𠀁" << titles({"𠀀𠀁 outside"});
    // A lone surrogate half must not match the half inside the pair of 𠀀𠀁.
    QTest::newRow("a half surrogate matches nothing else") << QString(QChar(0xD840)) << QStringList();
    QTest::newRow("a low half surrogate matches nothing else") << QString(QChar(0xDC01)) << QStringList();
    QTest::newRow("pinyin, then a character outside the basic plane") << "he𠀁" << titles({"𠀀𠀁 outside"});
    QTest::newRow("U+FFFF, no character, matches no text's end") << QString(QChar(0xFFFF)) << QStringList();
    QTest::newRow("nü typed as nv") << "nver" << titles({"女儿国"});
    // 英雄 is the title and 李 begins the actors, so one word is never matched across two texts.
    QTest::newRow("no match across texts") << "英雄李" << QStringList();
    // Spaces alone make an empty query, which matching() handles before any search.
    QTest::newRow("spaces only: no words, all") << "   " << QStringList();
}

void SearchIndexTest::matching()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const SearchIndex index = BuildIndex();
    const SearchQuery query(typed);
    // Only whitespace-only text may give an empty query; otherwise the search results are
    // compared.
    if (query.IsEmpty()) {
        QVERIFY(typed.trimmed().isEmpty());
        return;
    }
    QCOMPARE(Titles(index.Matching(query)), expected);

    // The same where types and dates are kept once for many movies.
    const SearchIndex sharing(std::make_shared<const SharingTexts>());
    QStringList everyCopy;
    for (int copy = 0; copy < SharingTexts::Copies; ++copy)
        everyCopy += expected;
    QCOMPARE(Titles(sharing.Matching(query)), everyCopy);
}

// Typing on narrows the earlier matches: searching only those finds the same
// movies as searching all.
void SearchIndexTest::narrowing()
{
    // Searches each prefix of "yingxiong" from "y" up. Passing the previous matches as the only
    // candidates must give the same result as a full search, and each result must lie within the
    // previous one.
    const SearchIndex index = BuildIndex();
    const QString typed = QStringLiteral("yingxiong");
    std::vector<int> previous = index.Matching(SearchQuery(typed.left(1)));
    for (qsizetype length = 2; length <= typed.size(); ++length) {
        const SearchQuery query(typed.left(length));
        const std::vector<int> all = index.Matching(query);
        QCOMPARE(index.Matching(query, &previous), all);
        for (const int movie : all)
            QVERIFY(std::find(previous.begin(), previous.end(), movie) != previous.end());
        previous = all;
    }
    QCOMPARE(Titles(previous), QStringList{QStringLiteral("英雄")});
}

// The letters worked out ahead for each movie found give exactly what the
// search of each longer text finds, whatever the letter: within a reading
// (ying → yin), at the next character (yx), after a literal letter (abc f).
void SearchIndexTest::nextLetters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byPinyin");
    for (const char* typed : {"y", "yi", "yin", "ying", "yingx", "zh", "chang", "x", "d", "dongzuo l", "abc", "abc f",
                              "n", "nv", "he", "tom jr", "wa", "liang", "2003-0a", "长a", "a.*b"})
        QTest::newRow(typed) << QString::fromUtf8(typed) << true;
    QTest::newRow("digits: matched literally") << "2003-0" << false;
    QTest::newRow("Chinese only") << "英" << false;
}

// NextLetters gives one mask per movie found, where bit i means the movie still matches once
// letter 'a'+i is typed. For all 26 letters and both indexes, keeping the found movies with that
// bit set must equal a full search of the longer text.
void SearchIndexTest::nextLetters()
{
    QFETCH(QString, typed);
    QFETCH(bool, byPinyin);
    const SearchIndex plain = BuildIndex();
    const SearchIndex sharing(std::make_shared<const SharingTexts>());
    const SearchQuery query(typed);
    for (const SearchIndex* index : {&plain, &sharing}) {
        const std::vector<int> found = index->Matching(query);
        const std::vector<quint32> letters = index->NextLetters(query, found);
        // When the last word is digits or Chinese only, the index gives no masks at all.
        if (!byPinyin) {
            QVERIFY(letters.empty());
            continue;
        }
        QCOMPARE(letters.size(), found.size());
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            const SearchQuery longer(typed + QLatin1Char(letter));
            // AddedLetter yields the bit of the single letter typed, e.g. 'c' gives 1 << 2 = 4.
            const quint32 bit = longer.AddedLetter(query);
            QCOMPARE(bit, 1u << (letter - 'a'));
            std::vector<int> ahead;
            for (std::size_t place = 0; place < found.size(); ++place)
                if (letters[place] & bit)
                    ahead.push_back(found[place]);
            QVERIFY2(ahead == index->Matching(longer),
                     qPrintable(typed + QLatin1Char(letter) + QStringLiteral(": ") + Titles(ahead).join(u'|') + QStringLiteral(" / ")
                                + Titles(index->Matching(longer)).join(u'|')));
        }
    }
}

// The bit is nonzero only when the last word gains exactly one letter a–z, folded from a capital.
// Digits, characters, a new word, a space, two letters or a change elsewhere give 0.
void SearchIndexTest::addedLetter_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<quint32>("bit");
    QTest::newRow("a letter") << "y" << "yi" << quint32(1u << ('i' - 'a'));
    QTest::newRow("a capital, folded") << "y" << "yI" << quint32(1u << ('i' - 'a'));
    QTest::newRow("to the last word") << "a b" << "a bc" << quint32(1u << ('c' - 'a'));
    QTest::newRow("a new word") << "zhang" << "zhang y" << 0u;
    QTest::newRow("a space") << "zhang" << "zhang " << 0u;
    QTest::newRow("a digit") << "y" << "y1" << 0u;
    QTest::newRow("a character") << "ying" << "ying雄" << 0u;
    QTest::newRow("after digits only") << "2003" << "2003a" << 0u;
    QTest::newRow("another word changed") << "a b" << "ax bc" << 0u;
    QTest::newRow("two letters") << "y" << "yin" << 0u;
    QTest::newRow("a letter changed") << "ab" << "ac" << 0u;
    QTest::newRow("too long for pinyin") << QString(62, QLatin1Char('a')) << QString(64, QLatin1Char('a')) << 0u;
    // A word of 63 letters still gets a bit; the letter 'a' gives 1.
    QTest::newRow("the longest pinyin") << QString(62, QLatin1Char('a')) << QString(63, QLatin1Char('a'))
                                        << quint32(1u);
}

void SearchIndexTest::addedLetter()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(quint32, bit);
    QCOMPARE(SearchQuery(after).AddedLetter(SearchQuery(before)), bit);
}

// Ten thousand characters are taken literally, as any other text.
void SearchIndexTest::longText()
{
    // The added movie gets number 11, the array size, since 11 movies were added before it.
    SearchIndex index = BuildIndex();
    // The long title is 10004 characters: 5000 x's, 英雄, then 5000 y's.
    const QString longTitle = QString(5000, QLatin1Char('x')) + QStringLiteral("英雄") + QString(5000, QLatin1Char('y'));
    index.Add(u"类", longTitle, u"", u"");
    const std::vector<int> found = index.Matching(SearchQuery(longTitle));
    QCOMPARE(found, std::vector<int>{int(std::size(Movies))});
    // 10000 x's in a row are not found, because the title holds only 5000 in a row.
    QVERIFY(index.Matching(SearchQuery(QString(10000, QLatin1Char('x')))).empty());
    // No text contains '(' ten thousand times, so this search must find nothing.
    QVERIFY(index.Matching(SearchQuery(QString(10000, QLatin1Char('(')))).empty());
}

QTEST_MAIN(SearchIndexTest)
#include "tst_search_index.moc"
