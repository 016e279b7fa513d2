#!/usr/bin/env bash
# Builds everything and runs every test, headless. Installs what is missing.
#
#   scripts/test.sh                      the plain build (build/)
#   scripts/test.sh --sanitize address   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   scripts/test.sh --sanitize thread    ThreadSanitizer (build-tsan/)
#
# Further arguments go to ctest, e.g. `-R 'check|search'` to run some tests.
# A sanitized run given them builds only the tests they pick (and the
# programs those tests start).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

sanitize=
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=${2:?--sanitize needs address or thread}
  shift 2
fi

case "$sanitize" in
  "") build=${SELVARO_BUILD_DIR:-$root/build} ;;
  address)
    build=${SELVARO_BUILD_DIR:-$root/build-asan}
    supp=$root/scripts/sanitizers
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    ;;
  thread)
    build=${SELVARO_BUILD_DIR:-$root/build-tsan}
    supp=$root/scripts/sanitizers
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:halt_on_error=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
    ;;
  *) echo "--sanitize takes address or thread, not $sanitize" >&2; exit 2 ;;
esac

timeout=()
if [ -n "$sanitize" ]; then
  # Sanitized code runs many times slower: waits in the tests and QtTest's
  # own limit per test function stretch by the same factor.
  export SELVARO_TEST_TIME_SCALE=${SELVARO_TEST_TIME_SCALE:-20}
  export QTEST_FUNCTION_TIMEOUT=$(( 300000 * SELVARO_TEST_TIME_SCALE ))
  timeout=(--timeout $(( 300 * SELVARO_TEST_TIME_SCALE )))
fi

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/configure.sh" "$build" $sanitize
targets=()
if [ -n "$sanitize" ] && [ $# -gt 0 ]; then
  mapfile -t targets < <(cd "$build" && ctest -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p')
  if [ ${#targets[@]} -eq 0 ]; then
    echo "no test matches: $*" >&2
    exit 2
  fi
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" -j"$(nproc)"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "${timeout[@]}" "$@"
