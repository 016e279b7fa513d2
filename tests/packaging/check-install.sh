#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR: exactly the expected tree, valid
# desktop entry and metainfo, icons of the stated sizes, readable manual
# pages, and programs that run from there.
set -euo pipefail
build=$1 version=$2 access_file=$3
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >"$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install"; }
root=$scratch/root/usr

expected="bin/selvaro
bin/selvaro-catalog
libexec/selvaro/selvaro-access-reader
libexec/selvaro/selvaro-video-reader
share/applications/org.selvaro.Selvaro.desktop
share/icons/hicolor/128x128/apps/selvaro.png
share/icons/hicolor/16x16/apps/selvaro.png
share/icons/hicolor/24x24/apps/selvaro.png
share/icons/hicolor/256x256/apps/selvaro.png
share/icons/hicolor/32x32/apps/selvaro.png
share/icons/hicolor/48x48/apps/selvaro.png
share/icons/hicolor/64x64/apps/selvaro.png
share/icons/hicolor/scalable/apps/selvaro.svg
share/doc/selvaro/changelog.gz
share/doc/selvaro/copyright
share/man/man1/selvaro-catalog.1.gz
share/man/man1/selvaro.1.gz
share/man/zh_CN/man1/selvaro-catalog.1.gz
share/man/zh_CN/man1/selvaro.1.gz
share/metainfo/org.selvaro.Selvaro.metainfo.xml"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] || fail "installed tree differs:
$(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual") || true)"
[ -z "$(find "$root" -maxdepth 0 -perm -o+w)" ] || fail "world-writable prefix"
for program in bin/selvaro bin/selvaro-catalog libexec/selvaro/selvaro-access-reader libexec/selvaro/selvaro-video-reader; do
  [ -x "$root/$program" ] || fail "$program is not executable"
  ! readelf -d "$root/$program" | grep -q "$build" || fail "$program still looks for libraries in the build folder"
done

desktop-file-validate "$root/share/applications/org.selvaro.Selvaro.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=selvaro %f' "$root/share/applications/org.selvaro.Selvaro.desktop" || fail "Exec line"
grep -qx 'Name\[zh_CN\]=Selvaro 电影目录' "$root/share/applications/org.selvaro.Selvaro.desktop" || fail "Chinese name"
appstreamcli validate --no-net "$root/share/metainfo/org.selvaro.Selvaro.metainfo.xml" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$root/share/metainfo/org.selvaro.Selvaro.metainfo.xml" || fail "metainfo release version"

for size in 16 24 32 48 64 128 256; do
  info=$(file -b "$root/share/icons/hicolor/${size}x${size}/apps/selvaro.png")
  case $info in
    "PNG image data, $size x $size, "*) ;;
    *) fail "icon ${size}x${size}: $info" ;;
  esac
done

for page in selvaro selvaro-catalog; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" 2>&1 >"$scratch/$page.txt") || fail "man $page"
  [ -z "$warnings" ] || fail "man $page: $warnings"
  grep -q "^NAME" "$scratch/$page.txt" || fail "man $page has no NAME section"
  grep -q "$version" "$scratch/$page.txt" || fail "man $page does not name version $version"
done

# The Chinese pages, as man shows them under a zh_CN locale.
for page in selvaro selvaro-catalog; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/zh_CN/man1/$page.1.gz" 2>&1 >"$scratch/$page.zh.txt") \
    || fail "man zh_CN $page"
  [ -z "$warnings" ] || fail "man zh_CN $page: $warnings"
  grep -q "^名称" "$scratch/$page.zh.txt" || fail "man zh_CN $page has no 名称 section"
  grep -q "$version" "$scratch/$page.zh.txt" || fail "man zh_CN $page does not name version $version"
done

# Debian's documentation folder: a machine-readable copyright file naming
# the licence of the programs and of the Unihan data compiled into them, and
# the changelog whose newest entry is this version.
copyright=$root/share/doc/selvaro/copyright
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "copyright is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "copyright names no licence of the programs"
grep -qx 'License: Unicode-DFS-2016' "$copyright" || fail "copyright names no licence of the Unihan data"
zcat "$root/share/doc/selvaro/changelog.gz" | head -1 | grep -q "^selvaro ($version) " || fail "changelog's newest entry is not $version"

check_versions "$root/bin" "$version"

# The installed reader, where the programs look for it, reads an Access file.
cp "$access_file" "$scratch/catalog.mdb" && chmod 644 "$scratch/catalog.mdb"
tables=$(as_user "$root/libexec/selvaro/selvaro-access-reader" --list "$scratch/catalog.mdb" | tr -c '[:print:]' '\n') \
  || fail "the installed Access reader exited with $?"
echo "$tables" | grep -q "^mov" || fail "the installed Access reader listed no table mov: $tables"
echo "install tree OK"
