#pragma once

#include "pathmove/FolderMove.h"

#include <QString>

#include <vector>

namespace selvaro {

// Which stored paths a bulk move changes.
enum class MovedColumns {
    Both,       // the movie files (ul) and the picture (page)
    MovieFiles, // ul only
    Pictures,   // page only
};

// The paths of one catalog row, found by its rowid.
struct PathRow
{
    qint64 rowid = 0;
    QString name;
    QString ul;
    QString page;
};

// One row a move changes: its paths before and after, both kept, so the
// change can be written, checked against the file and undone exactly.
struct MovedRow
{
    qint64 rowid = 0;
    QString name;
    QString oldUl;
    QString oldPage;
    QString newUl;
    QString newPage;
};

// The rows that change, in the order given; rows that do not change are left out.
std::vector<MovedRow> PlanMove(const std::vector<PathRow>& rows, const FolderMove& move, MovedColumns columns);

// What the operator sees before confirming.
struct PathChange
{
    QString name;
    QString before;
    QString after;

    bool operator==(const PathChange&) const = default;
};

struct MovePreview
{
    int movies = 0; // rows that change
    int paths = 0;  // single paths that change, counted in every ";" list
    std::vector<PathChange> first; // the first changed paths, before and after

    bool operator==(const MovePreview&) const = default;
};

MovePreview PreviewMove(const std::vector<MovedRow>& moved, const FolderMove& move, int examples = 5);

// The preview as the operator reads it, in Chinese.
QString PreviewText(const MovePreview& preview);

// What was changed once the move is written.
QString MovedText(const MovePreview& preview);

} // namespace selvaro
