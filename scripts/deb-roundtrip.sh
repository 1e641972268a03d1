#!/usr/bin/env bash
# Builds the Debian package in a configured build directory, installs it
# with dpkg, checks what a user would find, removes and purges it, and
# checks that nothing is left.  Needs root; the machine's package database
# is changed only for the length of the run.
set -euo pipefail

dir=${1:?usage: deb-roundtrip.sh BUILD_DIR}
dir=$(cd "$dir" && pwd)

fail() {
  echo "deb-roundtrip: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  echo "deb-roundtrip: skipped: installing a package needs root" >&2
  exit 0
fi
for tool in dpkg dpkg-deb dpkg-shlibdeps cpack man desktop-file-validate readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "deb-roundtrip: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
if dpkg-query -W -f='${Status}' vorkell 2>/dev/null | grep -q 'installed'; then
  echo "deb-roundtrip: a vorkell package is installed already; remove it first" >&2
  exit 1
fi

# dpkg waits for nobody: another package run holding the lock is waited for.
dpkg_locked() {
  local out
  for _ in $(seq 1 90); do
    if out=$(dpkg "$@" 2>&1); then
      return 0
    fi
    case "$out" in
      *lock*) sleep 2 ;;
      *) echo "$out" >&2; return 1 ;;
    esac
  done
  echo "$out" >&2
  return 1
}

installed=0
xvfb_pid=""
cleanup() {
  if [ "$installed" -eq 1 ]; then
    dpkg_locked -P vorkell >/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The version request is answered once the display is open: give it one.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$numfile" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 300); do
  [ -s "$numfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
number=$(tr -dc '0-9' <"$numfile")
rm -f "$numfile"
[ -n "$number" ] || fail "Xvfb did not start"
export DISPLAY=":$number"

version=$("$dir/vorkell" -v 2>&1 | sed -n 's/^vorkell version: //p') || true
[ -n "$version" ] || fail "$dir/vorkell -v gives no version"
arch=$(dpkg --print-architecture)
deb="$dir/vorkell_${version}_${arch}.deb"
rm -f "$deb"
(cd "$dir" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
[ -f "$deb" ] || fail "no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorkell ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version: $(field Version)"
[ "$(field Section)" = x11 ] || fail "section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
# The C++ runtime is a dependency only where it is not linked in.
libs="libc6 libx11-6 libxpm4 libxft2 libfontconfig1"
if readelf -d "$dir/vorkell" | grep -q 'NEEDED.*libstdc++'; then
  libs="$libs libstdc++6"
elif field Depends | grep -q libstdc++; then
  fail "Depends names libstdc++6, which the program does not load: $(field Depends)"
fi
for lib in $libs; do
  field Depends | grep -q "$lib" || fail "Depends lacks $lib (shlibdeps?): $(field Depends)"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "description: $(field Description)"

expected="/etc/X11/app-defaults/Vorkell
/usr/bin/vorkell
/usr/share/applications/vorkell.desktop
/usr/share/icons/hicolor/scalable/apps/vorkell.svg
/usr/share/man/man1/vorkell.1"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort)
[ "$files" = "$expected" ] || fail "the package holds:
$files"
dpkg-deb -e "$deb" "$dir/deb-control"
grep -qx /etc/X11/app-defaults/Vorkell "$dir/deb-control/conffiles" ||
  fail "the app-defaults file is not a conffile"
rm -rf "$dir/deb-control"

installed=1
dpkg_locked -i "$deb" >/dev/null || fail "dpkg -i failed"

out=$(/usr/bin/vorkell -v 2>&1) || fail "/usr/bin/vorkell -v failed"
[ "$out" = "vorkell version: $version" ] || fail "/usr/bin/vorkell -v said: $out"
/usr/bin/vorkell --help | grep -q '^Usage: vorkell' || fail "/usr/bin/vorkell --help"
page=$(man -w vorkell) || fail "man -w vorkell finds nothing"
[ "$page" = /usr/share/man/man1/vorkell.1 ] || fail "man -w vorkell: $page"
cmp -s /etc/X11/app-defaults/Vorkell "$dir/Vorkell" ||
  fail "/etc/X11/app-defaults/Vorkell is not the template"
out=$(desktop-file-validate /usr/share/applications/vorkell.desktop 2>&1) ||
  fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"

dpkg_locked -r vorkell >/dev/null || fail "dpkg -r failed"
for f in $expected; do
  [ "$f" = /etc/X11/app-defaults/Vorkell ] && continue
  [ ! -e "$f" ] || fail "$f is left after dpkg -r"
done
# Removal keeps the administrator's configuration; purging takes it too.
[ -e /etc/X11/app-defaults/Vorkell ] || fail "dpkg -r removed the conffile"
dpkg_locked -P vorkell >/dev/null || fail "dpkg -P failed"
installed=0
for f in $expected; do
  [ ! -e "$f" ] || fail "$f is left after dpkg -P"
done
if dpkg-query -W -f='${Status}' vorkell 2>/dev/null | grep -q 'installed\|config-files'; then
  fail "dpkg still knows vorkell: $(dpkg-query -W -f='${Status}' vorkell)"
fi
echo "deb-roundtrip: $(basename "$deb") built, installed, checked and removed" >&2
