#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace selvaro::demo {

// One movie of the demo catalog; its picture and movie file names are plain
// file names, joined to the demo folders when the catalog is written.
struct DemoMovie
{
    QString type;
    QString title;
    QString actors;
    QString movieFile;
    QString pictureFile;
    QString date;
    QString synopsis;
    QColor colour; // the picture's main colour
};

const std::vector<DemoMovie>& DemoMovies();

} // namespace selvaro::demo
