/*
 * Finds a key in split profile lines by name. SameProfileName compares names in whole characters,
 * and FindProfileKey uses it first on section lines, then on the key lines of the first matching
 * section.
 */
#include "settings/ProfileLookup.h"


namespace selvaro {

namespace {

char foldAsciiCase(char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
}

} // namespace

// Both names must break into characters of the same lengths at the same offsets. Only single-byte
// characters fold case, so "Key" matches "KEY". A double-byte character whose trail byte looks
// like a letter must match exactly.
bool SameProfileName(QByteArrayView left, QByteArrayView right, ProfileEncoding encoding)
{
    qsizetype at = 0;
    while (at < left.size() && at < right.size()) {
        const qsizetype length = CharacterLength(left, at, encoding);
        if (CharacterLength(right, at, encoding) != length)
            return false;
        if (length == 1) {
            if (foldAsciiCase(left[at]) != foldAsciiCase(right[at]))
                return false;
        } else if (left.sliced(at, length) != right.sliced(at, length)) {
            return false;
        }
        at += length;
    }
    return at == left.size() && at == right.size();
}

ProfileKeyPlace FindProfileKey(const QList<ProfileLine>& lines, QByteArrayView section, QByteArrayView key,
                               ProfileEncoding encoding)
{
    ProfileKeyPlace place;
    qsizetype index = 0;
    for (; index < lines.size(); ++index) {
        const ProfileLine& line = lines[index];
        if (line.kind == ProfileLine::Kind::Section && SameProfileName(line.name, section, encoding)) {
            place.sectionLine = index;
            break;
        }
    }
    if (!place.sectionLine)
        return place;

    // The section ends at the next section line; a later section of the same name is never
    // searched.
    for (++index; index < lines.size(); ++index) {
        const ProfileLine& line = lines[index];
        if (line.kind == ProfileLine::Kind::Section)
            break;
        if (line.kind != ProfileLine::Kind::Key)
            continue;
        place.lastKeyLine = index;
        if (!place.keyLine && SameProfileName(line.name, key, encoding))
            place.keyLine = index;
    }
    return place;
}

} // namespace selvaro
