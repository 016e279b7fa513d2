#pragma once

#include "catalog/MovieRecord.h"
#include "scan/MovieScan.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace selvaro {

class Form_Server;

// The preview between the scan and the addition, behind a seam a test answers.
class ScanDialogs
{
public:
    virtual ~ScanDialogs() = default;
    // The movies to add as the operator checked and edited them; none when
    // the preview was closed without 添加.
    virtual std::optional<std::vector<MovieRecord>> Preview(QWidget* parent, const ScanReport& report,
                                                            const QStringList& types) = 0;
};

// The preview dialog itself.
std::unique_ptr<ScanDialogs> SystemScanDialogs();

// 工具 → 扫描新电影…: scans off the window's thread with progress and a cancel,
// shows the preview, then adds the checked movies after a backup, in one
// transaction and one undo step, refreshes and reports. Lives as a child of
// the window.
class ScanNewMovies final : public QObject
{
    Q_OBJECT

public:
    explicit ScanNewMovies(Form_Server& window);

    void SetDialogs(std::unique_ptr<ScanDialogs> dialogs) { m_dialogs = std::move(dialogs); }
    // Scans `sources` (empty: the movie folder setting).
    void Start(const QStringList& sources = {});

signals:
    // Movies were added to the catalog.
    void Added(qint64 movies);

private:
    void Finish(const ScanReport& report);

    Form_Server& m_window;
    std::unique_ptr<ScanDialogs> m_dialogs;
};

// Adds 工具 → 扫描新电影… to the window's menus.
void AddScanNewMoviesItem(Form_Server& window);

} // namespace selvaro
