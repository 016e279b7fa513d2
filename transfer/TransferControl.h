#pragma once

#include "common/Result.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <functional>
#include <vector>

namespace selvaro {

// How the window or the tool follows a long import or export: a flag that
// stops it (checked often enough to stop within a second) and a report of
// progress (done out of total, in rows or bytes; total 0 when unknown).
struct TransferControl
{
    const std::atomic_bool* cancel = nullptr;
    std::function<void(qint64 done, qint64 total)> progress;

    bool cancelled() const { return cancel != nullptr && cancel->load(); }
    void report(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }
};

// A row the import left out, and why.
struct RefusedRow
{
    qint64 line = 0; // CSV: the line it starts on; Access: its place in the table
    QString why;
};

struct ImportReport
{
    qint64 read = 0;
    qint64 added = 0;
    std::vector<RefusedRow> refused;
    std::vector<qint64> addedRowIds; // in the order added, for undo
};

// The report as the operator reads it: the counts, then each refused row
// and why, up to `listed` of them.
QString ImportReportText(const ImportReport& report, std::size_t listed);

inline Failure cancelledFailure()
{
    return Failure{ECANCELED, QStringLiteral("已取消，目录没有任何改变")};
}

} // namespace selvaro
