// The pinyin order of titles: the order the type box and a sort by title
// must agree on, equal titles kept as listed, and keys of any length.
#include "search/PinyinOrder.h"

#include <QCollator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace selvaro::search;

namespace {

std::vector<int> Order(const QStringList& texts)
{
    return PinyinOrder(std::size_t(texts.size()), [&](std::size_t at) { return QStringView(texts[qsizetype(at)]); });
}

QStringList Sorted(const QStringList& texts, const std::vector<int>& order)
{
    QStringList sorted;
    for (const int at : order)
        sorted.append(texts[at]);
    return sorted;
}

} // namespace

class PinyinOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void agreesWithTheTypeCollation_data();
    void agreesWithTheTypeCollation();
    void equalTextsKeepTheirPlaces();
};

void PinyinOrderTest::order_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("titles") << QStringList{"英雄", "长城", "英雄本色", "大江大河", "阿甘正传", "白蛇传"}
                            << QStringList{"阿甘正传", "白蛇传", "大江大河", "英雄", "英雄本色", "长城"};
    QTest::newRow("empty and one") << QStringList{} << QStringList{};
    QTest::newRow("empty text first") << QStringList{"英雄", ""} << QStringList{"", "英雄"};
}

void PinyinOrderTest::order()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, sorted);
    QCOMPARE(Sorted(texts, Order(texts)), sorted);
}

void PinyinOrderTest::agreesWithTheTypeCollation_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Chinese, polyphonic") << QStringList{"重庆森林", "长安十二时辰", "行者", "快乐的歌", "音乐", "银行", "中国"};
    QTest::newRow("Latin, case, digits") << QStringList{"b", "B", "a", "Z", "10", "9", "ｆｕｌｌ", "full", "Full"};
    QTest::newRow("mixed") << QStringList{"2046", "A计划", "阿飞正传", "花样年华", "Hero", "英雄", "《英雄》", "英雄 "};
    QTest::newRow("outside the plane and broken") << QStringList{"𠀀𠀁", "一", QString(QChar(0xD800)), "𠮷野家", "吉野家"};
    // Long keys outgrow the room first set aside for them; these differ only
    // at their ends, so a key cut short would sort in the wrong place.
    QStringList longTexts;
    for (int i = 0; i < 300; ++i)
        longTexts.append(QString(200, QChar(0x4E00)) + QChar(0x4E00 + (i * 37) % 2000));
    QTest::newRow("long titles") << longTexts;
}

// The same order as QCollator's zh_CN, which orders the types.
void PinyinOrderTest::agreesWithTheTypeCollation()
{
    QFETCH(QStringList, texts);
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::vector<int> expected(std::size_t(texts.size()));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int left, int right) { return collator.compare(texts[left], texts[right]) < 0; });
    QCOMPARE(Sorted(texts, Order(texts)), Sorted(texts, expected));
}

void PinyinOrderTest::equalTextsKeepTheirPlaces()
{
    const QStringList texts{"英雄", "大河", "英雄", "大河", "英雄"};
    QCOMPARE(Order(texts), (std::vector<int>{1, 3, 0, 2, 4}));
}

QTEST_MAIN(PinyinOrderTest)
#include "tst_pinyin_order.moc"
