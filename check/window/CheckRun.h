#pragma once

#include "check/CatalogCheck.h"
#include "common/Result.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace selvaro {

// One check on a thread of its own, reporting to the window's thread through
// queued signals. The thread holds the run (not the window), so a window
// closed meanwhile only stops listening; the cancel ends the thread within a
// second even when a share hangs.
class CheckRun final : public QObject
{
    Q_OBJECT
public:
    // What the check looks at, read on the check's thread (the catalog rows
    // can take a moment).
    using InputSource = std::function<Result<std::shared_ptr<const CheckInput>>()>;

    static std::shared_ptr<CheckRun> Create();
    // Starts the thread; connect to the signals before.
    void Launch(InputSource source, CheckOptions options);

    void Cancel() { m_cancel = true; }

signals:
    void Loaded(std::shared_ptr<const selvaro::CheckInput> input);
    void Found(selvaro::Findings findings);
    void Progress(qint64 done, qint64 total);
    void Failed(selvaro::Failure failure);
    void Finished(selvaro::CheckSummary summary);

private:
    CheckRun() = default;
    std::weak_ptr<CheckRun> m_self;
    std::atomic_bool m_cancel{false};
};

} // namespace selvaro
