#pragma once

#include "common/Result.h"

#include <QString>

#include <cerrno>
#include <functional>
#include <new>
#include <type_traits>

namespace selvaro {

// What the operator is told when work ran out of memory: what was shown
// before stays, nothing was written.
inline Failure OutOfMemoryFailure()
{
    return Failure{ENOMEM, QStringLiteral("内存不足，无法完成这项工作；原来的列表保持不变，目录没有改动。"),
                   FailureNumber::Errno};
}

// Runs `work`; work whose result can carry a failure gets the one above in
// place of std::bad_alloc, which would otherwise end the program from inside
// an event handler. Any other result lets the exception go on.
template <typename T>
T RunCatchingOutOfMemory(const std::function<T()>& work)
{
    if constexpr (std::is_constructible_v<T, Failure>) {
        try {
            return work();
        } catch (const std::bad_alloc&) {
            return T(OutOfMemoryFailure());
        }
    } else {
        return work();
    }
}

} // namespace selvaro
