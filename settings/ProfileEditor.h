#pragma once

#include "settings/ProfileEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

namespace selvaro {

// `file` (the raw bytes of a profile file, possibly empty) with `key` in
// `section` set to `value`; all names and the value are bytes in `encoding`,
// the file's own. A leading byte-order mark stays where it is.
// Only what must change changes:
// - an existing key's line becomes key=value, keeping its place, the key's
//   spelling and its own line ending;
// - a new key goes right after the last key line of its section (or after
//   the section line when it has none);
// - a new section, with the key, goes at the end of the file, after a line
//   break when the file lacks a final one.
// Added lines end the way the file's first line does, in CRLF when no line
// ends yet.
QByteArray SetProfileKey(QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value,
                         ProfileEncoding encoding);

} // namespace selvaro
