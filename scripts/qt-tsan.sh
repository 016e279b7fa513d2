#!/usr/bin/env bash
# Builds, once, the Qt this project uses (Debian 12's qtbase 6.4.2 source)
# with ThreadSanitizer, and prints the folder to give CMake as
# CMAKE_PREFIX_PATH. The thread sanitizer sees only instrumented code: against
# Debian's own Qt every handover through a thread pool, a future or a queued
# signal looks like a race.
#
# The build takes about two hours on two cores and 3 GB of disk; it is kept
# in $SELVARO_QT_TSAN (default ~/.cache/selvaro/qt-6.4.2-tsan) and a second
# run only prints the folder. Only what the project links and loads is built.
set -euo pipefail
version=6.4.2
tarball=qt6-base_${version}+dfsg.orig.tar.xz
url=https://deb.debian.org/debian/pool/main/q/qt6-base/$tarball
sha256=4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e
prefix=${SELVARO_QT_TSAN:-${XDG_CACHE_HOME:-$HOME/.cache}/selvaro/qt-$version-tsan}

stamp=$prefix/.complete-fork
if [ -f "$stamp" ]; then
  echo "$prefix/build"
  exit 0
fi

packages=(ninja-build curl ca-certificates xz-utils libicu-dev libfontconfig-dev libfreetype-dev
          zlib1g-dev libpcre2-dev libpng-dev libjpeg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root to install them." >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

echo "Building Qt $version with ThreadSanitizer in $prefix (about two hours, once)" >&2
mkdir -p "$prefix"
cd "$prefix"
source=qtbase-everywhere-src-$version
if [ ! -d "$source" ]; then
  if [ ! -f "$tarball" ]; then
    curl -fL --retry 3 -o "$tarball.part" "$url"
    mv "$tarball.part" "$tarball"
  fi
  echo "$sha256  $tarball" | sha256sum -c --quiet -
  tar -xf "$tarball"
fi

# QProcess starts a child with clone(CLONE_VM | CLONE_VFORK): the child runs
# instrumented code in the parent's memory, unknown to the sanitizer, which
# then reports races that are not there (and the child may die). Under the
# sanitizer it starts children with fork(), which the sanitizer follows.
process=$source/src/corelib/io/qprocess_unix.cpp
if ! grep -q '__SANITIZE_THREAD__' "$process"; then
  perl -0pi -e 's/(    ffdflags \|= FFD_USE_FORK;\n#endif\n)/$1#if defined(__SANITIZE_THREAD__)\n    ffdflags |= FFD_USE_FORK;\n#endif\n/' "$process"
  grep -q '__SANITIZE_THREAD__' "$process" || { echo "could not patch $process" >&2; exit 1; }
fi

# Qt's own event dispatcher (no glib), so that every handover between threads
# goes through instrumented code; ICU, so that collation is Debian's.
mkdir -p build
cd build
if [ ! -f build.ninja ]; then
  "../$source/configure" -prefix "$prefix/build" -release -sanitize thread \
    -nomake examples -nomake tests -no-xcb -no-opengl -no-dbus -no-glib -icu -fontconfig \
    -no-feature-sql -no-feature-printsupport \
    -- -G Ninja -DCMAKE_C_FLAGS=-g1 -DCMAKE_CXX_FLAGS=-g1 >&2
fi
ninja Core Gui Widgets Test Concurrent QOffscreenIntegrationPlugin QMinimalIntegrationPlugin \
  QGifPlugin QICOPlugin QJpegPlugin uic moc rcc >&2
# Qt's own texts in Chinese, as Debian's Qt finds them.
[ -e translations ] || ln -s /usr/share/qt6/translations translations
touch "$stamp"
echo "$prefix/build"
