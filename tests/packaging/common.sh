# Shared by the packaging checks: failure reporting and running a program as
# an ordinary user (root would not notice a file only root can read).
fail() { echo "FAIL: $*" >&2; exit 1; }

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY HOME=/nonexistent "$@"
  else
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$@"
  fi
}

# Both programs print their version, without a display, as an ordinary user.
check_versions() {
  local bindir=$1 version=$2 program out
  for program in selvaro selvaro-catalog; do
    out=$(as_user "$bindir/$program" --version) || fail "$program --version exited with $?"
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
  done
}
