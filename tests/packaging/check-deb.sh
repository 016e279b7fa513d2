#!/usr/bin/env bash
# The .deb: built by CPack with its dependencies computed from the programs,
# named selvaro_<version>_amd64.deb, holding what the install rules install,
# and its programs run once unpacked.
set -euo pipefail
build=$1 version=$2
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) \
  || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$scratch/out/selvaro_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/out")"

fields=$(dpkg-deb --field "$deb" Package Version Architecture Depends Recommends)
echo "$fields"
echo "$fields" | grep -qx "Package: selvaro" || fail "package name"
echo "$fields" | grep -qx "Version: $version" || fail "version"
echo "$fields" | grep -qx "Architecture: amd64" || fail "architecture"
# The package names of a relation field, one a line, versions dropped.
names() { dpkg-deb --field "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/ .*//'; }
for library in libc6 libmdb3 libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libstdc++6 qt6-qpa-plugins; do
  names Depends | grep -qxF "$library" || fail "Depends lacks $library"
done
for package in fonts-noto-cjk qt6-translations-l10n mdbtools; do
  names Recommends | grep -qxF "$package" || fail "Recommends lacks $package"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/selvaro ./usr/bin/selvaro-catalog ./usr/libexec/selvaro/selvaro-access-reader ./usr/libexec/selvaro/selvaro-video-reader ./usr/share/applications/org.selvaro.Selvaro.desktop \
            ./usr/share/metainfo/org.selvaro.Selvaro.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/selvaro.svg \
            ./usr/share/icons/hicolor/256x256/apps/selvaro.png ./usr/share/man/man1/selvaro.1.gz \
            ./usr/share/man/man1/selvaro-catalog.1.gz; do
  echo "$contents" | grep -qx "$path" || fail "the package lacks $path"
done
! echo "$contents" | grep -Eq '/(tst_|.*_bench|selvaro-demo)' || fail "tests, benchmarks or the demo tool in the package"

# Debian's own checker: no error and no warning. Its informational tags
# are printed for the log but do not fail the check.
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1) || true
  echo "$lintian_out"
  ! echo "$lintian_out" | grep -Eq '^[EW]: ' || fail "lintian reports errors or warnings"
else
  echo "lintian is not installed: skipped (scripts/install-deps.sh installs it)"
fi

dpkg-deb --extract "$deb" "$scratch/unpacked"
check_versions "$scratch/unpacked/usr/bin" "$version"
echo "deb OK: $(basename "$deb")"
