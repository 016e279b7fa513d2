#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace selvaro {

// A frame proposed for one movie, before anything is written.
struct ProposedPicture
{
    qint64 rowid = 0;
    QString title;
    QString before;   // the movie's picture path now
    QByteArray jpeg;  // empty: no frame (why says why)
    QImage thumbnail; // small, for the preview
    QString media;    // what the file holds, one line
    QString why;      // why there is no frame
};

// The preview between taking the frames and writing them, behind a seam
// that tests answer.
class PictureDialogs
{
public:
    virtual ~PictureDialogs() = default;
    // The indexes of the proposals to write, as the operator checked them;
    // none when the preview was closed without 写入.
    virtual std::optional<std::vector<std::size_t>> Preview(QWidget* parent,
                                                            const std::vector<ProposedPicture>& proposals) = 0;
};

// The preview dialog itself: one row per movie, its frame and a checkbox.
std::unique_ptr<PictureDialogs> SystemPictureDialogs();

} // namespace selvaro
