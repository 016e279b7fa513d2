#include "longwork/SettledCalls.h"

#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

namespace selvaro::settled {

namespace {

struct Pending
{
    QPointer<QObject> context;
    std::function<void()> call;
};

// Nesting is a property of the thread's event loop: each thread keeps its own.
thread_local int depth = 0;
thread_local std::deque<Pending> pending;

void RunPending()
{
    // A call may wait for work itself; what it leaves pending runs once
    // that wait has ended, from its own Wait.
    while (depth == 0 && !pending.empty()) {
        Pending next = std::move(pending.front());
        pending.pop_front();
        if (next.context)
            next.call();
    }
}

} // namespace

void Call(QObject* context, std::function<void()> call)
{
    if (depth == 0) {
        call();
        return;
    }
    pending.push_back(Pending{context, std::move(call)});
}

bool Waiting()
{
    return depth > 0;
}

Wait::Wait()
{
    ++depth;
}

Wait::~Wait()
{
    if (--depth == 0 && !pending.empty())
        // After the procedure that waited has returned to the event loop,
        // never inside it.
        QTimer::singleShot(0, [] { RunPending(); });
}

} // namespace selvaro::settled
