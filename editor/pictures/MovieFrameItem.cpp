/*
 * Takes a still from the movie in the entry boxes and puts the new picture's stored path into the
 * picture box. TakeFrame copies the box texts, the mount table and the read options, then runs
 * takeFrame on the window's file-read pool. The watcher's finished handler then runs on this
 * object's thread and fills the box or reports the failure. m_running blocks a second start until
 * that handler has run.
 */
#include "editor/pictures/MovieFrameItem.h"

#include "editor/Form_Server.h"
#include "editor/MainMenus.h"
#include "longwork/WorkGate.h"
#include "paths/PickedPath.h"
#include "toolkit/MessageBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"
#include "video/MoviePictures.h"
#include "video/PictureFile.h"
#include "video/PictureName.h"

#include <QAction>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace selvaro {

namespace {

struct Frame
{
    QString stored; // the new picture as the picture box holds it
    QString media;  // what the file holds, one line
};

// Each step stops at its first failure and returns it. The steps are: resolve the movie's file,
// resolve the picture folder, read a frame, encode it as JPEG, then write a new file named after
// the title.
Result<Frame> takeFrame(const QString& title, const QString& movieFiles, const QString& pictureFolder,
                        const QString& mountTable, const VideoReadOptions& options)
{
    const PathResolver resolver(mountTable);
    MovieRecord movie;
    movie.name = title;
    movie.ul = movieFiles;
    // The single movie is passed as a one-entry list with index 0; no target means it has no movie
    // file.
    const std::vector<PictureTarget> targets = MoviesWithoutPicture({movie}, {0}, resolver, false);
    if (targets.empty())
        return Failure{NotAVideo, QStringLiteral("这部电影没有影片文件，无法截图")};
    const PictureTarget& target = targets.front();
    if (!target.problem.isEmpty())
        return Failure{VideoNoAnswer, QStringLiteral("无法访问影片文件：") + target.problem};
    const Result<QString> folder = LocalPictureFolder(pictureFolder, resolver);
    if (!folder)
        return folder.failure();
    const Result<VideoReading> reading = TakeMoviePicture(target.movieLocal, options);
    if (!reading)
        return reading.failure();
    const Result<QByteArray> jpeg = JpegBytes(reading.value().picture);
    if (!jpeg)
        return jpeg.failure();
    const Result<NewPicture> picture = WriteNewPicture(folder.value(), PictureBaseName(title), jpeg.value());
    if (!picture)
        return picture.failure();
    // The stored path joins the folder setting as typed (trimmed), not its local path, so the box
    // keeps the form the clients read.
    return Frame{PickedFilePath(pictureFolder.trimmed(), picture.value().fileName), MediaInfoText(reading.value().info)};
}

} // namespace

MovieFrameItem::MovieFrameItem(Form_Server& window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("MovieFrameItem"));
    connect(window.Menus().AddItem(MainMenus::Name::Tools, QStringLiteral("从视频截图(&V)")), &QAction::triggered, this,
            &MovieFrameItem::TakeFrame);
}

void MovieFrameItem::TakeFrame()
{
    if (m_running)
        return;
    // Checked before any work starts, so a read-only catalog never gets a picture file written.
    if (m_window.ReadOnly()) {
        m_window.ReportFailure(Failure{13, QStringLiteral("目录不能写入（只读），不能截图")});
        return;
    }
    m_running = true;
    // Read on the file-read threads: a silent share holds up only those.
    auto* watcher = new QFutureWatcher<Result<Frame>>(this);
    connect(watcher, &QFutureWatcher<Result<Frame>>::finished, this, [this, watcher] {
        // deleteLater, because the watcher is still inside its own signal here.
        watcher->deleteLater();
        m_running = false;
        const Result<Frame> frame = watcher->result();
        if (!frame) {
            m_window.ReportFailure(frame.failure());
        } else {
            // The box is only filled, not saved; the media line becomes its tooltip.
            m_window.Text2(3).SetText(frame.value().stored);
            m_window.Text2(3).Widget().setToolTip(frame.value().media);
        }
        emit Done();
    });
    // The arguments are read now, on the window's thread, and passed by value, matching
    // takeFrame's parameter order: title, movie files, picture folder.
    watcher->setFuture(QtConcurrent::run(&m_window.Work().FileReads(), &takeFrame, m_window.Text2(1).Text(),
                                         m_window.Text2(0).Text(), m_window.Text1(1).Text(), m_window.MountTable(),
                                         m_options));
}

} // namespace selvaro
