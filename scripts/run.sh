#!/usr/bin/env bash
# Builds the program and opens its window on the catalog beside it. The first
# run lays a small demo catalog there; an existing catalog or settings file is
# never overwritten.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SELVARO_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh" --with-display
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target selvaro selvaro-demo
"$build/bin/selvaro-demo" "$build/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: run it under a virtual display with: xvfb-run -a $build/bin/selvaro" >&2
  exit 1
fi
exec "$build/bin/selvaro"
