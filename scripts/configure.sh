#!/usr/bin/env bash
# Configures the build folder given as $1. The run command and the test
# command share this one configuration, so that whichever runs second
# compiles only what the first did not. A second argument, address or
# thread, configures a sanitized build instead (scripts/test.sh --sanitize).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
sanitize=${2:-}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ -z "$sanitize" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARO_WERROR=ON "${launcher[@]}" >/dev/null
else
  qt=()
  if [ "$sanitize" = thread ]; then
    # Against a Qt built with the thread sanitizer (scripts/qt-tsan.sh); a
    # folder configured against another Qt is configured afresh.
    prefix=$(bash "$root/scripts/qt-tsan.sh")
    if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^Qt6_DIR:PATH=$prefix/" "$build/CMakeCache.txt"; then
      rm -f "$build/CMakeCache.txt"
    fi
    qt=(-DCMAKE_PREFIX_PATH="$prefix")
  fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARO_WERROR=ON \
    -DSELVARO_SANITIZE="$sanitize" -DSELVARO_BUILD_BENCH=OFF "${launcher[@]}" "${qt[@]}" >/dev/null
fi
