#pragma once

#include "check/CatalogReview.h"
#include "check/CheckFinding.h"
#include "check/FileSystem.h"
#include "check/MoviePaths.h"
#include "catalog/MovieRecord.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace selvaro {

// Where a scan is: the path `piece` of movie `movie`, or the folder setting
// `strayFolder` once every path is done.
struct ScanPosition
{
    qsizetype movie = 0;
    qsizetype piece = 0;
    bool inStrays = false;
    int strayFolder = 0;
};

// What a scan works on; shared with scans left stuck, so nothing here may go
// while one still runs.
struct ScanInput
{
    std::shared_ptr<const std::vector<MovieRecord>> movies;
    std::shared_ptr<const PathLocator> locator;
    std::shared_ptr<FileSystem> fileSystem;
    std::chrono::milliseconds timeLimit{5000};
};

// Between the check and one scan thread. The scan writes under the mutex; once
// the check marks it abandoned (a call hung) or cancelled, the scan writes
// nothing more and ends at its next chance.
struct ScanChannel
{
    std::mutex mutex;
    std::condition_variable wake; // the stray names arrived, or the scan should stop
    bool abandoned = false;
    bool cancelled = false;
    bool finished = false;
    Findings findings; // found, not yet taken by the check
    qint64 pathsDone = 0; // by this scan, not counting the path in a call
    qint64 present = 0;
    std::shared_ptr<const NamedFiles> named; // given once the catalog review is done

    // The file-system call in progress.
    bool inCall = false;
    std::chrono::steady_clock::time_point callStart;
    QString callKey;   // the share root (or, for a local path, the folder) it waits on
    QString callPlace; // that share or folder as the operator knows it
    ScanPosition position;
};

// Starts a scan thread from `from`, skipping the share roots and folders in
// `hung` (their calls did not come back). The thread is never joined.
void StartScan(ScanInput input, ScanPosition from, QSet<QString> hung, std::shared_ptr<ScanChannel> channel);

// Scan threads still running, stuck ones included.
int RunningScans();

// The detail of a path or folder whose share did not answer in time.
QString NoAnswerDetail(const QString& place, std::chrono::milliseconds timeLimit);

} // namespace selvaro
