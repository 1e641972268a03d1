#!/usr/bin/env bash
# Installs what vorkell needs, and only what is missing.  With --run, what
# building and running it needs (scripts/run.sh); without, that and the
# test tool chain too (scripts/test.sh).  Debian/Ubuntu; run as root (or
# with sudo at hand).
set -euo pipefail

# Building and running; a private X server and a screenshot when there is
# no display.
run_packages=(
  cmake g++ make gzip
  libx11-dev libxpm-dev
  libcurl4-openssl-dev      # reading another host's node exporter over HTTP
  rapidjson-dev     # the Prometheus server's JSON answers (header-only)
  xfonts-base       # the default font, 6x10
  libxft-dev pkgconf fonts-dejavu-core  # scalable text: Xft, fontconfig, a face to find
  xvfb x11-apps x11-utils xdotool imagemagick
)

# Testing, measuring and checking the package.
test_packages=(
  prometheus-node-exporter  # the real exporter the tests read from
  prometheus        # the real server the fleet tests read from (promtool too)
  openssl           # the TLS tests make their own certificate
  x11-xserver-utils  # xrdb: the tests set the server's resources with it
  libgtest-dev
  clang libclang-rt-dev
  util-linux
  strace            # the tests count the opens of kernel files with it
  libbenchmark-dev  # bench_tick
  groff man-db mandoc  # the manual page checks
  desktop-file-utils dpkg-dev file lintian  # the package checks
)

case "${1:-}" in
  --run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--run]" >&2; exit 2 ;;
esac

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}); run this as root" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
