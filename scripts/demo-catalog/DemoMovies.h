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

// A demo movie with no picture and a real, tiny video (made by ffmpeg at
// build time into demo-videos/ beside the program): the one the operator
// gives a picture taken from its video.
struct DemoVideoMovie
{
    QString type;
    QString title;
    QString actors;
    QString movieFile; // as demo-videos/ holds it
    QString date;
    QString synopsis;
};

const std::vector<DemoVideoMovie>& DemoVideoMovies();

const std::vector<DemoMovie>& DemoMovies();

} // namespace selvaro::demo
