#pragma once

#include <QObject>

#include <functional>

namespace selvaro {

// While the window's thread waits for work in a nested event loop, a call
// that would open, list or replace the catalog must not run inside that
// wait: the procedure that waits still uses what the call would replace.
// Such calls (a job's finish, above all) go through here: they run at once
// when this thread waits for nothing, else as soon as its outermost wait
// has ended, in the order they came.
namespace settled {

// Run `call` now, or after the waits of this thread; dropped when `context`
// is gone by then.
void Call(QObject* context, std::function<void()> call);

// True while this thread waits for work in a nested event loop.
bool Waiting();

// Marks one nested wait, for as long as it lives.
class Wait
{
public:
    Wait();
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
};

} // namespace settled
} // namespace selvaro
