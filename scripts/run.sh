#!/usr/bin/env bash
# Builds the program and opens its window on a demo catalog. The demo lives
# in the user's data folder, ${XDG_DATA_HOME:-~/.local/share}/selvaro/demo, so
# deleting the build folder keeps what was edited there; an existing catalog,
# settings file or picture is never overwritten.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SELVARO_BUILD_DIR:-$root/build}
demo=${SELVARO_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/selvaro/demo}

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; }

# xvfb and xauth only where there is no display to show the window on.
if has_display; then
  bash "$root/scripts/install-deps.sh"
else
  bash "$root/scripts/install-deps.sh" --with-display
fi

# An ordinary user cannot write into a build folder root made (by the test
# command); such a user builds in a folder of their own.
if [ -e "$build" ] && [ ! -w "$build" ]; then
  build=${XDG_CACHE_HOME:-$HOME/.cache}/selvaro/build
  echo "The build folder is not writable; building in $build" >&2
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target selvaro selvaro-demo

mkdir -p "$demo"
"$build/bin/selvaro-demo" "$demo"
echo "Demo catalog: $demo"

if ! has_display; then
  echo "No display found: run it under a virtual display with: xvfb-run -a $build/bin/selvaro $demo" >&2
  exit 1
fi
exec "$build/bin/selvaro" "$demo"
