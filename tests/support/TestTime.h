#pragma once

// Waits that a slower build may stretch: sanitized runs set
// SELVARO_TEST_TIME_SCALE (scripts/test.sh), since code under a sanitizer runs
// many times slower, and the Access reader most of all (every value it reads
// is a fresh buffer of 1 MiB, which the address sanitizer maps anew).

#include <QtGlobal>

namespace selvaro::test {

inline int Stretched(int milliseconds)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("SELVARO_TEST_TIME_SCALE", &ok);
    return ok && scale > 1 ? milliseconds * scale : milliseconds;
}

} // namespace selvaro::test
