/*
 * Undoes and redoes pictures taken from movie videos, a step that touches both picture files and
 * the movies' picture paths. Revert sets the paths back first and only then removes the files, so
 * a refused revert deletes nothing. Apply writes every file first, then sets the paths, and on any
 * failure removes the files it wrote. Files are removed through RemoveWrittenPicture with the
 * digest of the stored bytes. Both directions open the command's own catalog access through
 * OpenCatalogFor rather than StepCatalog.
 */
#include "undo/PicturesCommand.h"

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "video/PictureFile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace selvaro {

namespace {

// Writes the picture again at its own path; a file that took the name
// meanwhile stays, and the redo is refused.
Status writeAgain(const PlacedPicture& picture)
{
    const QByteArray path = QFile::encodeName(picture.localPath);
    // O_EXCL makes the open fail when any file already has the name, so nothing already there is
    // written over.
    FileDescriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.valid())
        return FileFailure(QStringLiteral("无法重做，不能写回"), QStringLiteral("图片"), picture.localPath, errno);
    // Each stage runs only while the one before it returned 0, so error holds the first failure:
    // writing, then syncing, then closing.
    int error = WriteAll(fd.get(), picture.jpeg);
    if (error == 0)
        error = SyncFile(fd.get());
    if (error == 0)
        error = fd.Close();
    if (error != 0) {
        ::unlink(path.constData());
        return FileFailure(QStringLiteral("无法重做，不能写回"), QStringLiteral("图片"), picture.localPath, error);
    }
    return Succeeded();
}

QString titleOf(const std::vector<PlacedPicture>& pictures, qint64 rowid)
{
    for (const PlacedPicture& picture : pictures) {
        if (picture.page.rowid == rowid)
            return picture.title;
    }
    // A row id that matches no picture gives an empty title.
    return {};
}

} // namespace

PicturesCommand::PicturesCommand(const QString& text, CatalogAccess catalog, std::vector<PlacedPicture> pictures)
    : CatalogCommand(text), m_catalog(std::move(catalog)), m_pictures(std::move(pictures))
{
}

Status PicturesCommand::Revert()
{
    const QString verb = QStringLiteral("撤销");
    const Result<CatalogConnection*> catalog = OpenCatalogFor(m_catalog, verb);
    if (!catalog)
        return catalog.failure();
    std::vector<PageChange> back;
    for (const PlacedPicture& picture : m_pictures)
        back.push_back({picture.page.rowid, picture.page.after, picture.page.before});
    const Result<PageChanges> set = SetMoviePages(*catalog.value(), back, true);
    if (!set)
        return set.failure();
    // SetMoviePages reports the rows it left alone. Any such row means a movie's path was changed
    // since, and only the first one is named.
    if (!set.value().leftAlone.empty())
        return ChangedMeanwhileFailure(titleOf(m_pictures, set.value().leftAlone.front().rowid), verb);
    // The paths are back: a file that cannot go (changed since, a share
    // that went away) is kept rather than lost, and the step stays undone.
    for (const PlacedPicture& picture : m_pictures)
        (void)RemoveWrittenPicture(picture.localPath, PictureDigest(picture.jpeg));
    return Succeeded();
}

Status PicturesCommand::Apply()
{
    const QString verb = QStringLiteral("重做");
    const Result<CatalogConnection*> catalog = OpenCatalogFor(m_catalog, verb);
    if (!catalog)
        return catalog.failure();
    // These point into m_pictures, which is not resized here, so they stay valid while takeBack
    // uses them.
    std::vector<const PlacedPicture*> written;
    const auto takeBack = [&written] {
        for (const PlacedPicture* picture : written)
            (void)RemoveWrittenPicture(picture->localPath, PictureDigest(picture->jpeg));
    };
    for (const PlacedPicture& picture : m_pictures) {
        // A refused write takes back the files written so far, so none of this redo's files are
        // left behind.
        if (Status again = writeAgain(picture); !again) {
            takeBack();
            return again;
        }
        written.push_back(&picture);
    }
    std::vector<PageChange> forward;
    for (const PlacedPicture& picture : m_pictures)
        forward.push_back(picture.page);
    const Result<PageChanges> set = SetMoviePages(*catalog.value(), forward, true);
    // If the paths could not be set, or a movie was left alone, the files just written are removed
    // before the failure is returned.
    if (!set || !set.value().leftAlone.empty()) {
        takeBack();
        if (!set)
            return set.failure();
        return ChangedMeanwhileFailure(titleOf(m_pictures, set.value().leftAlone.front().rowid), verb);
    }
    return Succeeded();
}

QString PicturesStepText(qsizetype movies)
{
    return QStringLiteral("从视频截图（%1 部电影）").arg(movies);
}

} // namespace selvaro
