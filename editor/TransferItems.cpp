// 文件 → 导入 Access 目录…, 导入 CSV…, 导出 CSV…, and the offer to convert an
// Access catalog found at start-up. The work runs off the window's thread on
// a connection of its own; the window refreshes once it has landed.
#include "editor/TransferItems.h"

#include "transfer/AccessImport.h"
#include "catalogfolder/CatalogFolder.h"
#include "undo/CatalogHistory.h"
#include "transfer/CsvExport.h"
#include "transfer/CsvImport.h"
#include "catalog/CatalogStore.h"
#include "editor/CatalogWindow.h"
#include "undo/ImportCommand.h"
#include "toolkit/MessageBox.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "editor/transfer/TransferDialogs.h"
#include "editor/transfer/TransferJob.h"

#include <QAction>
#include <QWidget>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace selvaro {

// Adds the three File items; the CSV import item starts with no file and no encoding, so
// ImportCsvFile asks for both.
TransferItems::TransferItems(CatalogWindow& window)
    : QObject(&window.Widget()), m_window(window), m_widget(&window.Widget())
{
    setObjectName(QStringLiteral("TransferItems"));
    using Name = MainMenus::Name;
    MainMenus& menus = m_window.Menus();
    connect(menus.AddItem(Name::File, QStringLiteral("导入 Access 目录(&A)…")), &QAction::triggered, this,
            &TransferItems::ImportAccessCatalog);
    connect(menus.AddItem(Name::File, QStringLiteral("导入 CSV(&I)…")), &QAction::triggered, this,
            [this] { ImportCsvFile(false, QString(), std::nullopt, false); });
    connect(menus.AddItem(Name::File, QStringLiteral("导出 CSV(&E)…")), &QAction::triggered, this,
            &TransferItems::ExportCsvFile);
}

TransferItems::~TransferItems() = default;

// Dialogs set here are used in place of the system ones that Transfers would otherwise create on
// first use.
void TransferItems::SetDialogs(std::unique_ptr<TransferDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

namespace {

// The rows an import added, kept for its undo step. Read on the import's own
// connection right after it committed; a failed read leaves no undo step
// (the import itself stands, and its backup).
void readBackForUndo(const CatalogConnection& catalog, const ImportReport& report, ImportedRows& added)
{
    // Only a successful read fills added; on failure it stays empty and FinishImport records no
    // undo step.
    if (Result<ImportedRows> rows = ReadImportedRows(catalog, report.addedRowIds); rows)
        added = std::move(rows).value();
}

} // namespace

TransferDialogs& TransferItems::Transfers()
{
    if (!m_dialogs)
        m_dialogs = SystemTransferDialogs();
    return *m_dialogs;
}


void TransferItems::ImportAccessCatalog()
{
    // Each step below returns quietly when a dialog is cancelled and reports a failure otherwise;
    // the job starts only after the source check and the backup.
    if (m_window.RefuseWhileBusy(QStringLiteral("导入")))
        return;
    const QString file = Transfers().ChooseImportFile(m_widget, QStringLiteral("导入 Access 目录"),
                                                      QStringLiteral("Access 文件 (*.mdb *.accdb);;所有文件 (*)"),
                                                      m_window.ProgramFolder());
    if (file.isEmpty())
        return;
    const Result<FileKind> kind = ClassifyFile(file);
    if (!kind)
        return m_window.ReportFailure(kind.failure());
    // A file classified as SQLite or unknown is reported as not an Access file, before any
    // preview.
    if (kind.value() == FileKind::Sqlite || kind.value() == FileKind::Unknown)
        return m_window.ReportFailure(NotAccessFileFailure(file));
    // The Jet3 flag goes to the preview along with a row reader for each code page; nullopt means
    // the preview was cancelled.
    const std::optional<Jet3CodePage> codePage = Transfers().PreviewAccess(
        m_widget, file, kind.value() == FileKind::AccessJet3,
        [file](Jet3CodePage page) { return PreviewAccessRows(file, page); });
    if (!codePage)
        return;
    AccessReadOptions options;
    options.codePage = *codePage;
    // The source is checked with the chosen code page, then the backup is made, both before the
    // job starts.
    if (!ReadyToImport(CheckAccessSource(file, options)))
        return;
    // Folder and timeout are copied now so the job's function reads nothing from the window on its
    // own thread.
    const QString folder = m_window.ProgramFolder();
    const auto timeout = m_window.CatalogBusyTimeout();
    // Filled on the job's thread, read once the job has finished.
    const auto added = std::make_shared<ImportedRows>();
    TransferJob::Start(
        m_window.Work(), m_widget, QStringLiteral("正在导入 Access 目录…"),
        [folder, timeout, file, options, added](const TransferControl& control) -> Result<QString> {
            // The job opens a connection of its own by folder rather than using the window's.
            Result<CatalogConnection> catalog = OpenCatalog(folder, timeout);
            if (!catalog)
                return catalog.failure();
            const auto report = ImportAccess(catalog.value(), file, options, control);
            if (!report)
                return report.failure();
            readBackForUndo(catalog.value(), report.value(), *added);
            return ImportReportText(report.value(), 10);
        },
        [this, file, added](const Result<QString>& result) { FinishImport(result, file, *added); });
}

void TransferItems::ImportCsvFile(bool skipBadRows, QString file, std::optional<CsvEncoding> encoding, bool addColumns)
{
    if (m_window.RefuseWhileBusy(QStringLiteral("导入")))
        return;
    // A file given here means a retry from the bad-rows question: the file dialog, encoding
    // detection and preview are skipped and the encoding passed in is used.
    if (file.isEmpty()) {
        file = Transfers().ChooseImportFile(m_widget, QStringLiteral("导入 CSV"),
                                            QStringLiteral("CSV 文件 (*.csv *.txt);;所有文件 (*)"), m_window.ProgramFolder());
        if (file.isEmpty())
            return;
        // The detected encoding is only the preview's starting choice; the operator's choice
        // replaces it, or nullopt on cancel.
        const Result<CsvEncoding> detected = DetectCsvEncoding(file);
        if (!detected)
            return m_window.ReportFailure(detected.failure());
        encoding = Transfers().PreviewCsv(m_widget, file, detected.value(),
                                          [file](CsvEncoding chosen) { return PreviewCsvRows(file, chosen); });
        if (!encoding)
            return;
    }
    CsvImportOptions options;
    options.encoding = *encoding;
    // skipBadRows is true only on the retry after a bad-rows failure; from the menu it is false.
    options.skipBadRows = skipBadRows;
    options.addColumns = addColumns;
    // Tried again without the refused rows, the import has its backup.
    if (!skipBadRows) {
        // Returns the header's column names that the catalog lacks; an empty list means every
        // column is known.
        const Result<QStringList> added = CheckCsvSource(m_window.Catalog(), file, options);
        if (!added)
            return m_window.ReportFailure(added.failure());
        // Columns the catalog lacks, which the preview showed: added only
        // when the operator says so (a misspelt column name is the usual cause).
        if (!added.value().isEmpty()) {
            const QString question =
                QStringLiteral("表头中的列 %1 既不是目录的七列，目录中也没有。\n\n要把它们作为新列加到目录中吗？"
                               "取消则什么都不导入。")
                    .arg(added.value().join(QStringLiteral("、")));
            if (m_window.MsgBox(question, MsgStyleOkCancel) != MsgAnswerOk)
                return;
            options.addColumns = true;
        }
        // The source has already passed its check here, so only the backup remains to decide.
        if (!ReadyToImport(Succeeded()))
            return;
    }
    const QString folder = m_window.ProgramFolder();
    const auto timeout = m_window.CatalogBusyTimeout();
    const auto added = std::make_shared<ImportedRows>();
    TransferJob::Start(
        m_window.Work(), m_widget, QStringLiteral("正在导入 CSV…"),
        [folder, timeout, file, options, added](const TransferControl& control) -> Result<QString> {
            Result<CatalogConnection> catalog = OpenCatalog(folder, timeout);
            if (!catalog)
                return catalog.failure();
            const auto report = ImportCsv(catalog.value(), file, options, control);
            if (!report)
                return report.failure();
            readBackForUndo(catalog.value(), report.value(), *added);
            return ImportReportText(report.value(), 10);
        },
        [this, file, encoding, skipBadRows, added, agreed = options.addColumns](const Result<QString>& result) {
            // Rows with the wrong number of fields: nothing was imported; the
            // operator may import the rest without them.
            if (!result && result.failure().number == BadCsvRowsNumber && !skipBadRows) {
                // Yes retries with skipBadRows set, which skips the file dialogs, the source check
                // and the backup, and keeps the operator's yes to new columns as addColumns.
                if (m_window.MsgBox(result.failure().description + QStringLiteral("\n\n跳过这些行，导入其余的行吗？"),
                           MsgStyleOkCancel) == MsgAnswerOk)
                    ImportCsvFile(true, file, encoding, agreed);
                return;
            }
            FinishImport(result, file, *added);
        });
}

// An import adds many movies in one step, so each one is backed up first, as
// a bulk move is (its undo step lasts only as long as this run); a source
// that would add nothing is refused before that.
bool TransferItems::ReadyToImport(const Status& sourceChecked)
{
    // A failed check is reported and stops the import before any backup is made.
    if (!sourceChecked) {
        m_window.ReportFailure(sourceChecked.failure());
        return false;
    }
    return m_window.BackUpBeforeChange(true);
}

void TransferItems::FinishImport(const Result<QString>& result, const QString& file, const ImportedRows& added)
{
    // On failure nothing is recorded or reopened; only the failure is reported.
    if (!result) {
        m_window.ReportFailure(result.failure());
        return;
    }
    // An import that added no rows, or whose rows could not be read back, leaves no undo step; the
    // command reaches the catalog through a getter on the window rather than a pointer fixed now.
    if (!added.rows.empty())
        m_window.History().Record(std::make_unique<ImportCommand>(
            QStringLiteral("导入[%1]").arg(QFileInfo(file).fileName()),
            [window = &m_window] { return &window->Catalog(); }, added));
    // The catalog is reopened before the report is shown.
    m_window.Reopen();
    m_window.MsgBox(QStringLiteral("导入完成：") + result.value(), MsgStyleOk);
}

void TransferItems::ExportCsvFile()
{
    if (m_window.RefuseWhileBusy(QStringLiteral("导出")))
        return;
    // While a search filters the list, the movies it shows.
    const int shown = m_window.Search().ShownCount();
    // ShownCount is -1 while no search filters the list, which becomes nullopt for the dialog; a
    // search showing 120 movies passes 120 on.
    const std::optional<ExportChoice> choice =
        Transfers().ChooseExportFile(m_widget, m_window.ProgramFolder(), shown >= 0 ? std::optional<int>(shown) : std::nullopt);
    if (!choice)
        return;
    CsvExportOptions options;
    options.encoding = choice->encoding;
    options.replaceExisting = choice->replaceConfirmed;
    // nullopt exports every movie; otherwise only the row ids the search shows.
    options.onlyRows = m_window.Search().ShownRowIds();
    const QString folder = m_window.ProgramFolder();
    const auto timeout = m_window.CatalogBusyTimeout();
    const QString path = choice->path;
    TransferJob::Start(
        m_window.Work(), m_widget, QStringLiteral("正在导出 CSV…"),
        [folder, timeout, path, options](const TransferControl& control) -> Result<QString> {
            // Export only reads, so the job opens the catalog read-only on a connection of its
            // own.
            const Result<CatalogConnection> catalog = OpenCatalogForReading(folder, timeout);
            if (!catalog)
                return catalog.failure();
            const auto written = ExportCsv(catalog.value(), path, options, control);
            if (!written)
                return written.failure();
            // The second arg fills %2, %3 and %4 in order, so the search note follows the count:
            // 120 movies under a search give 已导出 120 部电影（查找显示的）到 …, and without a search %4
            // becomes empty.
            return QStringLiteral("已导出 %1 部电影%4到 “%2”（%3）。")
                .arg(written.value())
                .arg(path, csvEncodingName(options.encoding),
                     options.onlyRows ? QStringLiteral("（查找显示的）") : QString());
        },
        [this](const Result<QString>& result) {
            if (!result)
                m_window.ReportFailure(result.failure());
            else
                m_window.MsgBox(result.value(), MsgStyleOk);
        });
}

// Returns true once the conversion job has started, and false when the program folder's catalog
// file is not a readable Access file, when the operator declines or when the preview is cancelled.
bool TransferItems::OfferAccessConversion()
{
    const QString catalogPath = CatalogFileIn(m_window.ProgramFolder());
    const Result<FileKind> kind = ClassifyFile(catalogPath);
    // A file that cannot be classified is treated like a non-Access one: no offer and no message.
    if (!kind || !isReadableAccess(kind.value()))
        return false;
    const QString question = QStringLiteral(
        "目录文件 “%1” 是旧的 Access 格式，本程序需要 SQLite 格式。\n\n"
        "现在转换吗？所有电影会读入一个新的目录文件；原来的 Access 文件不会删除，"
        "改名为 tarvio.mdb.access 保存在同一目录中。取消则什么都不改变。").arg(catalogPath);
    if (m_window.MsgBox(question, MsgStyleOkCancel) != MsgAnswerOk)
        return false;
    const std::optional<Jet3CodePage> codePage = Transfers().PreviewAccess(
        m_widget, catalogPath, kind.value() == FileKind::AccessJet3,
        [catalogPath](Jet3CodePage page) { return PreviewAccessRows(catalogPath, page); });
    if (!codePage)
        return false;
    AccessReadOptions options;
    options.codePage = *codePage;
    const QString folder = m_window.ProgramFolder();
    TransferJob::Start(
        m_window.Work(), m_widget, QStringLiteral("正在转换 Access 目录…"),
        [folder, options](const TransferControl& control) -> Result<QString> {
            // The conversion works from the folder itself rather than from an opened catalog,
            // since the catalog file there is still the Access one.
            const auto converted = ConvertAccessCatalog(folder, options, control);
            if (!converted)
                return converted.failure();
            return QStringLiteral("已转换 %1 部电影。原来的 Access 文件保存为 “%2”。")
                .arg(converted.value().rows.added)
                .arg(converted.value().keptOriginal);
        },
        [this](const Result<QString>& result) {
            if (!result) {
                m_window.ReportFailure(result.failure());
                return;
            }
            // The count is shown before the window reopens the converted catalog.
            m_window.MsgBox(result.value(), MsgStyleOk);
            m_window.Reopen();
        });
    return true;
}

} // namespace selvaro
