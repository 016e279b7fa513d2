#pragma once

// What the full-disk and file-size-limit tests of catalog writes share: the
// save that cannot reach the disk, set up and looked at the same way in the
// test and in its size-limited child.
#include "tests/editor/EditorFixture.h"

#include <QCryptographicHash>
#include <QStringList>

namespace selvaro::testing {

// The movie already in the catalog, which the update case changes.
inline MovieRecord StoredMovie()
{
    return Movie(QStringLiteral("剧情"), QStringLiteral("旧片"), QStringLiteral("2004-05-06"));
}

// A synopsis far larger than the room the tests leave the catalog: 3 MB as
// UTF-8.
inline QString HugeSynopsis()
{
    return QString(1'000'000, QChar(0x5B57));
}

// The entry the operator typed: a new movie (`title` empty) or the stored one
// with the huge synopsis.
inline QStringList TypedEntry(const QString& title)
{
    if (title.isEmpty())
        return QStringList{QStringLiteral("喜剧"), QStringLiteral("\\\\srv\\mov\\新片.avi"), QStringLiteral("新片"),
                           QStringLiteral("新演员"), QStringLiteral("\\\\srv\\pic\\新片.jpg"),
                           QStringLiteral("2024-01-02"), HugeSynopsis()};
    const MovieRecord stored = StoredMovie();
    return QStringList{stored.type, stored.ul, stored.name, stored.man, stored.page, stored.date, HugeSynopsis()};
}

// The window's boxes in column order, as one hash: a huge text compared
// without printing it.
inline QByteArray EntryHash(const QStringList& texts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& text : texts) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result().toHex();
}

// Loads the movie (`title`) or starts a new entry, then types the entry.
inline bool TypeEntry(Form_Server& form, const QString& title)
{
    if (!title.isEmpty() && !ClickMovie(form, title))
        return false;
    SetEntryRecordTexts(form, TypedEntry(title));
    return true;
}

} // namespace selvaro::testing
