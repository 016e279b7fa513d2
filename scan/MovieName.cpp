// The name rules: a release name as it comes from the web, turned into the
// title an operator would type. The steps run on the whole name first (web
// sites, brackets), then on its words (tags, the year, parts), then put the
// title together.
#include "scan/MovieName.h"

#include "scan/ReleaseTags.h"

#include <QDate>
#include <QList>

#include <array>
#include <optional>

namespace selvaro {
namespace {

// Compared case-insensitively in withoutExtension; .dat is not listed and counts only for a Video
// CD track.
constexpr std::array movieExtensions{"mkv", "mp4", "avi", "rmvb", "rm", "wmv", "mpg", "mpeg", "ts", "m2ts",
                                     "mov", "flv", "m4v", "webm", "vob", "iso"};

// Matched against the whole lower-cased title in isGeneric, never against single words.
constexpr std::array genericWords{"movie", "video", "main", "film", "feature", "index", "title", "untitled",
                                  "default", "new", "main_movie", "main movie", "full movie", "mpegav"};
constexpr std::array genericChinese{u"电影", u"影片", u"正片", u"视频", u"主影片"};

int latestYear()
{
    // Computed once per process as the current year plus one, so a process running across New Year
    // keeps the earlier bound.
    static const int latest = QDate::currentDate().year() + 1;
    return latest;
}

bool isAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int yearOf(QStringView text)
{
    // Exactly four ASCII digits between 1900 and next year: "1987" gives 1987, while "1899",
    // "0042" and "19870" give 0.
    if (text.size() != 4 || !isDigits(text))
        return 0;
    const int year = text.toInt();
    return year >= 1900 && year <= latestYear() ? year : 0;
}

bool hasCjk(QStringView text)
{
    return std::any_of(text.begin(), text.end(), IsCjk);
}

bool isCjkSide(QChar c)
{
    return IsCjk(c) || IsFullWidth(c);
}

// `name` without its movie extension; with `videoCd`, .dat counts too (a
// track the scan found to be one by its content).
QStringView withoutExtension(QStringView name, bool videoCd)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 (".mkv") or a suffix longer than four characters ("name.final") leaves the
    // name whole; "a.mpeg" passes, since 6 - 1 = 5.
    if (dot <= 0 || name.size() - dot > 5)
        return name;
    const QStringView suffix = name.sliced(dot + 1);
    for (const char* extension : movieExtensions) {
        if (suffix.compare(QLatin1StringView(extension), Qt::CaseInsensitive) == 0)
            return name.first(dot);
    }
    return videoCd && suffix.compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0 ? name.first(dot) : name;
}

// A Video CD's track names: AVSEQ01, MUSIC01.
bool isVideoCdTrackName(QStringView lower)
{
    for (const QLatin1StringView prefix : {QLatin1StringView("avseq"), QLatin1StringView("music")}) {
        // A lower-cased prefix followed by one to three digits: "avseq01" and "music1" match,
        // "avseq" and "avseq1234" do not.
        if (lower.size() > prefix.size() && lower.size() <= prefix.size() + 3 && lower.startsWith(prefix)
            && isDigits(lower.sliced(prefix.size())))
            return true;
    }
    return false;
}

// ---- web sites ------------------------------------------------------------

std::optional<char16_t> closerOf(QChar c);

constexpr std::array siteDomains{"com", "net", "org", "cc", "cn", "vip", "xyz", "top", "la", "info", "biz",
                                 "club", "site", "online", "fun", "pw", "tw", "hk", "app", "tv", "me", "co"};

// The length of the top-level domain at `at` (just after a dot), 0 for none.
qsizetype domainAt(const QString& text, qsizetype at)
{
    qsizetype end = at;
    // Reads at most seven characters; a label of seven or more, or one followed by a further
    // letter or digit, gives 0, so "x.comedy" is no domain.
    while (end < text.size() && end - at <= 6 && isAsciiAlnum(text.at(end)))
        ++end;
    const qsizetype length = end - at;
    if (length < 2 || length > 6 || (end < text.size() && isAsciiAlnum(text.at(end))))
        return 0;
    const QStringView label = QStringView(text).sliced(at, length);
    // Most labels are words of a title: a domain's first letter rules them out.
    static constexpr quint32 firstLetters = [] {
        quint32 letters = 0;
        for (const char* domain : siteDomains)
            letters |= 1u << (domain[0] - 'a');
        return letters;
    }();
    // OR-ing 0x20 lower-cases ASCII letters; a digit or other character then falls outside
    // 'a'..'z' and is rejected.
    const char16_t first = label.front().unicode() | 0x20;
    if (first < u'a' || first > u'z' || !(firstLetters & (1u << (first - u'a'))))
        return 0;
    for (const char* domain : siteDomains) {
        if (label.compare(QLatin1StringView(domain), Qt::CaseInsensitive) == 0)
            return length;
    }
    return 0;
}

// Where a site's address starting at `start` begins once a site's name glued
// before it (阳光电影www.ygdy8.com) goes with it, or a phrase a space before it
// that names a site (更多电影请访问 www.…).
qsizetype withSiteName(const QString& text, qsizetype start)
{
    const auto nameChar = [&](qsizetype at) { return IsCjk(text.at(at)) || isAsciiAlnum(text.at(at)); };
    qsizetype nameStart = start;
    // Walks back over Chinese letters and ASCII letters or digits glued directly before the
    // address.
    while (nameStart > 0 && nameChar(nameStart - 1))
        --nameStart;
    // Nothing is glued: the phrase before any ASCII or ideographic spaces is looked at instead,
    // and taken only if it names a site or contains 电影.
    if (nameStart == start) {
        qsizetype phraseEnd = start;
        while (phraseEnd > 0 && (text.at(phraseEnd - 1) == QLatin1Char(' ') || text.at(phraseEnd - 1) == u'\u3000'))
            --phraseEnd;
        qsizetype phraseStart = phraseEnd;
        while (phraseStart > 0 && nameChar(phraseStart - 1))
            --phraseStart;
        const QStringView phrase = QStringView(text).sliced(phraseStart, phraseEnd - phraseStart);
        return !phrase.isEmpty() && (NamesSite(phrase) || phrase.contains(u"电影")) ? phraseStart : start;
    }
    const QStringView siteName = QStringView(text).sliced(nameStart, start - nameStart);
    // A glued name goes with the address when it names a site, ends in 电影 or starts right after an
    // opening bracket; otherwise only the address goes.
    return NamesSite(siteName) || siteName.endsWith(u"电影") || (nameStart > 0 && closerOf(text.at(nameStart - 1)))
        ? nameStart
        : start;
}

// Takes web sites out: www.dy2018.com, ygdy8.net, and a site's name glued
// before its address (阳光电影www.ygdy8.com).
QString withoutSites(QString text)
{
    // www.name.xx: whatever the top-level domain (YTS.MX).
    for (qsizetype at = text.indexOf(QLatin1String("www."), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("www."), at, Qt::CaseInsensitive)) {
        if (at > 0 && isAsciiAlnum(text.at(at - 1))) {
            at += 4;
            continue;
        }
        // The first label takes letters, digits and hyphens.
        qsizetype end = at + 4;
        while (end < text.size() && (isAsciiAlnum(text.at(end)) || text.at(end) == QLatin1Char('-')))
            ++end;
        // Further labels while they are domains: .com, .net, two letters.
        while (end + 1 < text.size() && text.at(end) == QLatin1Char('.')) {
            qsizetype next = end + 1;
            while (next < text.size() && isAsciiAlnum(text.at(next)))
                ++next;
            const qsizetype length = next - end - 1;
            const bool known = domainAt(text, end + 1) == length;
            const bool country = length == 2 && !text.at(end + 1).isDigit() && !text.at(end + 2).isDigit();
            if (length == 0 || !(known || country))
                break;
            end = next;
        }
        if (end == at + 4) {
            at = end;
            continue;
        }
        qsizetype start = at;
        start = withSiteName(text, start);
        // A '@' or '.' right after the address goes with it.
        if (end < text.size() && (text.at(end) == QLatin1Char('@') || text.at(end) == QLatin1Char('.')))
            ++end;
        // Replaced by a space so the words on either side stay apart; the search resumes just past
        // that space.
        text.replace(start, end - start, QLatin1String(" "));
        at = start + 1;
    }
    // Second pass over bare names such as "ygdy8.net"; a dot at index 0 has no name before it and
    // stops the loop.
    for (qsizetype dot = text.indexOf(QLatin1Char('.')); dot > 0 && dot + 1 < text.size();
         dot = text.indexOf(QLatin1Char('.'), dot + 1)) {
        const qsizetype tld = domainAt(text, dot + 1);
        if (tld == 0)
            continue;
        qsizetype start = dot;
        bool digit = false;
        bool upper = false;
        // Walks back over the name, noting whether it holds a digit or an upper-case letter.
        while (start > 0 && (isAsciiAlnum(text.at(start - 1)) || text.at(start - 1) == QLatin1Char('-'))) {
            --start;
            digit = digit || text.at(start).isDigit();
            upper = upper || text.at(start).isUpper();
        }
        if (start == dot)
            continue;
        bool www = false;
        if (start >= 4 && QStringView(text).sliced(start - 4, 4).compare(QLatin1String("www."), Qt::CaseInsensitive) == 0) {
            start -= 4;
            www = true;
        }
        qsizetype end = dot + 1 + tld;
        const auto gluedMark = [](QChar c) {
            return IsCjk(c) || c == QLatin1Char('@') || c == QLatin1Char('[') || c == u'【';
        };
        const bool glued = (start > 0 && gluedMark(text.at(start - 1))) || (end < text.size() && gluedMark(text.at(end)));
        // A two-letter domain other than cc, cn and la; on a two-character slice startsWith is
        // plain equality.
        const bool weakDomain = QStringView(text).sliced(dot + 1, tld).size() == 2
            && !QStringView(text).sliced(dot + 1, tld).startsWith(QLatin1String("cc"), Qt::CaseInsensitive)
            && !QStringView(text).sliced(dot + 1, tld).startsWith(QLatin1String("cn"), Qt::CaseInsensitive)
            && !QStringView(text).sliced(dot + 1, tld).startsWith(QLatin1String("la"), Qt::CaseInsensitive);
        if (!www && !digit && (upper || !glued || weakDomain))
            continue;
        start = withSiteName(text, start);
        if (start >= 7 && QStringView(text).sliced(start - 7, 7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
            start -= 7;
        else if (start >= 8 && QStringView(text).sliced(start - 8, 8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
            start -= 8;
        if (end < text.size() && (text.at(end) == QLatin1Char('@') || text.at(end) == QLatin1Char('.')))
            ++end;
        text.replace(start, end - start, QLatin1String(" "));
        // The next search starts just past the space put in.
        dot = start;
    }
    return text;
}

// ---- words ------------------------------------------------------------------

enum class Kind { Word, Year, Tag, WeakTag, Part, Dash };

struct Token
{
    QString text;
    // Only the first separator after the previous word is kept; '_' is recorded as '.', and any
    // other separator as ' '.
    QChar separator; // before it: ' ', '.' or '_'; null at the start
    Kind kind = Kind::Word;
    int value = 0;         // the year or the part
    // Set when tags, a year or a part were cut from this word's end, so cutIndex ends the title
    // right after it.
    bool cutAfter = false; // tags were glued to its end
};

// Year and part noted outside the word list (in brackets, glued to words); 0 means none, and the
// first value found is kept.
struct Found
{
    int year = 0;
    int part = 0;
};

bool isSeparator(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char(' ') || c == QLatin1Char('_') || c == u'\u3000' || c == QLatin1Char('\t'))
        return true;
    // "Mr. Smith" keeps its dot; "The.Matrix" is two words.
    return c == QLatin1Char('.') && !(i + 1 < text.size() && text.at(i + 1) == QLatin1Char(' '));
}

QList<Token> splitWords(const QString& text)
{
    QList<Token> tokens;
    QChar separator;
    qsizetype start = -1;
    // Runs one past the end so the last word is emitted without a trailing separator.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool boundary = i == text.size() || isSeparator(text, i);
        if (!boundary) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            Token token;
            token.text = text.sliced(start, i - start);
            token.separator = separator;
            // A lone hyphen, en dash or em dash becomes a Dash token rather than a word.
            if (token.text == QLatin1String("-") || token.text == QLatin1String("–") || token.text == QLatin1String("—"))
                token.kind = Kind::Dash;
            tokens.append(std::move(token));
            separator = QChar();
            start = -1;
        }
        // Only the first separator after a word is recorded: in "The_.Matrix" the token "Matrix"
        // gets '.'.
        if (i < text.size() && separator.isNull())
            separator = text.at(i) == QLatin1Char('_') ? QChar(u'.') : (text.at(i) == QLatin1Char('.') ? QChar(u'.') : QChar(u' '));
    }
    return tokens;
}

// Script runs inside a word: Chinese (with full-width punctuation), Latin
// letters and digits (with the marks inside words), anything else.
enum class Run { Chinese, Latin, Other };

Run runOf(QChar c)
{
    if (isCjkSide(c))
        return Run::Chinese;
    // Apostrophe and ampersand join Latin runs, so "Don't" and "R&B" stay one run.
    if (isAsciiAlnum(c) || c == QLatin1Char('\'') || c == QLatin1Char('&'))
        return Run::Latin;
    return Run::Other;
}

// Where the last run of `text` starts.
qsizetype lastRunStart(QStringView text)
{
    // Needs a non-empty text; cleanChineseWord stops its loop before text is emptied.
    const Run run = runOf(text.back());
    qsizetype start = text.size() - 1;
    while (start > 0 && runOf(text.at(start - 1)) == run)
        --start;
    return start;
}

// A word holding Chinese: tags, a year and a part glued to its end are cut
// off (功夫BD1080P, 倩女幽魂1987国语中字, 片名HD国语中字, 功夫CD1).
bool isWordMark(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('\'') || c == QLatin1Char('&') || c == QLatin1Char('+');
}

// A Latin run without the marks at its ends (-2004-, +).
QStringView latinCore(QStringView run)
{
    while (!run.isEmpty() && isWordMark(run.front()))
        run = run.sliced(1);
    while (!run.isEmpty() && isWordMark(run.back()))
        run.chop(1);
    return run;
}

// Peels runs off the word's end while each one is a tag, a part, a year, a number with a tag glued
// on, or a Latin title glued after Chinese; cut records that something followed the title, tagSeen
// that a tag did.
void cleanChineseWord(Token& token, Found& found)
{
    QString& text = token.text;
    bool cut = false;
    bool tagSeen = false;
    // Token texts from splitWords are never empty, so front() is safe on entry.
    const bool startsChinese = isCjkSide(text.front());
    while (!text.isEmpty()) {
        const qsizetype start = lastRunStart(text);
        const QStringView last = QStringView(text).sliced(start);
        const Run run = runOf(last.front());
        if (run == Run::Chinese) {
            // ChineseTagSuffix gives the length of a tag ending the run; it is chopped and the
            // loop looks at the new end.
            if (const qsizetype tag = ChineseTagSuffix(last); tag > 0) {
                text.chop(tag);
                cut = tagSeen = true;
                continue;
            }
            // A tag followed by 版 loses the 版 here, then the tag on the next turn.
            if (last.size() >= 2 && last.back() == u'版' && ChineseTagSuffix(last.first(last.size() - 1)) > 0) {
                text.chop(1);
                continue;
            }
            bool partFound = false;
            for (const QStringView suffix : {u"集", u"部", u"篇"}) {
                // Needs a character before the last two, which (a number character and 集, 部 or 篇)
                // go to PartNumber and are chopped together when it finds a part.
                if (last.size() >= 3 && last.endsWith(suffix)) {
                    if (const int part = PartNumber(last.last(2)); part > 0) {
                        found.part = found.part ? found.part : part;
                        text.chop(2);
                        partFound = true;
                        break;
                    }
                }
            }
            if (partFound)
                continue;
            // 泰坦尼克号-上: a lone 上 or 下 after a mark
            if (last.size() == 1 && start > 0 && isWordMark(text.at(start - 1)) && PartNumber(last) > 0) {
                found.part = found.part ? found.part : PartNumber(last);
                text.truncate(start - 1);
                continue;
            }
            // Chinese that is neither tag nor part is the title's own end and stops the peeling.
            break;
        }
        const QStringView core = run == Run::Latin ? latinCore(last) : QStringView();
        if (core.isEmpty()) {
            // A run of other characters, or Latin marks alone, is dropped only after something was
            // cut and only if it is not the whole word.
            if (!cut || start == 0)
                break;
            text.truncate(start);
            continue;
        }
        const QString lower = core.toString().toLower();
        if (LatinTag(lower) != TagStrength::None) {
            text.truncate(start);
            cut = tagSeen = true;
            continue;
        }
        // start > 0 keeps a Latin run that is the whole word from being taken as a part.
        if (const int part = PartNumber(lower); part > 0 && start > 0) {
            found.part = found.part ? found.part : part;
            text.truncate(start);
            continue;
        }
        // A glued year is noted and cut: "倩女幽魂1987" leaves "倩女幽魂" with year 1987.
        if (const int year = yearOf(core); year > 0 && start > 0) {
            found.year = found.year ? found.year : year;
            text.truncate(start);
            cut = true;
            continue;
        }
        // 流浪地球2HD, 新龙门客栈1992BD: a number with tags glued after it.
        qsizetype digits = 0;
        while (digits < core.size() && core.at(digits).isDigit())
            ++digits;
        if (digits > 0 && digits < core.size() && LatinTag(QStringView(lower).sliced(digits)) != TagStrength::None) {
            // Keeps the digits and drops the tag: "流浪地球2HD" has start 4, core "2HD" at offset 0
            // and one digit, so truncate(5) leaves "流浪地球2".
            text.truncate(start + (core.data() - last.data()) + digits);
            cut = tagSeen = true;
            continue;
        }
        // Latin words glued after a Chinese title are its other-language
        // title (蝙蝠侠：黑暗骑士The); numbers and II, III stay.
        if (startsChinese && start > 0 && !isDigits(core) && !IsRomanNumeral(lower) && core.size() >= 2) {
            text.truncate(start);
            continue;
        }
        break;
    }
    token.cutAfter = cut;
    if (tagSeen && isDigits(text) && yearOf(text) == 0)
        text.clear(); // 60帧: the number belonged to the tag
    // A word cut down to a year becomes a Year token; a word emptied entirely becomes a Tag if a
    // tag was removed, otherwise a Part.
    if (cut && yearOf(text) > 0) {
        token.kind = Kind::Year;
        token.value = yearOf(text);
    } else if (text.isEmpty()) {
        token.kind = tagSeen ? Kind::Tag : Kind::Part;
    }
}

void classify(QList<Token>& tokens, Found& found)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (token.kind == Kind::Dash)
            continue;
        if (hasCjk(token.text)) {
            // A Chinese word that is wholly a part counts as one only after the first token, so
            // such a word alone stays a title.
            if (const int part = PartNumber(token.text); part > 0 && i > 0) {
                token.kind = Kind::Part;
                token.value = part;
                continue;
            }
            cleanChineseWord(token, found);
            continue;
        }
        // Tokens are mostly lower case or digits already: no copy for them.
        const QString lower = token.text.isLower() ? token.text : token.text.toLower();
        // The year test comes before the tag test, so "2012" is always taken as a year.
        if (const int year = yearOf(lower); year > 0) {
            token.kind = Kind::Year;
            token.value = year;
            continue;
        }
        const TagStrength strength = LatinTag(lower);
        if (strength != TagStrength::None) {
            token.kind = strength == TagStrength::Strong ? Kind::Tag : Kind::WeakTag;
            continue;
        }
        // A part must follow another token unless it is the only token.
        if (const int part = PartNumber(lower); part > 0 && (i > 0 || tokens.size() == 1)) {
            token.kind = Kind::Part;
            token.value = part;
            continue;
        }
        const bool nextIsNumber = i + 1 < tokens.size() && isDigits(tokens[i + 1].text) && tokens[i + 1].text.size() <= 2;
        // "CD 2", "Disc 1" and "pt 3": the number, at most two digits, becomes the part value; the
        // number token turns into a Tag so the title ends there, and ++i skips it.
        if (nextIsNumber && i > 0 && (lower == QLatin1String("cd") || lower == QLatin1String("disc") || lower == QLatin1String("disk") || lower == QLatin1String("pt"))) {
            token.kind = Kind::Part;
            token.value = tokens[i + 1].text.toInt();
            tokens[i + 1].kind = Kind::Tag;
            ++i;
            continue;
        }
        if (nextIsNumber && i > 0 && lower == QLatin1String("part")) {
            // "Part 2" is a title's unless only tags follow it.
            const bool last = i + 2 >= tokens.size() || tokens[i + 2].kind == Kind::Dash
                || LatinTag(tokens[i + 2].text.toLower()) != TagStrength::None;
            // Taken as a part only when nothing, a dash or a tag follows the number.
            if (last) {
                token.kind = Kind::Part;
                token.value = tokens[i + 1].text.toInt();
                tokens[i + 1].kind = Kind::Tag;
                ++i;
                continue;
            }
        }
        // Only the letter becomes a Tag; the number is classified on its own turn.
        if ((lower == QLatin1String("h") || lower == QLatin1String("x")) && i + 1 < tokens.size()
            && (tokens[i + 1].text == QLatin1String("264") || tokens[i + 1].text == QLatin1String("265"))) {
            token.kind = Kind::Tag;
            continue;
        }
        // x264-GROUP, WEB-DL, Title-1080p
        if (token.text.contains(QLatin1Char('-'))) {
            const QStringList pieces = lower.split(QLatin1Char('-'));
            // A strong tag before the first hyphen makes the whole token a tag ("x264-GROUP").
            if (LatinTag(pieces.front()) == TagStrength::Strong) {
                token.kind = Kind::Tag;
                continue;
            }
            qsizetype length = pieces.front().size();
            for (qsizetype p = 1; p < pieces.size(); ++p) {
                // A part in the last piece is noted and cut off with its hyphen.
                if (const int part = PartNumber(pieces[p]); part > 0 && p + 1 == pieces.size()) {
                    found.part = found.part ? found.part : part;
                    token.text.truncate(length);
                    break;
                }
                if (LatinTag(pieces[p]) == TagStrength::Strong || yearOf(pieces[p]) > 0) {
                    if (yearOf(pieces[p]) > 0 && !found.year)
                        found.year = yearOf(pieces[p]);
                    // length is the text up to the current piece: "Title-1080p" has length 5 when
                    // "1080p" is reached, leaving "Title".
                    token.text.truncate(length);
                    token.cutAfter = true;
                    break;
                }
                length += 1 + pieces[p].size();
            }
        }
    }
}

// A weak tag before a title word or the year is a title word (The Web 2019,
// Extended Stay).
void settleWeakTags(QList<Token>& tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Kind::WeakTag)
            continue;
        qsizetype next = i + 1;
        while (next < tokens.size() && tokens[next].kind == Kind::Dash)
            ++next;
        const bool afterTag = i > 0 && (tokens[i - 1].kind == Kind::Tag || tokens[i - 1].kind == Kind::WeakTag);
        // A weak tag becomes a Word when the next non-dash token is a plain Word or a Year and the
        // token before it is no tag.
        if (next < tokens.size() && !afterTag
            && ((tokens[next].kind == Kind::Word && !tokens[next].cutAfter) || tokens[next].kind == Kind::Year))
            tokens[i].kind = Kind::Word;
    }
}

// Where the title's words end: the first tag after a word (a weak one only
// among other tags or after the year), or just after a word with tags glued.
qsizetype cutIndex(const QList<Token>& tokens)
{
    bool wordSeen = false;
    bool yearSeen = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Kind::Word) {
            if (token.cutAfter)
                return i + 1;
            wordSeen = true;
            continue;
        }
        if (!wordSeen) {
            // A title of digits (1942 HD): what follows it may end it.
            wordSeen = token.kind == Kind::Year;
            continue;
        }
        if (token.kind == Kind::Year) {
            // A year with tags glued after it ends the title right after the year.
            if (token.cutAfter)
                return i + 1;
            yearSeen = true;
            continue;
        }
        if (token.kind == Kind::Tag || token.kind == Kind::Part)
            return i;
        if (token.kind == Kind::WeakTag) {
            qsizetype next = i + 1;
            while (next < tokens.size() && tokens[next].kind == Kind::Dash)
                ++next;
            // A weak tag ends the title after a year, at the very end, or before anything other
            // than a plain Word.
            if (yearSeen || next == tokens.size() || tokens[next].kind != Kind::Word || tokens[next].cutAfter)
                return i;
        }
    }
    return tokens.size();
}

// Whether the number at `at`, after a Chinese title, is the title's own (速度与激情.8,
// 战狼 2 2017), not the start of the Latin title beside it (三傻大闹宝莱坞.3.Idiots,
// 21克.21.Grams, 一九四二.1942.2012). A sequel's number is short, ends the title
// (or the Latin title after it ends with it too: 叶问.2.Ip.Man.2) and is not the
// Chinese title's own number written again.
bool numberEndsChineseTitle(const QList<Token>& words, qsizetype at)
{
    const QString& number = words[at].text;
    // Three or more digits are never a sequel number: "一九四二.1942.2012" keeps 1942 out.
    if (number.size() > 2)
        return false;
    qsizetype next = at + 1;
    while (next < words.size() && isDigits(words[next].text))
        ++next;
    if (next < words.size() && words[next].kind != Kind::Dash && !hasCjk(words[next].text)) {
        qsizetype latinEnd = next;
        while (latinEnd < words.size() && !hasCjk(words[latinEnd].text))
            ++latinEnd;
        // With Latin words after the number, the number stays only if that Latin run holds two or
        // more tokens and ends with the same number: in "叶问.2.Ip.Man.2" it does; in
        // "三傻大闹宝莱坞.3.Idiots" it does not.
        if (latinEnd - 1 <= next || words[latinEnd - 1].text != number)
            return false;
    }
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (!hasCjk(words[i].text))
            continue;
        const QString& chinese = words[i].text;
        for (qsizetype from = chinese.indexOf(number); from >= 0; from = chinese.indexOf(number, from + 1)) {
            const bool digitBefore = from > 0 && chinese.at(from - 1).isDigit();
            const qsizetype after = from + number.size();
            const bool digitAfter = after < chinese.size() && chinese.at(after).isDigit();
            // The number inside an earlier Chinese word, not part of a longer digit run, is that
            // title's own number written again: "21克" holds "21", so the "21" after it goes.
            if (!digitBefore && !digitAfter)
                return false;
        }
    }
    return true;
}

bool isSiteToken(const Token& token)
{
    // Only short Chinese words are tested against site names.
    return token.kind == Kind::Word && hasCjk(token.text) && token.text.size() <= 8 && NamesSite(token.text);
}

QString joined(const QList<Token>& words)
{
    QString title;
    for (const Token& word : words) {
        if (!title.isEmpty()) {
            // No space is put between a Chinese-side word and its neighbour unless the separator
            // was a space and not a number after Chinese: "速度与激情.8" and "战狼 2" give "速度与激情8" and
            // "战狼2", while a Latin word after a space keeps its space.
            const bool chineseJoin = isCjkSide(title.back()) || isCjkSide(word.text.front());
            const bool numberAfterChinese = isCjkSide(title.back()) && isDigits(word.text);
            if (word.kind == Kind::Dash)
                title.append(QLatin1String(" -"));
            else if (chineseJoin && (word.separator != QLatin1Char(' ') || numberAfterChinese))
                ; // 速度与激情.8 → 速度与激情8
            else
                title.append(QLatin1Char(' '));
        }
        if (word.kind != Kind::Dash)
            title.append(word.text);
    }
    return title;
}

QString trimmedTitle(QString title)
{
    const auto edge = [](QChar c) {
        return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')
            || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('~') || c == QLatin1Char('+')
            || c == QLatin1Char('@') || c == QLatin1Char('&') || c == QLatin1Char('#') || c == u'\u3000'
            || c == u'，' || c == u'、' || c == u'；';
    };
    qsizetype start = 0;
    qsizetype end = title.size();
    while (start < end && edge(title.at(start)))
        ++start;
    // Colons are trimmed only at the end, so a title ending "Title:" loses it while a leading
    // colon stays.
    while (end > start && (edge(title.at(end - 1)) || title.at(end - 1) == QLatin1Char(':') || title.at(end - 1) == u'：'))
        --end;
    return title.sliced(start, end - start);
}

// ---- brackets -------------------------------------------------------------

constexpr std::array<std::pair<char16_t, char16_t>, 9> bracketPairs{{
    {u'[', u']'}, {u'(', u')'}, {u'【', u'】'}, {u'（', u'）'}, {u'《', u'》'}, {u'{', u'}'},
    {u'「', u'」'}, {u'『', u'』'}, {u'〔', u'〕'},
}};

std::optional<char16_t> closerOf(QChar c)
{
    const char16_t u = c.unicode();
    // Only '[', '(', '{' and characters from U+3000 up reach the table; every other character is
    // ruled out at once.
    if (u != u'[' && u != u'(' && u != u'{' && u < 0x3000)
        return std::nullopt;
    for (const auto& [open, close] : bracketPairs) {
        if (c == QChar(open))
            return close;
    }
    return std::nullopt;
}

bool onlySeparatorsIn(QStringView text)
{
    // True for an empty text, so a bracket at the very start or end passes the atStart and atEnd
    // tests.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
    });
}

// Whether `text` holds nothing but tags, a year and parts; the year and part
// are noted.
bool onlyTags(const QString& text, Found& found)
{
    QList<Token> tokens = splitWords(text);
    Found here;
    classify(tokens, here);
    bool any = false;
    int year = here.year;
    int part = here.part;
    for (const Token& token : tokens) {
        switch (token.kind) {
        case Kind::Word:
            // A Word with text left means the text holds more than tags; a Word emptied by cutting
            // does not count.
            if (!token.text.isEmpty())
                return false;
            break;
        case Kind::Year:
            year = year ? year : token.value;
            break;
        case Kind::Part:
            part = part ? part : token.value;
            break;
        default:
            break;
        }
        // Set for any token, so text with no tokens at all is not "only tags".
        any = true;
    }
    if (!any)
        return false;
    found.part = found.part ? found.part : part;
    // A year is noted only when one was found; a part of 0 leaves found.part as it was.
    if (year)
        found.year = found.year ? found.year : year;
    return true;
}

bool isIdentifier(QStringView text)
{
    // [tmdbid=12345], [imdbid-tt0133093], [tt0133093]
    if (text.contains(QLatin1Char('=')))
        return true;
    const QString lower = text.toString().toLower();
    if (lower.startsWith(QLatin1String("imdbid")) || lower.startsWith(QLatin1String("tmdbid")))
        return true;
    // "tt" followed by at least seven digits, as in "tt0133093".
    return lower.size() >= 9 && lower.startsWith(QLatin1String("tt")) && isDigits(QStringView(lower).sliced(2));
}

// Whether a bracket's text could be a title: no tags, year, part, site or
// database number alone.
bool couldBeTitle(const QString& content)
{
    Found ignored;
    return !content.isEmpty() && !isIdentifier(content) && !NamesSite(content) && yearOf(content) == 0
        && PartNumber(content.toLower()) == 0 && !onlyTags(content, ignored);
}

// Takes out a bracket at the start that names a site, a group or a shelf
// rather than the movie ([梦幻天堂·龙网][钢铁侠], [欧美][阿凡达], [Group][Title],
// [片源网]人生大事): one a title follows, in the next bracket or outside any
// bracket. A Chinese bracket before a Latin one keeps its place: that is the
// title beside its translation ([钢铁侠][Iron Man]).
QString withoutLeadingSiteBracket(QString text)
{
    qsizetype open = 0;
    while (open < text.size() && onlySeparatorsIn(QStringView(text).sliced(open, 1)))
        ++open;
    if (open == text.size())
        return text;
    const QChar opener = text.at(open);
    // Round brackets are never removed here.
    if (opener != QLatin1Char('[') && opener != u'【' && opener != u'〔' && opener != QLatin1Char('{'))
        return text;
    // The opener is one of four table entries, so closerOf has a value.
    const qsizetype close = text.indexOf(QChar(*closerOf(opener)), open + 1);
    if (close < 0)
        return text;
    const QString first = text.sliced(open + 1, close - open - 1).trimmed();
    qsizetype next = close + 1;
    while (next < text.size() && onlySeparatorsIn(QStringView(text).sliced(next, 1)))
        ++next;
    // An empty first bracket, or one with nothing after it, stays.
    if (first.isEmpty() || next == text.size())
        return text;
    bool titleFollows = false;
    if (const std::optional<char16_t> nextCloser = closerOf(text.at(next))) {
        const qsizetype nextClose = text.indexOf(QChar(*nextCloser), next + 1);
        if (nextClose < 0)
            return text;
        const QString second = text.sliced(next + 1, nextClose - next - 1).trimmed();
        // A Chinese bracket before a Latin one is kept as the title beside its translation.
        titleFollows = couldBeTitle(second) && !(hasCjk(first) && !hasCjk(second));
    } else if (hasCjk(first)) {
        // The text up to the next opener must hold Chinese and could be a title.
        qsizetype runEnd = next;
        while (runEnd < text.size() && !closerOf(text.at(runEnd)))
            ++runEnd;
        const QString run = text.sliced(next, runEnd - next);
        titleFollows = hasCjk(run) && couldBeTitle(run);
    }
    // Once only: [Title][Movie] after a group's bracket is no group again.
    if (titleFollows)
        text.remove(open, close - open + 1);
    return text;
}

// Resolves the brackets from the last to the first: those holding a site, a
// group, tags or a part go; a year stays as a word; a title is kept.
QString resolveBrackets(QString text, Found& found)
{
    // A name with no opening bracket goes through unchanged.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return closerOf(c).has_value(); }))
        return text;
    text = withoutLeadingSiteBracket(std::move(text));
    // Whether the name has Chinese outside every bracket.
    QString outside;
    {
        qsizetype depth = 0;
        for (const QChar c : text) {
            // Depth counts any opener and any closer loosely, so only text outside every bracket
            // reaches outside.
            if (closerOf(c))
                ++depth;
            else if (depth > 0 && std::any_of(bracketPairs.begin(), bracketPairs.end(), [&](const auto& p) { return c == QChar(p.second); }))
                --depth;
            else if (depth == 0)
                outside.append(c);
        }
    }
    const bool chineseOutside = hasCjk(outside);

    // Works back from the last opener, so a nested bracket is resolved before the one around it,
    // and replacements never move text still to be read, which lies before open.
    qsizetype from = text.size() - 1;
    while (from >= 0) {
        qsizetype open = from;
        std::optional<char16_t> close;
        for (; open >= 0; --open) {
            close = closerOf(text.at(open));
            if (close)
                break;
        }
        if (open < 0)
            break;
        // The closer is searched forward from the opener.
        const qsizetype end = text.indexOf(QChar(*close), open + 1);
        if (end < 0) { // unbalanced: a plain character
            text[open] = QLatin1Char(' ');
            from = open - 1;
            continue;
        }
        const QString content = text.sliced(open + 1, end - open - 1).trimmed();
        const bool atStart = onlySeparatorsIn(QStringView(text).first(open));
        const bool atEnd = onlySeparatorsIn(QStringView(text).sliced(end + 1));
        const QChar opener = text.at(open);
        const bool round = opener == QLatin1Char('(') || opener == u'（';
        const bool chinese = hasCjk(content);

        // By default the bracket and its content become one space.
        QString replacement = QStringLiteral(" ");
        Found inside;
        // Empty brackets, database identifiers and site names simply go.
        if (content.isEmpty() || isIdentifier(content) || NamesSite(content)) {
        } else if (yearOf(content) > 0) {
            // A year is kept as a separate word for the year search.
            replacement = QLatin1Char(' ') + content + QLatin1Char(' ');
        } else if (const int part = PartNumber(content.toLower()); part > 0) {
            found.part = found.part ? found.part : part;
        } else if (onlyTags(content, inside)) {
            found.part = found.part ? found.part : inside.part;
            if (inside.year)
                replacement = QLatin1Char(' ') + QString::number(inside.year) + QLatin1Char(' ');
        } else if (atStart && atEnd) {
            // A bracket holding the whole name gives its content.
            replacement = content;
        } else if (opener == u'《') {
            replacement = QLatin1Char(' ') + content + QLatin1Char(' ');
        } else if (chinese) {
            // A round Chinese bracket not at the start keeps its brackets; any other Chinese
            // bracket gives its content alone.
            replacement = round && !atStart ? QLatin1Char(' ') + opener + content + QChar(*close) + QLatin1Char(' ')
                                            : QLatin1Char(' ') + content + QLatin1Char(' ');
        } else if (chineseOutside) {
            // A Latin title or a group beside a Chinese title.
        } else if (!round && (atStart || atEnd)) {
            // [Group] at either end
        } else if (round && !atStart) {
            // A round Latin bracket not at the start keeps its brackets; from moves before open,
            // so they are not read again.
            replacement = QLatin1Char(' ') + opener + content + QChar(*close) + QLatin1Char(' ');
        } else {
            replacement = QLatin1Char(' ') + content + QLatin1Char(' ');
        }
        text.replace(open, end - open + 1, replacement);
        from = open - 1;
    }
    return text;
}

bool isHash(QStringView text)
{
    // Eight or more characters of digits, hex letters and hyphens with at least one digit and one
    // letter: "3f2a9c1b" is a hash, "deadbeef" is not.
    if (text.size() < 8)
        return false;
    bool digit = false;
    bool letter = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if ((c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            letter = true;
        else if (c != QLatin1Char('-'))
            return false;
    }
    return digit && letter;
}

bool isGeneric(const QString& title)
{
    if (title.isEmpty())
        return true;
    const QString lower = title.toLower();
    for (const char* word : genericWords) {
        if (lower == QLatin1StringView(word))
            return true;
    }
    for (const char16_t* word : genericChinese) {
        if (title == QStringView(word))
            return true;
    }
    // 01, 1, 003 or a long number; four digits may be a title (2046, 1917).
    if ((isDigits(title) && title.size() != 4) || isVideoCdTrackName(lower))
        return true;
    return isHash(title);
}

} // namespace

QString TitleSourceText(TitleSource source)
{
    switch (source) {
    case TitleSource::FileName:
        return QStringLiteral("文件名");
    case TitleSource::FolderName:
        return QStringLiteral("文件夹名");
    case TitleSource::Nfo:
        return QStringLiteral("NFO");
    }
    // A value outside the listed three gives an empty text.
    return {};
}

bool HasMovieExtension(QStringView fileName)
{
    // Compares sizes: the name has an extension exactly when stripping it shortened the name; .dat
    // never counts here.
    return withoutExtension(fileName, false).size() != fileName.size();
}

CleanedName CleanMovieName(QStringView name)
{
    Found found;
    // .dat is stripped too, as the scan passes this only for names it checked.
    QString text = withoutExtension(name, true).toString();
    for (QChar& c : text) {
        // Newlines and carriage returns are no separators in splitWords, so they become spaces
        // here along with tabs and ideographic spaces.
        if (c == u'\u3000' || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    text = resolveBrackets(withoutSites(std::move(text)), found);

    QList<Token> tokens = splitWords(text);
    classify(tokens, found);
    settleWeakTags(tokens);
    const qsizetype cut = cutIndex(tokens);

    // The year: the last one before the cut that has a word before it.
    qsizetype yearAt = -1;
    bool wordBefore = false;
    for (qsizetype i = 0; i < cut; ++i) {
        // With tokens Year, Word, Word, Year, the first year has no word before it and stays in
        // the title, and the second becomes the year.
        if (tokens[i].kind == Kind::Year && wordBefore)
            yearAt = i;
        if (tokens[i].kind == Kind::Word || tokens[i].kind == Kind::Year)
            wordBefore = true;
    }
    CleanedName cleaned;
    if (yearAt >= 0)
        cleaned.year = tokens[yearAt].value;
    else if (found.year)
        cleaned.year = found.year;
    else {
        // Failing both, the first year after the cut is used.
        for (qsizetype i = cut; i < tokens.size(); ++i) {
            if (tokens[i].kind == Kind::Year) {
                cleaned.year = tokens[i].value;
                break;
            }
        }
    }
    cleaned.part = found.part;
    // A part noted from brackets or glued words comes first; otherwise the first Part token gives
    // it.
    for (const Token& token : tokens) {
        if (token.kind == Kind::Part && !cleaned.part)
            cleaned.part = token.value;
    }

    QList<Token> words;
    const qsizetype titleEnd = yearAt >= 0 ? yearAt : cut;
    for (qsizetype i = 0; i < titleEnd; ++i) {
        const Token& token = tokens[i];
        // Title words end at the year, or at the cut when there is none; a Year before that is a
        // title word, and dashes and weak tags join only after a word.
        if ((token.kind == Kind::Word && !token.text.isEmpty()) || token.kind == Kind::Year
            || (token.kind == Kind::Dash && !words.isEmpty()))
            words.append(token);
        else if (token.kind == Kind::WeakTag && !words.isEmpty())
            words.append(token); // a title word after all (The Web, Extended Stay)
    }
    // Kung Fu Hustle (2004) 功夫: the Chinese title after the year.
    const auto chinese = [](const Token& t) { return t.kind == Kind::Word && hasCjk(t.text); };
    // A Latin title followed by its year and then Chinese words gives way to the Chinese words up
    // to the cut.
    if (yearAt >= 0 && std::none_of(words.begin(), words.end(), chinese)) {
        QList<Token> after;
        for (qsizetype i = yearAt + 1; i < cut; ++i) {
            if (chinese(tokens[i]))
                after.append(tokens[i]);
        }
        if (!after.isEmpty())
            words = after;
    }
    // A web site's name before the title.
    if (words.size() > 1 && isSiteToken(words.front()))
        words.removeFirst();
    // A Chinese title keeps to its Chinese words: the Latin title beside it goes.
    const auto chineseAt = std::find_if(words.begin(), words.end(), [](const Token& t) { return t.kind != Kind::Dash && hasCjk(t.text); });
    if (chineseAt != words.end()) {
        // From the first Chinese word on, Chinese words, Roman numerals, sequel numbers and dashes
        // between Chinese words are kept; the first word that is none of these ends the title.
        qsizetype first = chineseAt - words.begin();
        qsizetype last = first;
        while (last + 1 < words.size()) {
            const Token& next = words[last + 1];
            const QString lower = next.text.toLower();
            if (isDigits(next.text)) {
                if (!numberEndsChineseTitle(words, last + 1))
                    break;
                ++last;
                continue;
            }
            if (hasCjk(next.text) || IsRomanNumeral(lower)) {
                ++last;
                continue;
            }
            if (next.kind == Kind::Dash && last + 2 < words.size() && hasCjk(words[last + 2].text)) {
                ++last;
                continue;
            }
            break;
        }
        words = words.mid(first, last - first + 1);
    }
    // Trailing dashes go so that no title ends in " -".
    while (!words.isEmpty() && words.back().kind == Kind::Dash)
        words.removeLast();
    cleaned.title = trimmedTitle(joined(words));
    // An empty title is also generic.
    cleaned.generic = isGeneric(cleaned.title);
    return cleaned;
}

NamedMovie NameMovieFile(QStringView fileName, QStringView folderName)
{
    NamedMovie named{CleanMovieName(fileName), TitleSource::FileName};
    // The folder's name is tried only when the file's name is generic and a folder name is given.
    if (!named.name.generic || folderName.isEmpty())
        return named;
    CleanedName folder = CleanMovieName(folderName);
    // A generic folder name leaves the file's own result in place.
    if (folder.generic)
        return named;
    // The part always comes from the file name, and the year comes from it only when the folder
    // name gives none.
    folder.part = named.name.part;
    if (!folder.year)
        folder.year = named.name.year;
    return NamedMovie{std::move(folder), TitleSource::FolderName};
}

} // namespace selvaro
