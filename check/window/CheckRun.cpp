#include "check/window/CheckRun.h"

#include <QMetaType>

#include <thread>

namespace selvaro {
namespace {

class RunListener final : public CheckListener
{
public:
    explicit RunListener(CheckRun& run) : m_run(run) {}
    void Found(Findings findings) override { emit m_run.Found(std::move(findings)); }
    void Progress(qint64 done, qint64 total) override { emit m_run.Progress(done, total); }

private:
    CheckRun& m_run;
};

} // namespace

std::shared_ptr<CheckRun> CheckRun::Create()
{
    qRegisterMetaType<std::shared_ptr<const selvaro::CheckInput>>();
    qRegisterMetaType<selvaro::Findings>();
    qRegisterMetaType<selvaro::Failure>();
    qRegisterMetaType<selvaro::CheckSummary>();

    // Deleted on its own (the window's) thread, whichever side lets go last.
    std::shared_ptr<CheckRun> run(new CheckRun, [](CheckRun* r) { r->deleteLater(); });
    run->m_self = run;
    return run;
}

void CheckRun::Launch(InputSource source, CheckOptions options)
{
    // The thread holds the run, so the signals have a sender however long it takes.
    std::thread([run = m_self.lock(), source = std::move(source), options = std::move(options)] {
        Result<std::shared_ptr<const CheckInput>> input = source();
        if (!input) {
            emit run->Failed(input.failure());
            return;
        }
        emit run->Loaded(input.value());
        RunListener listener(*run);
        const CheckSummary summary = RunCheck(input.value(), options, listener, run->m_cancel);
        emit run->Finished(summary);
    }).detach();
}

} // namespace selvaro
