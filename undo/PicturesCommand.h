#pragma once

#include "undo/CatalogCommand.h"
#include "video/MoviePictures.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace selvaro {

// A picture made from a movie's video and given to the movie.
struct PlacedPicture
{
    PageChange page;    // the movie's picture path before and after
    QString title;      // for messages
    QString localPath;  // the file written
    QByteArray jpeg;    // its bytes, to write it again on redo
};

// Pictures taken from videos as one step: undone by giving every movie its
// old picture path back (in one transaction) and removing the files written,
// only while each still holds the bytes written (one changed since is kept);
// redone by writing the files again under their names, never over a file
// that took a name meanwhile, and setting the paths again. Either refuses,
// changing nothing, when another program changed one of the movies' picture
// paths since.
class PicturesCommand final : public CatalogCommand
{
public:
    PicturesCommand(const QString& text, CatalogAccess catalog, std::vector<PlacedPicture> pictures);

    Status Revert() override;
    Status Apply() override;

private:
    CatalogAccess m_catalog;
    std::vector<PlacedPicture> m_pictures;
};

// "从视频截图（N 部电影）", as 编辑 → 撤销 shows it.
QString PicturesStepText(qsizetype movies);

} // namespace selvaro
