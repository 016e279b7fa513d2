#pragma once

#include "check/CheckFinding.h"
#include "check/FileSystem.h"
#include "paths/MountTable.h"
#include "catalog/MovieRecord.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace selvaro {

// What the check looks at: the movies in table order and the two folder
// settings as stored.
struct CheckInput
{
    std::vector<MovieRecord> movies; // the actors and synopsis are not needed
    QString movieFolder;
    QString pictureFolder;
    // The row id of each movie, in the same order: a finding links to its
    // movie by it, since titles repeat.
    std::vector<qint64> rowids;
    // The catalog file read, whose folder's own files a report never replaces.
    QString catalogPath = {};
};

struct CheckOptions
{
    QString mountTable = QString::fromLatin1(SystemMountTable);
    // How long one file-system call may take before its share counts as not answering.
    std::chrono::milliseconds timeLimit{5000};
    std::shared_ptr<FileSystem> fileSystem; // none: this machine's
};

// Told what the check finds, as it finds it, on the thread that runs the check.
class CheckListener
{
public:
    virtual ~CheckListener() = default;
    virtual void Found(Findings findings) = 0;
    // `done` of `total` stored paths looked at.
    virtual void Progress(qint64 done, qint64 total) = 0;
};

struct CheckSummary
{
    qint64 paths = 0;   // stored paths in the catalog
    qint64 checked = 0; // of them looked at
    qint64 present = 0;
    std::array<qint64, FindingKindCount> counts{};
    bool cancelled = false;

    // Whether anything but informational findings came up.
    bool FoundProblems() const;
};

// Checks the catalog against the file system; only reads. Returns when done,
// or within a second of `cancel` becoming true, even while a file-system call
// hangs: such a call is left on a thread of its own, its share reported as not
// answering, and the check goes on without it.
CheckSummary RunCheck(std::shared_ptr<const CheckInput> input, const CheckOptions& options, CheckListener& listener,
                      const std::atomic_bool& cancel);

// The line that ends a check's report: paths checked and present, and how
// many of the `findings` were listed.
QString CheckSummaryText(const CheckSummary& summary, qint64 findings);

// Threads of earlier checks still running, such as calls that never came back.
int RunningCheckThreads();

} // namespace selvaro
