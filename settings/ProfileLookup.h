#pragma once

#include "settings/ProfileLines.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace selvaro {

// Whether two section or key names (bytes in the file's encoding) are the
// same name: compared character by character, ASCII letters without regard
// to case, multi-byte characters exactly.
bool SameProfileName(QByteArrayView left, QByteArrayView right, ProfileEncoding encoding);

// Where a key stands in a profile file, as indexes into its lines.
struct ProfileKeyPlace
{
    std::optional<qsizetype> sectionLine; // the first section of that name
    std::optional<qsizetype> keyLine;     // the first key of that name in it
    std::optional<qsizetype> lastKeyLine; // the last key line of that section
};

ProfileKeyPlace FindProfileKey(const QList<ProfileLine>& lines, QByteArrayView section, QByteArrayView key,
                               ProfileEncoding encoding);

} // namespace selvaro
