#pragma once

#include <QString>

#include <vector>

namespace selvaro {

// What the check found. Paths that are present are counted, not listed.
enum class FindingKind {
    Missing,            // the folder can be read and the file is not there
    Unreachable,        // share not mounted or not answering, root or folder unreadable
    NotAPicture,        // the picture path names something that is no picture
    NotAFile,           // a movie file path names a folder or a special file
    SameTitleAndDate,   // two or more movies with one title and one date
    SameTitleOtherDate, // one title, other dates: likely a remake, listed apart
    SameMovieFile,      // one movie file named by two movies
    SimilarTitle,       // titles equal but for spaces, ASCII case, full/half width
    Stray,              // a file in a folder setting that no movie names
    BadDate,            // a date that is not yyyy-mm-dd
    NoMovieFiles,
    NoTitle,
    Unplayable, // a movie file that cannot be played (check --media)
};

inline constexpr int FindingKindCount = int(FindingKind::Unplayable) + 1;

// The kind as the operator reads it.
QString FindingKindName(FindingKind kind);

// Kinds listed for the operator's information only: a catalog with nothing
// else to report counts as clean.
bool IsInformational(FindingKind kind);

struct Finding
{
    FindingKind kind = FindingKind::Missing;
    qsizetype movie = -1; // index into the checked movies; -1 for a stray or a folder
    QString type;
    QString title;
    QString path;   // the path as stored (or, for a stray, as it would be stored)
    QString detail; // why, in Chinese
};

using Findings = std::vector<Finding>;

} // namespace selvaro
