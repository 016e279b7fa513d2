/*
 * Holds the demo catalog's fixed contents as two lists. Each list is built once, as a
 * function-local static, on the first call and returned by reference afterwards, so every caller
 * walks the same entries in the same order. Entries in the first list have a picture file and a
 * colour to draw a poster from; entries in the second have only a video file. main.cpp walks the
 * first list twice, once for posters and once for catalog records, and adds a second-list movie
 * only when its video was copied.
 */
#include "scripts/demo-catalog/DemoMovies.h"

namespace selvaro::demo {

const std::vector<DemoMovie>& DemoMovies()
{
    // Entries are aggregate-initialized by position in DemoMovie's field order (type, title,
    // actors, movie file, picture file, date, synopsis, colour), so reordering those fields would
    // silently move the strings into the wrong members. Dates are written as year-month-day
    // strings, and the first synopsis keeps its line break as a CR LF pair.
    static const std::vector<DemoMovie> movies = {
        {QStringLiteral("动作"), QStringLiteral("长街追风"), QStringLiteral("林少峰；白若雪"),
         QStringLiteral("changjie-zhuifeng.mp4"), QStringLiteral("changjie-zhuifeng.png"),
         QStringLiteral("2023-05-14"),
         QStringLiteral("退役车手为救出被困的妹妹，在一夜之间穿越整座城市。\r\n一场没有退路的追逐。"),
         QColor(0xc0, 0x39, 0x2b)},
        {QStringLiteral("喜剧"), QStringLiteral("我家的猫会算账"), QStringLiteral("周小满；马大川"),
         QStringLiteral("mao-suanzhang.mp4"), QStringLiteral("mao-suanzhang.png"), QStringLiteral("2023-06-02"),
         QStringLiteral("小饭馆的账本总是对不上，直到店主发现家里的橘猫每晚都在翻账本。"),
         QColor(0xf3, 0x9c, 0x12)},
        {QStringLiteral("科幻"), QStringLiteral("第七颗月亮"), QStringLiteral("沈星河；乔安然"),
         QStringLiteral("diqi-yueliang.mkv"), QStringLiteral("diqi-yueliang.png"), QStringLiteral("2023-07-21"),
         QStringLiteral("天文台的夜班观测员在例行巡天时，看见了一颗本不该存在的月亮。"),
         QColor(0x2c, 0x3e, 0x80)},
        {QStringLiteral("动作"), QStringLiteral("码头风云"), QStringLiteral("高远；陈默；叶青"),
         QStringLiteral("matou-fengyun.mp4"), QStringLiteral("matou-fengyun.png"), QStringLiteral("2023-08-09"),
         QStringLiteral("老码头即将拆迁，三个从小一起长大的兄弟站到了不同的一边。"), QColor(0x7f, 0x8c, 0x8d)},
        {QStringLiteral("爱情"), QStringLiteral("春天的末班车"), QStringLiteral("许晴川；温如玉"),
         QStringLiteral("chuntian-mobanche.mp4"), QStringLiteral("chuntian-mobanche.png"),
         QStringLiteral("2023-09-30"),
         QStringLiteral("每晚乘末班车回家的图书管理员，与司机之间有一个从未说出口的约定。"),
         QColor(0xe8, 0x7d, 0xa8)},
        {QStringLiteral("喜剧"), QStringLiteral("老王的婚礼"), QStringLiteral("王大锤；李翠花"),
         QStringLiteral("laowang-hunli.avi"), QStringLiteral("laowang-hunli.png"), QStringLiteral("2023-11-11"),
         QStringLiteral("一场乡村婚礼，三家亲戚，四台音响，还有一头走丢的驴。"), QColor(0xd3, 0x54, 0x00)},
        {QStringLiteral("科幻"), QStringLiteral("时间借贷所"), QStringLiteral("顾言；苏北北"),
         QStringLiteral("shijian-jiedaisuo.mkv"), QStringLiteral("shijian-jiedaisuo.png"),
         QStringLiteral("2024-01-08"),
         QStringLiteral("在这座城市里，时间可以借，也可以还；逾期不还的人，会慢慢被所有人忘记。"),
         QColor(0x16, 0xa0, 0x85)},
        {QStringLiteral("爱情"), QStringLiteral("雨巷来信"), QStringLiteral("江南；柳如烟"),
         QStringLiteral("yuxiang-laixin.mp4"), QStringLiteral("yuxiang-laixin.png"), QStringLiteral("2024-03-16"),
         QStringLiteral("旧宅翻修时找到的一摞信，把两代人的故事连在了一起。"), QColor(0x5d, 0x6d, 0x7e)},
    };
    return movies;
}

const std::vector<DemoVideoMovie>& DemoVideoMovies()
{
    // These entries have no picture file and no colour. Each movieFile must name a file in
    // demo-videos beside the program, or the movie is left out of the catalog.
    static const std::vector<DemoVideoMovie> movies = {
        {QStringLiteral("纪录片"), QStringLiteral("分形之海"), QStringLiteral("旁白：林深"), QStringLiteral("fenxing-zhi-hai.mp4"),
         QStringLiteral("2024-04-02"), QStringLiteral("镜头一路推进，无穷的边界在每一次放大中重新展开。")},
        {QStringLiteral("科幻"), QStringLiteral("生命游戏"), QStringLiteral("康威；细胞"), QStringLiteral("shengming-youxi.avi"),
         QStringLiteral("2024-04-18"), QStringLiteral("几条简单的规则，一片会自己生长、死去又重生的世界。")},
        {QStringLiteral("剧情"), QStringLiteral("黑夜之后"), QStringLiteral("夏夜；白昼"), QStringLiteral("heiye-zhihou.mkv"),
         QStringLiteral("2024-05-06"), QStringLiteral("影片以整整三秒的黑屏开场：截图要跳过它，找到真正的画面。")},
    };
    return movies;
}

} // namespace selvaro::demo
