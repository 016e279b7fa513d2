#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer and runs it.
#
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
#
# TARGET is a program of fuzz/ without its prefix: settings, csv,
# access_frames, video_answer, paths, search, picture, catalog, scan_names, nfo. It runs
# SECONDS (default 900) on one core, with the seeds of fuzz/corpus/TARGET and
# what earlier runs found in build-fuzz/corpus/TARGET; a finding is written
# to build-fuzz/findings/. Replay one: build-fuzz/fuzz/fuzz_TARGET FILE.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:?which target: settings, csv, access_frames, video_answer, paths, search, picture, catalog, scan_names, nfo}
seconds=${2:-900}
shift $(( $# > 1 ? 2 : 1 ))
build=${SELVARO_FUZZ_BUILD_DIR:-$root/build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSELVARO_FUZZ=ON -DSELVARO_BUILD_TESTS=OFF -DSELVARO_WERROR=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "fuzz_$target"

corpus=$build/corpus/$target
mkdir -p "$corpus" "$build/findings"
cd "$build/findings"
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$build/findings/$target-" "$@"
