#!/usr/bin/env bash
# Builds the Debian package in a configured build directory, checks it with
# lintian, installs it with dpkg, checks what a user would find, removes and
# purges it, and checks that nothing is left.  Needs root; the machine's package database
# is changed only for the length of the run.  Where a vorkell package is
# installed already, it is left alone: what a user would find is checked in
# the unpacked package instead, and installing and removing are skipped.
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
for tool in dpkg dpkg-deb dpkg-shlibdeps cpack man desktop-file-validate readelf lintian gzip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "deb-roundtrip: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
preinstalled=0
if dpkg-query -W -f='${Status}' vorkell 2>/dev/null | grep -c 'installed' >/dev/null; then
  preinstalled=1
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
work=$(mktemp -d)
cleanup() {
  if [ "$installed" -eq 1 ]; then
    dpkg_locked -P vorkell >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The version request needs no display.
version=$(env -u DISPLAY "$dir/vorkell" -v 2>&1 | sed -n 's/^vorkell version: //p') || true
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
# The built-in default font is one of the misc fonts.
field Recommends | grep -c xfonts-base >/dev/null || fail "Recommends lacks xfonts-base: $(field Recommends)"
# The C++ runtime is a dependency only where it is not linked in.
libs="libc6 libx11-6 libxpm4 libxft2 libfontconfig1"
if readelf -d "$dir/vorkell" | grep -c 'NEEDED.*libstdc++' >/dev/null; then
  libs="$libs libstdc++6"
elif field Depends | grep -c libstdc++ >/dev/null; then
  fail "Depends names libstdc++6, which the program does not load: $(field Depends)"
fi
# libcurl (other hosts' exporters), Xft and fontconfig (scalable faces) are
# opened only when asked for: dependencies all the same, but not linked.
libs="$libs libcurl4"
for lib in libcurl libXft libfontconfig; do
  if readelf -d "$dir/vorkell" | grep -c "NEEDED.*$lib\." >/dev/null; then
    fail "the program links $lib, which it should open only when asked for"
  fi
done
for lib in $libs; do
  field Depends | grep -c "$lib" >/dev/null || fail "Depends lacks $lib (shlibdeps?): $(field Depends)"
done
# A one-line synopsis, then plain lines: none repeats the synopsis, none is
# indented further (which would show it as preformatted text).
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "description: $description"
synopsis=$(printf '%s\n' "$description" | head -n 1)
printf '%s\n' "$description" | tail -n +2 | grep -c "^ *$synopsis\$" >/dev/null &&
  fail "the description repeats the synopsis: $description"
printf '%s\n' "$description" | tail -n +2 | grep -c '^  ' >/dev/null &&
  fail "the description has preformatted lines: $description"

expected="/etc/X11/app-defaults/Vorkell
/usr/bin/vorkell
/usr/share/applications/vorkell.desktop
/usr/share/doc/vorkell/changelog.gz
/usr/share/doc/vorkell/copyright
/usr/share/icons/hicolor/scalable/apps/vorkell.svg
/usr/share/lintian/overrides/vorkell
/usr/share/man/man1/vorkell.1.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort)
[ "$files" = "$expected" ] || fail "the package holds:
$files"

# The program as shipped: stripped, and hardened as Debian's own are.
dpkg-deb -x "$deb" "$work/root"
shipped="$work/root/usr/bin/vorkell"
if readelf -S "$shipped" | grep -Eq '\.debug_|\.symtab'; then
  fail "the shipped program is not stripped"
fi
readelf -h "$shipped" | grep -c 'Type: *DYN' >/dev/null || fail "the shipped program is not position-independent"
readelf -l "$shipped" | grep -c GNU_RELRO >/dev/null || fail "the shipped program has no read-only relocations"
readelf -d "$shipped" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "the shipped program binds lazily"
symbols=$(readelf -W --dyn-syms "$shipped")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector in the shipped program"
grep -v '__stack_chk' <<<"$symbols" | grep -c '__[a-z]*_chk' >/dev/null ||
  fail "no fortified calls in the shipped program"
gzip -t "$work/root/usr/share/doc/vorkell/changelog.gz" "$work/root/usr/share/man/man1/vorkell.1.gz" ||
  fail "a compressed document is broken"
echo "deb-roundtrip: /usr/bin/vorkell is $(stat -c %s "$shipped") bytes as shipped," \
  "$(stat -c %s "$dir/vorkell") in the build tree" >&2

# Lintian, pedantic, on the package as built: any tag fails.  The package's
# own overrides (data/lintian-overrides) say why the few it keeps are kept.
status=0
lintian -I -E --pedantic --color never "$deb" >"$work/lintian" 2>"$work/lintian.err" || status=$?
grep -v 'running with root privileges' "$work/lintian.err" >&2 || true
# 1 means tags were found, which the lines below judge; more is lintian's
# own failure.
[ "$status" -le 1 ] || fail "lintian failed (status $status)"
tags=$(grep -E '^[EWIPX]: ' "$work/lintian" || true)
[ -z "$tags" ] || fail "lintian -I -E --pedantic:
$tags"
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/X11/app-defaults/Vorkell "$work/control/conffiles" ||
  fail "the app-defaults file is not a conffile"

# What a user finds under root ("" for the machine itself, once installed).
check_files() {
  local root=$1 out page
  out=$(env -u DISPLAY "$root/usr/bin/vorkell" -v 2>&1) || fail "$root/usr/bin/vorkell -v failed"
  [ "$out" = "vorkell version: $version" ] || fail "$root/usr/bin/vorkell -v said: $out"
  "$root/usr/bin/vorkell" --help | grep -c '^Usage: vorkell' >/dev/null ||
    fail "$root/usr/bin/vorkell --help"
  if [ -z "$root" ]; then
    page=$(man -w vorkell) || fail "man -w vorkell finds nothing"
    [ "$page" = /usr/share/man/man1/vorkell.1.gz ] || fail "man -w vorkell: $page"
    man vorkell 2>/dev/null | grep -c 'RESOURCES' >/dev/null || fail "man vorkell shows no page"
  else
    man -l "$root/usr/share/man/man1/vorkell.1.gz" 2>/dev/null | grep -c 'RESOURCES' >/dev/null ||
      fail "man -l shows no page"
  fi
  zcat "$root/usr/share/doc/vorkell/changelog.gz" | head -n 1 | grep -c "^vorkell ($version)" >/dev/null ||
    fail "the changelog does not begin with version $version"
  cmp -s "$root/etc/X11/app-defaults/Vorkell" "$dir/Vorkell" ||
    fail "$root/etc/X11/app-defaults/Vorkell is not the template"
  out=$(desktop-file-validate "$root/usr/share/applications/vorkell.desktop" 2>&1) ||
    fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
}

if [ "$preinstalled" -eq 1 ]; then
  check_files "$work/root"
  echo "deb-roundtrip: $(basename "$deb") built and checked unpacked; installing and removing" \
    "it skipped: a vorkell package is installed on this machine already" >&2
  exit 0
fi

installed=1
dpkg_locked -i "$deb" >/dev/null || fail "dpkg -i failed"
check_files ""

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
if dpkg-query -W -f='${Status}' vorkell 2>/dev/null | grep -c 'installed\|config-files' >/dev/null; then
  fail "dpkg still knows vorkell: $(dpkg-query -W -f='${Status}' vorkell)"
fi
echo "deb-roundtrip: $(basename "$deb") built, installed, checked and removed" >&2
