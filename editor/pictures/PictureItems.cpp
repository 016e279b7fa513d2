// 工具 → 补全图片… at the window: frames taken off the window's thread,
// previewed, then written after a backup in one transaction and one undo step.
#include "editor/pictures/PictureItems.h"

#include "check/CheckSource.h"
#include "editor/CatalogWindow.h"
#include "editor/MainMenus.h"
#include "editor/batch/ListSelection.h"
#include "editor/pictures/PictureDialogs.h"
#include "editor/transfer/TransferJob.h"
#include "paths/PickedPath.h"
#include "toolkit/MessageBox.h"
#include "undo/CatalogHistory.h"
#include "undo/PicturesCommand.h"
#include "video/MoviePictures.h"
#include "video/PictureFile.h"
#include "video/PictureName.h"

#include <QAction>
#include <QWidget>

#include <algorithm>
#include <cerrno>

namespace selvaro {

namespace {

// The operation name passed to RefuseWhileBusy twice: once before the frames are taken and once
// again before anything is written.
const QString Operation = QStringLiteral("补全图片");

// The thumbnail's longer side in the preview.
constexpr int ThumbnailSide = 160;

} // namespace

// What the frame-taking job hands to the preview.
struct PictureItems::Taken
{
    // Filled by the worker on the pool thread and read by Preview on the window's thread after the
    // job finishes. It is held by shared_ptr so that both lambdas keep it alive.
    std::vector<ProposedPicture> proposals;
    // Trimmed before it is stored; PickedFilePath joins it with each new file name to form the
    // path the catalog keeps.
    QString pictureFolder;      // the setting, as stored paths begin
    // The picture folder as LocalPictureFolder resolved it through the mount table;
    // WriteNewPicture puts the files here.
    QString localPictureFolder; // where the files go
};

// Parented to the window's widget, so it goes with the window; m_dialogs starts as the real
// preview dialog until SetDialogs replaces it.
PictureItems::PictureItems(CatalogWindow& window)
    : QObject(&window.Widget()), m_window(window), m_dialogs(SystemPictureDialogs())
{
    setObjectName(QStringLiteral("PictureItems"));
    // Each trigger of the Tools menu item runs FillMissingPictures.
    connect(window.Menus().AddItem(MainMenus::Name::Tools, QStringLiteral("补全图片(&P)…")), &QAction::triggered,
            this, &PictureItems::FillMissingPictures);
}

PictureItems::~PictureItems() = default;

// Lets tests answer the preview; Preview calls m_dialogs without a null check, so a non-null
// dialog object is expected.
void PictureItems::SetDialogs(std::unique_ptr<PictureDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void PictureItems::FillMissingPictures()
{
    if (m_window.RefuseWhileBusy(Operation))
        return;
    // A read-only catalog is refused before any frame is taken, since nothing could be written
    // afterwards.
    if (m_window.ReadOnly()) {
        m_window.ReportFailure(Failure{13, QStringLiteral("目录不能写入（只读），不能补全图片")});
        return;
    }
    // Several chosen: those only; otherwise every movie without a picture.
    std::vector<qint64> chosen;
    // Only a selection of two or more movies narrows the work; with one or none selected, chosen
    // stays empty and every movie without a picture is a target.
    if (const std::vector<ListedMovie> movies = m_window.Selection().Movies(); movies.size() > 1)
        for (const ListedMovie& movie : movies)
            chosen.push_back(movie.rowid);
    // Sorted so that the worker can test membership with binary_search.
    std::sort(chosen.begin(), chosen.end());
    // The folder, mount table and options are copied here and captured by value, so the worker
    // reads nothing from the window on its own thread.
    const QString folder = m_window.ProgramFolder();
    const QString mountTable = m_window.MountTable();
    VideoReadOptions options = m_options;
    const auto taken = std::make_shared<Taken>();
    TransferJob::Start(
        m_window.Work(), &m_window.Widget(), QStringLiteral("正在从影片截图…"),
        [folder, mountTable, chosen, options, taken](const TransferControl& control) -> Result<QString> {
            // The catalog is loaded afresh from the program folder on the worker thread; a load
            // failure ends the job with no preview.
            const Result<std::shared_ptr<const CheckInput>> input = LoadCheckInput(folder);
            if (!input)
                return input.failure();
            const CheckInput& catalog = *input.value();
            const PathResolver resolver(mountTable);
            // A picture folder that cannot be resolved to a local path ends the job before any
            // frame is taken.
            const Result<QString> pictures = LocalPictureFolder(catalog.pictureFolder, resolver);
            if (!pictures)
                return pictures.failure();
            taken->pictureFolder = catalog.pictureFolder.trimmed();
            taken->localPictureFolder = pictures.value();
            // The last argument is true whenever a selection was given; targets outside chosen are
            // then dropped below.
            std::vector<PictureTarget> targets =
                MoviesWithoutPicture(catalog.movies, catalog.rowids, resolver, !chosen.empty());
            if (!chosen.empty())
                std::erase_if(targets, [&](const PictureTarget& target) {
                    // For example, with chosen = {3, 7, 9}, a target with rowid 5 is erased and
                    // one with rowid 7 is kept.
                    return !std::binary_search(chosen.begin(), chosen.end(), target.rowid);
                });
            VideoReadOptions reading = options;
            // The reader gets the job's cancel flag, so a long read can stop partway.
            reading.cancel = control.cancel;
            qint64 done = 0;
            for (const PictureTarget& target : targets) {
                // Progress is reported before each target; with 4 targets the reports are 0/4,
                // 1/4, 2/4, 3/4, and then 4/4 after the loop.
                control.report(done++, qint64(targets.size()));
                if (control.cancelled())
                    return cancelledFailure();
                // The movie's current picture path goes into before; jpeg, thumbnail, media and
                // why stay empty until they are filled below.
                ProposedPicture proposal{target.rowid, target.title, target.page, {}, {}, {}, {}};
                // A target whose file could not be reached still gets a proposal, carrying only
                // why, so the preview lists it.
                if (!target.problem.isEmpty()) {
                    proposal.why = QStringLiteral("无法访问影片文件：") + target.problem;
                } else if (const Result<VideoReading> frame = TakeMoviePicture(target.movieLocal, reading);
                           control.cancelled()) {
                    // The reading stopped by the cancel is no fault of the file.
                    return cancelledFailure();
                } else if (!frame) {
                    // The reader's failure number and description become the reason shown in the
                    // preview.
                    proposal.why = QStringLiteral("错误 %1：%2").arg(frame.failure().number).arg(frame.failure().description);
                } else {
                    proposal.media = MediaInfoText(frame.value().info);
                    // When JPEG encoding fails, jpeg stays empty, so the proposal is listed but
                    // Preview will not write it.
                    if (const Result<QByteArray> jpeg = JpegBytes(frame.value().picture); jpeg)
                        proposal.jpeg = jpeg.value();
                    else
                        proposal.why = jpeg.failure().description;
                    // Only the small thumbnail stays in memory besides the JPEG.
                    proposal.thumbnail = frame.value().picture.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation);
                }
                // Every target yields exactly one proposal, with or without a frame; the indexes
                // the dialog returns refer to this vector.
                taken->proposals.push_back(std::move(proposal));
            }
            control.report(done, qint64(targets.size()));
            // The result text is empty; the proposals travel through taken instead.
            return QString();
        },
        [this, taken](const Result<QString>& result) {
            if (!result) {
                // A cancel ends the job silently; any other failure is reported, and no preview
                // follows either way.
                if (result.failure().number != ECANCELED)
                    m_window.ReportFailure(result.failure());
                return;
            }
            Preview(taken);
        });
}

void PictureItems::Preview(const std::shared_ptr<Taken>& taken)
{
    // Proposals are empty only when there were no targets, because each target adds one.
    if (taken->proposals.empty()) {
        m_window.MsgBox(QStringLiteral("每部电影都有图片，没有要截图的。"), MsgStyleOk);
        return;
    }
    const std::optional<std::vector<std::size_t>> chosen = m_dialogs->Preview(&m_window.Widget(), taken->proposals);
    // A preview that is closed, or confirmed with nothing checked, writes nothing and makes no
    // backup.
    if (!chosen || chosen->empty())
        return;
    // The busy check is repeated after the dialog, right before the backup and the write job.
    if (m_window.RefuseWhileBusy(Operation))
        return;
    // The backup comes before any file or row is written; when it fails or is declined, nothing is
    // written.
    if (!m_window.BackUpBeforeChange(true))
        return;
    std::vector<ProposedPicture> toWrite;
    // Out-of-range indexes and proposals without a JPEG are skipped, so checking a row that has no
    // frame writes nothing; the chosen JPEGs are moved out.
    for (std::size_t index : *chosen)
        if (index < taken->proposals.size() && !taken->proposals[index].jpeg.isEmpty())
            toWrite.push_back(std::move(taken->proposals[index]));
    // The rest, with their thumbnails, is dropped; taken stays shared with the writer only for its
    // two folders.
    taken->proposals.clear();
    const QString folder = m_window.ProgramFolder();
    const auto timeout = m_window.CatalogBusyTimeout();
    // Filled by the worker and read by the finished callback after the job ends.
    const auto placed = std::make_shared<std::vector<PlacedPicture>>();
    const auto leftAlone = std::make_shared<qsizetype>(0);
    TransferJob::Start(
        m_window.Work(), &m_window.Widget(), QStringLiteral("正在写入图片…"),
        [folder, timeout, toWrite, taken, placed, leftAlone](const TransferControl& control) -> Result<QString> {
            // The worker opens its own connection, using the window's busy timeout.
            Result<CatalogConnection> catalog = OpenCatalog(folder, timeout);
            if (!catalog)
                return catalog.failure();
            std::vector<PlacedPicture> written;
            // Deletes the files this run has written so far, passing each one's JPEG digest;
            // called on cancel and on each failure before returning.
            const auto removeAll = [&written] {
                for (const PlacedPicture& picture : written)
                    (void)RemoveWrittenPicture(picture.localPath, PictureDigest(picture.jpeg));
            };
            std::vector<PageChange> changes;
            qint64 done = 0;
            for (const ProposedPicture& proposal : toWrite) {
                control.report(done++, qint64(toWrite.size()));
                if (control.cancelled()) {
                    removeAll();
                    return cancelledFailure();
                }
                // Each proposal is written to a new file named from its title; a file write
                // failure removes the earlier ones and ends the job.
                const Result<NewPicture> file =
                    WriteNewPicture(taken->localPictureFolder, PictureBaseName(proposal.title), proposal.jpeg);
                if (!file) {
                    removeAll();
                    return file.failure();
                }
                // before keeps the old path for undo; the new path is built from the setting's
                // folder, not the local one.
                const PageChange change{proposal.rowid, proposal.before,
                                        PickedFilePath(taken->pictureFolder, file.value().fileName)};
                written.push_back(PlacedPicture{change, proposal.title, file.value().localPath, proposal.jpeg});
                changes.push_back(change);
            }
            // All rows are changed in one SetMoviePages call after every file exists; made lists
            // the changes that were actually applied.
            const Result<PageChanges> set = SetMoviePages(catalog.value(), changes);
            if (!set) {
                removeAll();
                return set.failure();
            }
            // A movie another program changed meanwhile keeps its picture: its file goes.
            for (PlacedPicture& picture : written) {
                // For example, with pictures written for rowids 4, 6 and 9 and made holding 4 and
                // 9, the file for 6 is removed and leftAlone becomes 1.
                const bool made = std::any_of(set.value().made.begin(), set.value().made.end(),
                                              [&](const PageChange& change) { return change.rowid == picture.page.rowid; });
                if (made) {
                    placed->push_back(std::move(picture));
                } else {
                    (void)RemoveWrittenPicture(picture.localPath, PictureDigest(picture.jpeg));
                    ++*leftAlone;
                }
            }
            return QString();
        },
        [this, placed, leftAlone](const Result<QString>& result) {
            if (!result) {
                if (result.failure().number != ECANCELED)
                    m_window.ReportFailure(result.failure());
                return;
            }
            const qsizetype made = qsizetype(placed->size());
            // One undo step covers all the placed pictures, recorded only when at least one was
            // made; the command reaches the catalog through the window each time.
            if (made > 0)
                m_window.History().Record(std::make_unique<PicturesCommand>(
                    PicturesStepText(made), [window = &m_window] { return &window->Catalog(); }, std::move(*placed)));
            // Reopened so that the list shows the new picture paths.
            m_window.Reopen();
            QString text = QStringLiteral("已给 %1 部电影写入图片").arg(made);
            // The count of movies changed meanwhile by another program is added to the message
            // only when it is nonzero.
            if (*leftAlone > 0)
                text += QStringLiteral("；%1 部在截图期间被别的程序改过，没有改动").arg(*leftAlone);
            m_window.MsgBox(text + QStringLiteral("。"), MsgStyleOk);
        });
}

} // namespace selvaro
