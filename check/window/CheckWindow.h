#pragma once

#include "check/window/CheckRun.h"
#include "check/window/FindingsModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace selvaro {

// 检查目录: a window of its own that runs the catalog check and lists what it
// finds as it finds it. The editor stays usable meanwhile. Only reads.
class CheckWindow final : public QWidget
{
    Q_OBJECT
public:
    // Asks where to save the CSV report; empty when the operator cancelled.
    using SaveFileQuestion = std::function<QString(QWidget* parent, const QString& suggested)>;
    // Shows a failure to the operator, as the editor shows its own.
    using FailureReport = std::function<void(const Failure& failure)>;

    CheckWindow(CheckRun::InputSource source, CheckOptions options, FailureReport report,
                SaveFileQuestion askSaveFile = {}, QWidget* parent = nullptr);
    ~CheckWindow() override;

    // Starts a check; one already running is cancelled first.
    void Start();
    void Cancel();
    bool IsRunning() const { return bool(m_run); }

    QTableView& Table() const { return *m_table; }
    QComboBox& KindFilter() const { return *m_kindFilter; }
    QProgressBar& ProgressBar() const { return *m_progress; }
    QLabel& StatusLine() const { return *m_status; }
    QPushButton& CancelButton() const { return *m_cancelButton; }
    QPushButton& RestartButton() const { return *m_restartButton; }
    QPushButton& ExportButton() const { return *m_exportButton; }
    QPushButton& CopyPathButton() const { return *m_copyButton; }
    QPushButton& ScanFolderButton() const { return *m_scanButton; }
    const FindingsModel& Findings() const { return *m_model; }

    // Offers a scan of the folder of a stray file that `canScan` accepts (its
    // path as it would be stored): a button, and Enter or a double-click on
    // such a finding. Without it no scan is offered.
    void OfferFolderScan(std::function<bool(const QString& storedPath)> canScan);

    // Exports the rows the table shows to `path`; false (and a message) when
    // the file could not be written.
    bool ExportCsv(const QString& path);

signals:
    // The operator asked to see this movie in the editor: the one with this
    // row id, titled `title`.
    void MovieChosen(qint64 rowid, const QString& title);
    void CheckFinished(const selvaro::CheckSummary& summary);
    // The operator asked to scan the folder of this stray file, given as it
    // would be stored.
    void FolderScanChosen(const QString& storedPath);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onLoaded(const std::shared_ptr<const CheckInput>& input);
    void onFound(selvaro::Findings findings);
    void onProgress(qint64 done, qint64 total);
    void onFailed(const Failure& failure);
    void onFinished(const CheckSummary& summary);
    void endRun();
    void applyFilter();
    void chooseRow(const QModelIndex& index);
    void copyPath();
    void scanFolder();
    // The stray finding of the selected row whose folder can be scanned.
    const Finding* scannableSelection() const;
    void askAndExport();
    void updateButtons();

    CheckRun::InputSource m_source;
    CheckOptions m_options;
    FailureReport m_report;
    SaveFileQuestion m_askSaveFile;
    std::function<bool(const QString&)> m_canScan;
    std::shared_ptr<CheckRun> m_run;
    std::shared_ptr<const CheckInput> m_input;

    FindingsModel* m_model = nullptr;
    QSortFilterProxyModel* m_filtered = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QComboBox* m_kindFilter = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_restartButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_scanButton = nullptr;
};

} // namespace selvaro
