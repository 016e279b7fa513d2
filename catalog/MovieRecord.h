#pragma once

#include <QString>

namespace selvaro {

// The seven texts of one movie, in the column order of the table `mov`.
struct MovieRecord
{
    QString type; // genre
    QString ul;   // movie file paths, joined by ";"
    QString name; // title; titles repeat, so a movie is found by its row id
    QString man;  // actors
    QString page; // picture path
    QString date; // date of inclusion, "yyyy-mm-dd"
    QString note; // synopsis

    bool operator==(const MovieRecord&) const = default;
};

// One row of the catalog listing. The actors are listed for the search; the
// list itself shows type, title and date. The row id names the movie: the
// list's selection loads, changes and deletes the row with it.
struct MovieSummary
{
    QString type;
    QString name;
    QString date;
    QString man;
    qint64 rowid = 0;

    bool operator==(const MovieSummary&) const = default;
};

} // namespace selvaro
