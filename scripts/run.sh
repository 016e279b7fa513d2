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
bash "$root/scripts/configure.sh" "$build"
cmake --build "$build" -j"$(nproc)" --target selvaro selvaro-catalog selvaro-demo

mkdir -p "$demo"
"$build/bin/selvaro-demo" "$demo"
echo "Demo catalog: $demo"

# Without a display (a server, a terminal over ssh) the build and the demo
# are still done: the demo is shown through the headless tool instead.
if ! has_display; then
  catalog_tool=$build/bin/selvaro-catalog
  echo
  echo "No display here, so the window cannot open. The demo catalog, read by selvaro-catalog:"
  echo
  "$catalog_tool" info --folder "$demo"
  echo
  echo "The first movies (row id, type, title, date):"
  "$catalog_tool" list --limit 5 --folder "$demo"
  echo
  echo "To open the window:"
  echo "  - on a machine with a desktop, or over ssh -X: bash scripts/run.sh"
  echo "  - under a virtual display: xvfb-run -a $build/bin/selvaro $demo"
  echo "Headless work on a catalog: $catalog_tool --help"
  exit 0
fi
exec "$build/bin/selvaro" "$demo"
