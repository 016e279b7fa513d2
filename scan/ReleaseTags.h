#pragma once

#include <QChar>
#include <QStringView>

namespace selvaro {

// The words release names carry beside a title, as the name rules read them.

// How sure a Latin word is a release tag: a weak one (HD, WEB, Extended) is a
// title word too, and counts as a tag only among other tags.
enum class TagStrength { None, Weak, Strong };

// A lower-case Latin word (x264, bluray, 1080p, bd1080p, ddp5): whether it is
// a release tag. Words glued from several tags count.
TagStrength LatinTag(QStringView lower);

// The length of the Chinese release tag (国语, 中字, 高清, 修复版, ...) that
// `text` ends with, 0 for none.
qsizetype ChineseTagSuffix(QStringView text);

// Whether a bracket's or a prefix's text names a web site or a release group
// (电影天堂, 高清影视之家发布, 字幕组).
bool NamesSite(QStringView text);

// The part a word names: CD1, part2, disc1, pt1, 上, 下集 ...; 0 for none.
int PartNumber(QStringView lower);

// II, III, IV ... (lower case), which stay beside a Chinese title.
bool IsRomanNumeral(QStringView lower);

// A Chinese, Japanese or Korean character, or half of a supplementary one.
bool IsCjk(QChar c);
// Full-width punctuation (，：！ and the like), which stays inside a Chinese title.
bool IsFullWidth(QChar c);

} // namespace selvaro
