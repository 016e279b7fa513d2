#pragma once

#include "settings/ProfileEncoding.h"

#include <QByteArrayView>
#include <QList>

namespace selvaro {

// One line of a profile (INI) file, as offsets into the file's raw bytes, so
// that an edit can keep every byte it does not mean to change.
struct ProfileLine
{
    enum class Kind {
        Blank,   // nothing but spaces and tabs
        Comment, // first non-blank is ";"
        Section, // first non-blank is "["
        Key,     // holds an "="
        Text,    // anything else: kept, never matched
    };

    Kind kind = Kind::Blank;
    qsizetype begin = 0;      // the line's first byte
    qsizetype contentEnd = 0; // where its line ending starts (or the file ends)
    qsizetype end = 0;        // just past its line ending
    QByteArrayView name;      // Section: its name; Key: the key; both trimmed
    QByteArrayView value;     // Key: everything after the first "=", trimmed

    bool hasLineEnding() const { return end > contentEnd; }
};

// The lines of `file`, which end in CRLF, LF or CR (the last one may have no
// ending). A leading byte-order mark belongs to no line, so it stays in
// front of the first one. The views point into `file`.
QList<ProfileLine> SplitProfileLines(QByteArrayView file, ProfileEncoding encoding);

} // namespace selvaro
