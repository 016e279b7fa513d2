/*
 * Runs a catalog check in the background in its own window and fills a table with the findings as
 * they arrive. Each batch the run sends with Found goes into FindingsModel, then through a
 * QSortFilterProxyModel that filters on the kind role, and on to the table view, so every lookup
 * of a selected or activated row maps the proxy index back to a model row first. Start creates and
 * connects a new run, while Cancel and endRun disconnect it and let it go; IsRunning is just
 * whether m_run is held, and updateButtons derives every button's state from that, the selection
 * and the filtered row count. The CheckInput that arrives with Loaded is kept so that an activated
 * row can be turned into a movie's row id and title.
 */
#include "check/window/CheckWindow.h"

#include "check/FindingsCsv.h"
#include "toolkit/Accessibility.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace selvaro {
namespace {

// The default save question, used when the constructor is given an empty SaveFileQuestion; like
// QFileDialog it returns an empty string when the dialog is cancelled.
QString askWithDialog(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出检查结果"), suggested,
                                        QStringLiteral("CSV 文件 (*.csv)"));
}

} // namespace

// Builds and wires the widgets but starts no check: Start has to be called for the first run.
CheckWindow::CheckWindow(CheckRun::InputSource source, CheckOptions options, FailureReport report,
                         SaveFileQuestion askSaveFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(std::move(source)), m_options(std::move(options)), m_report(std::move(report)),
      m_askSaveFile(askSaveFile ? std::move(askSaveFile) : SaveFileQuestion(askWithDialog))
{
    setWindowTitle(QStringLiteral("检查目录"));
    setObjectName(QStringLiteral("CheckWindow"));
    resize(900, 520);

    m_model = new FindingsModel(this);
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_model);
    // The filter reads the kind as an int under KindRole in the kind column, and applyFilter
    // matches its decimal text.
    m_filtered->setFilterRole(FindingsModel::KindRole);
    m_filtered->setFilterKeyColumn(FindingsModel::KindColumn);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    MarkStatusLine(*m_status);
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("检查进度"));
    m_progress->setFormat(QStringLiteral("%v / %m 个路径"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_restartButton = new QPushButton(QStringLiteral("重新检查"), this);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelButton);
    progressRow->addWidget(m_restartButton);

    m_kindFilter = new QComboBox(this);
    // The data -1 means every kind; applyFilter treats any negative value as no filter.
    m_kindFilter->addItem(QStringLiteral("全部"), -1);
    // One entry for each kind value from 0 to FindingKindCount - 1, whose data is the same int the
    // filter compares.
    for (int kind = 0; kind < FindingKindCount; ++kind)
        m_kindFilter->addItem(FindingKindName(FindingKind(kind)), kind);
    m_copyButton = new QPushButton(QStringLiteral("复制路径"), this);
    m_exportButton = new QPushButton(QStringLiteral("导出 CSV…"), this);
    m_scanButton = new QPushButton(QStringLiteral("扫描所在文件夹…"), this);
    m_scanButton->setAccessibleDescription(QStringLiteral("把选中的多余文件所在的文件夹扫描成新电影"));
    // Stays hidden until OfferFolderScan is given a non-empty predicate.
    m_scanButton->hide();
    auto* filterRow = new QHBoxLayout;
    auto* kindLabel = new QLabel(QStringLiteral("类别："), this);
    kindLabel->setBuddy(m_kindFilter);
    filterRow->addWidget(kindLabel);
    filterRow->addWidget(m_kindFilter);
    filterRow->addStretch(1);
    filterRow->addWidget(m_scanButton);
    filterRow->addWidget(m_copyButton);
    filterRow->addWidget(m_exportButton);

    m_table = new QTableView(this);
    m_table->setModel(m_filtered);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With one row at most, copyPath and scannableSelection only need the first selected row.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrows move in it.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(QStringLiteral("检查结果"));
    m_table->setAccessibleDescription(QStringLiteral("双击一项或按 Enter，在编辑窗口中显示这部电影"));
    m_copyButton->setAccessibleDescription(QStringLiteral("把选中一项的路径复制到剪贴板"));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(FindingsModel::KindColumn, 90);
    m_table->setColumnWidth(FindingsModel::TypeColumn, 70);
    m_table->setColumnWidth(FindingsModel::TitleColumn, 160);
    m_table->setColumnWidth(FindingsModel::PathColumn, 300);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addLayout(progressRow);
    layout->addLayout(filterRow);
    layout->addWidget(m_table, 1);

    connect(m_cancelButton, &QPushButton::clicked, this, &CheckWindow::Cancel);
    connect(m_restartButton, &QPushButton::clicked, this, &CheckWindow::Start);
    connect(m_kindFilter, &QComboBox::currentIndexChanged, this, &CheckWindow::applyFilter);
    // A double-click, or Enter on the current row.
    connect(m_table, &QTableView::activated, this, &CheckWindow::chooseRow);
    // Esc closes the window, as it closes a dialog; a running check stops.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    connect(m_copyButton, &QPushButton::clicked, this, &CheckWindow::copyPath);
    connect(m_scanButton, &QPushButton::clicked, this, &CheckWindow::scanFolder);
    connect(m_exportButton, &QPushButton::clicked, this, &CheckWindow::askAndExport);
    // The buttons depend on the selection and on the filtered row count, so they are refreshed
    // when either changes; applyFilter refreshes them itself after a filter change.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CheckWindow::updateButtons);
    connect(m_filtered, &QAbstractItemModel::rowsInserted, this, &CheckWindow::updateButtons);
    connect(m_filtered, &QAbstractItemModel::modelReset, this, &CheckWindow::updateButtons);
    updateButtons();
    m_table->setFocus();
    PresentAsWindow(*this);
}

CheckWindow::~CheckWindow()
{
    // A run still going is disconnected here, so none of its later signals reach a window that is
    // being destroyed.
    Cancel();
}

void CheckWindow::Start()
{
    // The old run is cancelled before the model is cleared, so none of its late findings land in
    // the new list.
    Cancel();
    m_model->Clear();
    // Without input, chooseRow ignores activations until Loaded arrives for the new run.
    m_input.reset();
    // A 0..0 range shows a busy bar until the first progress report sets a real range.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_status->setText(QStringLiteral("正在读取目录…"));

    m_run = CheckRun::Create();
    CheckRun* run = m_run.get();
    connect(run, &CheckRun::Loaded, this, &CheckWindow::onLoaded);
    connect(run, &CheckRun::Found, this, &CheckWindow::onFound);
    connect(run, &CheckRun::Progress, this, &CheckWindow::onProgress);
    connect(run, &CheckRun::Failed, this, &CheckWindow::onFailed);
    connect(run, &CheckRun::Finished, this, &CheckWindow::onFinished);
    // The same source and options are used each time, so the restart button repeats the same
    // check.
    m_run->Launch(m_source, m_options);
    updateButtons();
}

void CheckWindow::Cancel()
{
    if (!m_run)
        return;
    // The thread ends on its own; what it still sends is no longer heard.
    m_run->Cancel();
    // Disconnected before it is released, so signals the run's thread still sends are never
    // delivered to this window.
    disconnect(m_run.get(), nullptr, this, nullptr);
    m_run.reset();
    // The count is every row in the model, whatever the kind filter currently shows.
    m_status->setText(QStringLiteral("检查已取消：发现 %1 项。").arg(m_model->rowCount()));
    // Leaves busy mode: a bar that never got a total goes from 0..0 to 0..1, and otherwise the
    // last total stays.
    m_progress->setRange(0, qMax(1, m_progress->maximum()));
    updateButtons();
}

void CheckWindow::closeEvent(QCloseEvent* event)
{
    // Closing, including with Esc, stops a running check the same way the cancel button does.
    Cancel();
    event->accept();
}

void CheckWindow::onLoaded(const std::shared_ptr<const CheckInput>& input)
{
    m_input = input;
    m_status->setText(QStringLiteral("正在检查 %1 部影片…").arg(input->movies.size()));
}

void CheckWindow::onFound(selvaro::Findings findings)
{
    m_model->Append(std::move(findings));
}

void CheckWindow::onProgress(qint64 done, qint64 total)
{
    // A progress bar counts in int; catalogs stay far below its range.
    m_progress->setRange(0, int(qMax<qint64>(total, 1)));
    m_progress->setValue(int(done));
}

void CheckWindow::onFailed(const Failure& failure)
{
    // The run is released first, so the buttons already show the check as ended while the failure
    // is reported.
    endRun();
    m_status->setText(QStringLiteral("无法检查。"));
    m_report(failure);
}

void CheckWindow::onFinished(const CheckSummary& summary)
{
    // Unlike Cancel, endRun leaves the status text alone, so the summary written next replaces it.
    endRun();
    m_status->setText(CheckSummaryText(summary, m_model->rowCount()));
    emit CheckFinished(summary);
}

void CheckWindow::endRun()
{
    if (m_run)
        disconnect(m_run.get(), nullptr, this, nullptr);
    m_run.reset();
    // If no progress report ever came, the bar is still busy at 0..0; 0..1 stops it.
    if (m_progress->maximum() == 0)
        m_progress->setRange(0, 1);
    updateButtons();
}

void CheckWindow::applyFilter()
{
    // The data stored with the chosen entry: -1 for all kinds, otherwise the kind's int.
    const int kind = m_kindFilter->currentData().toInt();
    if (kind < 0)
        m_filtered->setFilterRegularExpression(QString());
    else
        m_filtered->setFilterRegularExpression(QStringLiteral("^%1$").arg(kind));
    updateButtons();
}

void CheckWindow::chooseRow(const QModelIndex& index)
{
    // The movie index of a finding refers to m_input, so activations before Loaded do nothing.
    if (!index.isValid() || !m_input)
        return;
    const Finding& finding = m_model->At(m_filtered->mapToSource(index).row());
    // A stray file that the scan predicate accepts leads to a folder scan instead of a movie.
    if (finding.kind == FindingKind::Stray && m_canScan && m_canScan(finding.path)) {
        emit FolderScanChosen(finding.path);
        return;
    }
    // Titles repeat: the movie is its row.
    if (finding.movie < 0 || size_t(finding.movie) >= m_input->movies.size()
        || size_t(finding.movie) >= m_input->rowids.size())
        return;
    emit MovieChosen(m_input->rowids[size_t(finding.movie)], m_input->movies[size_t(finding.movie)].name);
}

void CheckWindow::copyPath()
{
    // Under single selection this holds at most one row.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const Finding& finding = m_model->At(m_filtered->mapToSource(rows.front()).row());
    QGuiApplication::clipboard()->setText(finding.path);
}

void CheckWindow::OfferFolderScan(std::function<bool(const QString&)> canScan)
{
    m_canScan = std::move(canScan);
    // An empty function hides the button again, and chooseRow and scannableSelection then offer no
    // scan.
    m_scanButton->setVisible(bool(m_canScan));
    m_table->setAccessibleDescription(
        m_canScan ? QStringLiteral("双击一项或按 Enter，在编辑窗口中显示这部电影；多余的影片文件则扫描它所在的文件夹")
                  : QStringLiteral("双击一项或按 Enter，在编辑窗口中显示这部电影"));
    updateButtons();
}

const Finding* CheckWindow::scannableSelection() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty() || !m_canScan)
        return nullptr;
    const Finding& finding = m_model->At(m_filtered->mapToSource(rows.front()).row());
    // Only a Stray finding whose path the predicate accepts is returned; null disables the scan
    // button.
    return finding.kind == FindingKind::Stray && m_canScan(finding.path) ? &finding : nullptr;
}

void CheckWindow::scanFolder()
{
    if (const Finding* finding = scannableSelection())
        emit FolderScanChosen(finding->path);
}

void CheckWindow::askAndExport()
{
    // The suggested file is in the home folder; an empty answer means the question was cancelled
    // and nothing is written.
    const QString path = m_askSaveFile(this, QDir::home().filePath(QStringLiteral("目录检查.csv")));
    if (!path.isEmpty())
        ExportCsv(path);
}

bool CheckWindow::ExportCsv(const QString& path)
{
    selvaro::Findings shown;
    // Walks the proxy rows, so the file holds only the rows the current kind filter shows, in the
    // proxy's order.
    for (int row = 0; row < m_filtered->rowCount(); ++row)
        shown.push_back(m_model->At(m_filtered->mapToSource(m_filtered->index(row, 0)).row()));
    // The save dialog asked before it named a file that exists.
    const Status written = WriteFindingsCsv(path, shown, true, m_input ? m_input->catalogPath : QString());
    if (!written)
        m_report(written.failure());
    return bool(written);
}

void CheckWindow::updateButtons()
{
    // Only one of cancel and restart is enabled at any time, decided by whether a run is held.
    m_cancelButton->setEnabled(IsRunning());
    m_restartButton->setEnabled(!IsRunning());
    m_exportButton->setEnabled(m_filtered->rowCount() > 0);
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    m_copyButton->setEnabled(!rows.isEmpty());
    m_scanButton->setEnabled(scannableSelection() != nullptr);
}

} // namespace selvaro
