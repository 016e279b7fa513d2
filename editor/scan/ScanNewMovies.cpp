/*
 * Runs the 扫描新电影 command as two background jobs with a preview between them. Start reads the scan
 * catalog and scans off the window's thread. Finish shows the result through the ScanDialogs seam,
 * backs the catalog up, then adds the checked movies on a connection of its own. Each job's work
 * and its finished callback share results through shared_ptr objects that both lambdas capture,
 * because the work returns only a QString. A successful addition records one ImportCommand undo
 * step, starts the window up again, emits Added when movies went in, and reports the counts.
 */
#include "editor/scan/ScanNewMovies.h"

#include "editor/Form_Server.h"
#include "undo/ImportCommand.h"
#include "scan/KnownMovies.h"
#include "editor/MainMenus.h"
#include "check/MoviePaths.h"
#include "catalog/NewMovieTexts.h"
#include "scan/ScanAddition.h"
#include "editor/scan/ScanPreviewDialog.h"
#include "editor/transfer/TransferJob.h"
#include "editor/serverset.h"
#include "undo/CatalogHistory.h"
#include "toolkit/ComboBox.h"
#include "toolkit/TextLine.h"

#include <QAction>
#include <QDate>

namespace selvaro {
namespace {

// The real preview is a modal ScanPreviewDialog. It gives nullopt when the dialog is not accepted,
// and otherwise its checked rows, which may be empty.
class PreviewDialogs final : public ScanDialogs
{
public:
    std::optional<std::vector<MovieRecord>> Preview(QWidget* parent, const ScanReport& report,
                                                    const QStringList& types) override
    {
        ScanPreviewDialog dialog(report, types, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.CheckedMovies();
    }
};

// Lists each folder that could not be read, then a closing line; used only when the scan proposed
// no movie at all.
QString unreachableText(const ScanReport& report)
{
    QStringList lines;
    for (const SkippedFile& place : report.unreachable)
        lines << QStringLiteral("无法访问 %1：%2").arg(place.path, place.reason);
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n没有从这里提出任何电影。");
}

} // namespace

std::unique_ptr<ScanDialogs> SystemScanDialogs()
{
    return std::make_unique<PreviewDialogs>();
}

ScanNewMovies::ScanNewMovies(Form_Server& window)
    : QObject(&window), m_window(window), m_dialogs(SystemScanDialogs())
{
    setObjectName(QStringLiteral("ScanNewMovies"));
}

void ScanNewMovies::Start(const QStringList& sources)
{
    // The scan is refused while other work runs or while the catalog is read-only, before anything
    // is read.
    if (m_window.RefuseWhileBusy(QStringLiteral("扫描")))
        return;
    if (m_window.ReadOnly()) {
        m_window.MsgBox(QStringLiteral("目录是只读的，不能添加电影。"));
        return;
    }
    ScanOptions options;
    options.sources = sources;
    options.chosenType = m_window.Combo1().Text();
    options.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    options.defaultSynopsis = QString::fromUtf8(DefaultSynopsis);
    options.mountTable = m_window.MountTable();
    const QString folder = m_window.ProgramFolder();
    // The work fills this report and the finished callback reads it from there.
    const auto report = std::make_shared<ScanReport>();
    TransferJob::Start(
        m_window.Work(), &m_window, QStringLiteral("正在扫描新电影…"),
        [folder, options, report](const TransferControl& control) -> Result<QString> {
            // Done on the work thread: the catalog's known movies and its movie and picture
            // folders, which are copied into the options below.
            const Result<ScanCatalog> catalog = ReadScanCatalog(folder, options.mountTable);
            if (!catalog)
                return catalog.failure();
            ScanOptions withSettings = options;
            withSettings.movieFolder = catalog.value().movieFolder;
            withSettings.pictureFolder = catalog.value().pictureFolder;
            ScanControl scan;
            scan.cancel = control.cancel;
            // Only the folder count is passed on, with 0 as the job's second value; the scan's own
            // second number is dropped.
            scan.progress = [&control](qint64 folders, qint64) { control.report(folders, 0); };
            *report = ScanForNewMovies(withSettings, catalog.value().known, scan);
            if (report->cancelled)
                return cancelledFailure();
            return QString();
        },
        [this, report](const Result<QString>& result) {
            if (!result) {
                // A failure numbered ECANCELED comes from the operator's cancel, so no message is
                // shown for it.
                if (result.failure().number != ECANCELED)
                    m_window.ReportFailure(result.failure());
                return;
            }
            Finish(*report);
        });
}

void ScanNewMovies::Finish(const ScanReport& report)
{
    // With nothing to propose, the message gives the counts, e.g. 12 movie files, 12 already in
    // the catalog and 0 skipped; when folders were unreachable, it lists those instead.
    if (report.movies.empty()) {
        m_window.MsgBox(report.unreachable.empty()
                            ? QStringLiteral("没有找到新电影：影片文件 %1 个，已在目录中 %2 个，跳过 %3 个。")
                                  .arg(report.moviesFiles)
                                  .arg(report.alreadyInCatalog)
                                  .arg(report.skipped.size())
                            : unreachableText(report));
        return;
    }
    QStringList types;
    for (int i = 0; i < m_window.Combo1().count(); ++i)
        types << m_window.Combo1().itemText(i);
    const std::optional<std::vector<MovieRecord>> chosen = m_dialogs->Preview(&m_window, report, types);
    // If the preview was closed without 添加, or every row was unchecked, nothing is backed up or
    // added.
    if (!chosen || chosen->empty())
        return;

    // The backup comes first; if it does not succeed, no movie is added.
    if (!m_window.BackUpBeforeChange(true))
        return;
    // Added through a connection of its own, off the window's thread, as an
    // import adds: a large scan never freezes the window.
    const QString folder = m_window.ProgramFolder();
    const auto timeout = m_window.CatalogBusyTimeout();
    const QString mountTable = m_window.MountTable();
    const QString movieFolder = m_window.Text1(2).Text();
    const QString pictureFolder = m_window.Text1(1).Text();
    const auto addition = std::make_shared<ScanAddition>();
    const auto addedRows = std::make_shared<ImportedRows>();
    // Counts the rows left unchecked for the final message, e.g. 10 proposed and 7 checked gives
    // 3; it cannot go below zero because the chosen movies are a subset of the proposal.
    const qint64 unchecked = qint64(report.movies.size() - chosen->size());
    TransferJob::Start(
        m_window.Work(), &m_window, QStringLiteral("正在添加扫描到的电影…"),
        [folder, timeout, movies = *chosen, mountTable, movieFolder, pictureFolder, addition,
         addedRows](const TransferControl&) -> Result<QString> {
            Result<CatalogConnection> catalog = OpenCatalog(folder, timeout);
            if (!catalog)
                return catalog.failure();
            const PathLocator locator(PathResolver(mountTable), movieFolder, pictureFolder);
            Result<ScanAddition> added = AddScannedMovies(catalog.value(), movies, locator);
            if (!added)
                return added.failure();
            *addition = std::move(added).value();
            // The added rows are read back only for the undo step. If nothing was added, or the
            // read fails, addedRows stays empty.
            if (addition->added > 0)
                if (Result<ImportedRows> rows = ReadImportedRows(catalog.value(), addition->addedRowIds); rows)
                    *addedRows = std::move(rows).value();
            return QString();
        },
        [this, addition, addedRows, unchecked](const Result<QString>& result) {
            if (!result) {
                m_window.ReportFailure(result.failure());
                return;
            }
            // With no rows read back, no undo step is recorded. The step gets its connection from
            // the window each time it asks, rather than capturing it now.
            if (!addedRows->rows.empty())
                m_window.History().Record(std::make_unique<ImportCommand>(
                    QStringLiteral("扫描添加[%1]部").arg(addition->added),
                    [window = &m_window] { return &window->State().CatalogConnection; }, *addedRows));
            // Starts the window up again first; Added is emitted only when at least one movie went
            // in.
            m_window.Check(serverset::StartUp(m_window));
            if (addition->added > 0)
                emit Added(addition->added);
            m_window.MsgBox(QStringLiteral("扫描完成：") + ScanAdditionText(*addition)
                            + (unchecked > 0 ? QStringLiteral("；没有勾选的 %1 部没有添加").arg(unchecked) : QString()));
        });
}

void AddScanNewMoviesItem(Form_Server& window)
{
    // Parented to the window, so the window owns it; it also serves as the connection's context.
    auto* scan = new ScanNewMovies(window);
    QObject::connect(window.Menus().AddItem(MainMenus::Name::Tools, QStringLiteral("扫描新电影(&N)…")),
                     &QAction::triggered, scan, [scan] { scan->Start(); });
}

} // namespace selvaro
