/*
 * Classifies pieces of file names: Latin release tags as strong or weak, Chinese tags at the end
 * of a text, site and release-group words, part numbers and Roman numerals. The constant lists are
 * turned once, on first use, into a hash map of Latin tags and a table of Chinese tags keyed by
 * their last character. Lookups of Latin tags are exact and case-sensitive, so callers pass text
 * already lowercased. A Latin word that is not itself a tag may still count as strong when it
 * splits into several tags that contain a digit.
 */
#include "scan/ReleaseTags.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace selvaro {
namespace {

// Tags that are no title word.
constexpr std::array strongTags{
    // resolution
    "360p", "480p", "480i", "540p", "576p", "576i", "720p", "720i", "1080p", "1080i", "1440p", "2160p", "4320p",
    "1280p", "1920p", "1280", "1920", "2560", "3840", "1024", "2k", "8k", "uhd", "fhd", "qhd", "ultrahd", "fullhd",
    // source
    "bluray", "blu-ray", "bdrip", "brrip", "bdremux", "remux", "web-dl", "webdl", "webrip", "web-rip", "webhd",
    "hdtv", "hdrip", "dvdrip", "dvdscr", "dvd5", "dvd9", "dvdr", "dvd-r", "hdcam", "hdts", "hdtc", "camrip",
    "tvrip", "vcd", "svcd", "pdtv", "hddvd", "hd-dvd", "bd25", "bd50", "bd-25", "bd-50", "ppvrip", "vhsrip", "amzn", "dsnp",
    "hmax", "atvp", "itunes", "uhd-bluray",
    // video
    "x264", "x265", "h264", "h265", "h.264", "h.265", "hevc", "avc", "xvid", "divx", "av1", "vp9", "vc-1", "vc1",
    "mpeg2", "mpeg-2", "10bit", "8bit", "12bit", "10-bit", "hi10p", "hdr10", "hdr10+", "hdr10plus", "dovi", "sdr",
    "60fps", "50fps", "30fps", "24fps", "120fps", "hfr",
    // audio
    "aac", "aac2", "aac5", "aac2.0", "aac5.1", "ac3", "eac3", "e-ac3", "dts", "dts-hd", "dtshd", "dts-x", "dtsx",
    "dts-ma", "dtsma", "truehd", "atmos", "flac", "lpcm", "mp3", "opus", "dd5", "dd2", "dd7", "ddp", "ddp5", "ddp2",
    "ddp7", "dd+", "dd+5", "ddp5.1", "dd5.1", "2ch", "6ch", "8ch", "2audio", "3audio", "2audios", "3audios",
    "dual-audio", "multi-audio", "multisub", "multisubs",
    // edition
    "remastered", "unrated", "hsbs", "h-sbs", "half-sbs", "hou", "h-ou", "half-ou", "repack", "rerip",
    "director's", "directors", "dircut",
    // language
    "chs", "cht", "chi", "chn", "big5", "chs&eng", "cht&eng", "chs_eng", "cht_eng", "chs-eng", "cht-eng", "gb&eng",
    "mandarin", "cantonese",
};

// Tags that are also ordinary title words.
constexpr std::array weakTags{
    "hd", "bd", "sd", "hq", "web", "dvd", "cam", "ts", "tc", "4k", "3d", "imax", "hdr", "dv", "extended",
    "limited", "uncut", "theatrical", "criterion", "internal", "retail", "cut", "dubbed", "subbed", "multi", "dual",
    "complete", "eng", "english", "chinese", "gb", "nf", "hulu", "sbs", "720", "1080", "2160", "remaster",
    "edition", "version", "special", "dc", "proper",
};

// Chinese tags, any of which may follow a title without a separator.
constexpr std::array chineseTags{
    u"国语", u"粤语", u"国粤", u"国粤双语", u"国英双语", u"国英", u"粤英", u"国粤英", u"双语", u"三语", u"多语",
    u"国配", u"台配", u"粤配", u"原声", u"中字", u"双字", u"英字", u"中英字幕", u"中英双字", u"中英双字幕",
    u"中文字幕", u"中字幕", u"字幕", u"特效字幕", u"中英特效", u"特效中字", u"中英双语", u"内嵌", u"内封", u"外挂",
    u"简繁", u"简繁字幕", u"简繁英", u"简体", u"繁体", u"简中", u"繁中", u"简英", u"繁英", u"中英", u"英语",
    u"日语", u"韩语", u"法语", u"无字幕", u"高清", u"超清", u"蓝光", u"标清", u"原盘", u"超高清", u"修复版",
    u"导演剪辑版", u"加长版", u"未删减版", u"未删减", u"无删减", u"删减版", u"完整版", u"重制版", u"数码修复",
    u"修复", u"无水印", u"高码", u"高码率", u"60帧", u"杜比视界", u"杜比", u"全景声", u"精校", u"精校版",
    u"收藏版", u"典藏版", u"珍藏版", u"院线版", u"枪版", u"抢先版", u"清晰版", u"多音轨", u"双音轨", u"音轨",
    u"国语中字", u"国粤双语中字", u"中英双字版", u"高清版", u"蓝光版", u"国语版", u"粤语版", u"台版", u"港版",
    u"国配版", u"中字版", u"双字版", u"配音", u"国语配音", u"国语音轨", u"帧率", u"版本", u"韩版", u"美版",
    u"日版", u"欧版", u"国日双语", u"国日", u"中日双语", u"中日", u"中韩", u"国韩双语", u"双语中字", u"中文",
};

// Words of web sites and release groups, in a bracket or before a title.
constexpr std::array siteWords{
    u"电影天堂", u"阳光电影", u"飘花", u"影视", u"发布", u"论坛", u"下载", u"字幕组", u"首发", u"出品", u"压制",
    u"之家", u"资源", u"小组", u"部落", u"家园", u"影院", u"电影网", u"高清网", u"蓝光网", u"迅雷", u"bt天堂",
    u"www", u"http", u"原创", u"访问", u"本站", u"网址",
};

// Only these nine lowercase forms count; single letters such as "i", "v" or "x" do not.
constexpr std::array romanNumerals{"ii", "iii", "iv", "vi", "vii", "viii", "ix", "xi", "xii"};

// Looked up by view: the rules ask for every word of every name.
struct ViewHash
{
    using is_transparent = void;
    // With is_transparent and std::equal_to<>, find() takes a u16string_view directly, so no
    // string is built for each lookup.
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
};

struct Tables
{
    std::unordered_map<std::u16string, TagStrength, ViewHash, std::equal_to<>> latin;
    // The length of the longest Latin tag caps the slice lengths tried by splitsIntoTags.
    int longestLatin = 0;
    // Chinese tags by their last character, longest first.
    QHash<char16_t, std::vector<QString>> chineseByLast;

    Tables()
    {
        for (const char* tag : weakTags)
            latin.insert_or_assign(QString::fromLatin1(tag).toStdU16String(), TagStrength::Weak);
        // Strong tags are inserted after weak ones with insert_or_assign, so a string in both
        // lists ends up Strong.
        for (const char* tag : strongTags)
            latin.insert_or_assign(QString::fromLatin1(tag).toStdU16String(), TagStrength::Strong);
        for (const auto& [tag, strength] : latin)
            longestLatin = std::max(longestLatin, int(tag.size()));
        for (const char16_t* tag : chineseTags) {
            const QString text = QString::fromUtf16(tag);
            // Tags are keyed by their lowercased last character; ChineseTagSuffix lowercases the
            // text's last character the same way.
            chineseByLast[text.back().toLower().unicode()].push_back(text);
        }
        for (auto& tags : chineseByLast)
            std::sort(tags.begin(), tags.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }
};

const Tables& tables()
{
    // The tables are built once, on the first call, under C++'s guarded initialization of
    // function-local statics.
    static const Tables instance;
    return instance;
}

TagStrength lookUp(QStringView lower)
{
    const auto& latin = tables().latin;
    const auto found = latin.find(std::u16string_view(lower.utf16(), size_t(lower.size())));
    return found == latin.end() ? TagStrength::None : found->second;
}

// Whether `lower` splits into known tags from `from` on, at least one strong.
bool splitsIntoTags(QStringView lower, qsizetype from, bool strongSeen, int depth)
{
    // The whole word has been consumed: it counts only if at least one of its pieces was a strong
    // tag.
    if (from == lower.size())
        return strongSeen;
    // Calls at depths 0 to 4 each consume one piece, so a word splits into at most five tags.
    if (depth > 4)
        return false;
    const qsizetype longest = std::min<qsizetype>(tables().longestLatin, lower.size() - from);
    // Longer slices are tried first, and a choice is abandoned if the rest will not split. For
    // "bd1080p", "bd" (weak) is followed by "1080p" (strong), so the word is Strong; "hd720" is
    // only weak tags and gives None.
    for (qsizetype length = longest; length >= 2; --length) {
        const TagStrength strength = lookUp(lower.sliced(from, length));
        if (strength != TagStrength::None
            && splitsIntoTags(lower, from + length, strongSeen || strength == TagStrength::Strong, depth + 1))
            return true;
    }
    return false;
}

} // namespace

// Tests a single UTF-16 code unit against fixed ranges. Surrogate code units are among them, so a
// character outside the basic plane is judged by its halves.
bool IsCjk(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0x3040 && u <= 0x30FF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xD840 && u <= 0xD87F)
        || (u >= 0xDC00 && u <= 0xDFFF) || u == 0x3007;
}

bool IsFullWidth(QChar c)
{
    const char16_t u = c.unicode();
    // 0x3007 is excluded here but included in IsCjk, so that one character counts as CJK and not
    // as full-width.
    return (u >= 0x3000 && u <= 0x303F && u != 0x3007) || (u >= 0xFF00 && u <= 0xFFEF) || u == 0x00B7 || u == 0x2014
        || u == 0x2026 || u == 0x201C || u == 0x201D;
}

TagStrength LatinTag(QStringView lower)
{
    // Words under 2 or over 40 characters are never tags.
    if (lower.size() < 2 || lower.size() > 40)
        return TagStrength::None;
    const TagStrength direct = lookUp(lower);
    if (direct != TagStrength::None)
        return direct;
    // Only tags with a number are written together (bd1080p, hd1280, ddp5).
    bool digit = false;
    for (const QChar c : lower) {
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-')
              || c == QLatin1Char('+') || c == QLatin1Char('.')))
            return TagStrength::None;
        digit = digit || c.isDigit();
    }
    // A joined word must contain a digit and be at most 24 characters long: "hdweb" is None
    // although both its parts are tags.
    if (!digit || lower.size() > 24)
        return TagStrength::None;
    return splitsIntoTags(lower, 0, false, 0) ? TagStrength::Strong : TagStrength::None;
}

qsizetype ChineseTagSuffix(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const auto& byLast = tables().chineseByLast;
    // The last character is lowercased to match the table keys. The return value is the matched
    // tag's length in UTF-16 units, which the caller can cut off; 0 means no tag.
    const auto tags = byLast.constFind(text.back().toLower().unicode());
    if (tags == byLast.cend())
        return 0;
    for (const QString& tag : *tags) {
        if (text.endsWith(tag, Qt::CaseInsensitive))
            return tag.size();
    }
    return 0;
}

bool NamesSite(QStringView text)
{
    bool chinese = false;
    bool latin = false;
    for (const QChar c : text) {
        chinese = chinese || IsCjk(c);
        // A code unit counts as Latin if it is ASCII at or above 'A'; digits and most punctuation
        // do not count.
        latin = latin || (c.toLatin1() >= 'A' && c.unicode() < 0x80);
    }
    if (!chinese && !latin)
        return false;
    for (const char16_t* word : siteWords) {
        const QStringView w(word);
        // The script of a site word is judged by its last character, and the word is compared only
        // when the text contains that script; matching is case-insensitive anywhere in the text.
        if ((IsCjk(w.back()) ? chinese : latin) && text.contains(w, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int PartNumber(QStringView lower)
{
    static const QString chineseParts[] = {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")};
    static const QString chineseSuffixes[] = {QString(), QStringLiteral("集"), QStringLiteral("部"), QStringLiteral("篇")};
    // One of the three characters in chineseParts, alone or followed by one of the suffixes, gives
    // its position in that list, 1 to 3.
    for (int i = 0; i < 3; ++i) {
        for (const QString& suffix : chineseSuffixes) {
            if (lower.size() == 1 + suffix.size() && lower.startsWith(chineseParts[i]) && lower.endsWith(suffix))
                return i + 1;
        }
    }
    if (lower.size() < 3 || !lower.front().isLetter())
        return 0;
    static const QLatin1StringView prefixes[] = {QLatin1StringView("cd"), QLatin1StringView("disc"),
                                                 QLatin1StringView("disk"), QLatin1StringView("dvd"),
                                                 QLatin1StringView("part"), QLatin1StringView("pt")};
    // Only the first prefix that matches is tried. After it and any separators, one or two
    // characters must parse as a positive number starting with a digit: "cd2" gives 2, "part-01"
    // gives 1, while "disc 100" and "pt0" give 0.
    for (const QLatin1StringView p : prefixes) {
        if (!lower.startsWith(p))
            continue;
        QStringView rest = lower.sliced(p.size());
        while (!rest.isEmpty() && (rest.front() == QLatin1Char('-') || rest.front() == QLatin1Char('_')
                                   || rest.front() == QLatin1Char(' ') || rest.front() == QLatin1Char('.')))
            rest = rest.sliced(1);
        if (rest.isEmpty() || rest.size() > 2)
            return 0;
        bool ok = false;
        const int number = rest.toInt(&ok);
        return ok && number > 0 && rest.front().isDigit() ? number : 0;
    }
    return 0;
}

bool IsRomanNumeral(QStringView lower)
{
    for (const char* numeral : romanNumerals) {
        // The match is exact, so the caller's text must already be lowercase.
        if (lower == QLatin1StringView(numeral))
            return true;
    }
    return false;
}

} // namespace selvaro
