#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Only what is missing is installed, so a second run is quick and offline.
# librsvg2-bin renders the icons; FFmpeg's libraries read movie files (its
# ffmpeg program makes the test videos, ffmpegthumbnailer is the benchmark's baseline); desktop-file-utils, appstream, dpkg-dev,
# file, man-db and lintian check what is installed and build and check the
# .deb.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools
  qt6-translations-l10n fonts-noto-cjk
  libsqlite3-dev sqlite3 libicu-dev
  unicode-data libbz2-dev zlib1g-dev libpng-dev
  mdbtools-dev libmdb3 libglib2.0-dev xz-utils libcsv-dev
  librsvg2-bin
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg ffmpegthumbnailer
  desktop-file-utils appstream dpkg-dev file man-db lintian
)
if [ "${1:-}" = "--with-display" ]; then
  packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root to install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
