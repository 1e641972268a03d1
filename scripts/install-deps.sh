#!/usr/bin/env bash
# Installs what building and testing vorkell needs, and only what is missing.
# Debian/Ubuntu; run as root (or with sudo at hand).
set -euo pipefail

packages=(
  cmake g++ make
  libx11-dev libxpm-dev
  libxft-dev pkgconf fonts-dejavu-core  # scalable text: Xft, fontconfig, a face to find
  xvfb x11-apps x11-utils xdotool xfonts-base
  x11-xserver-utils  # xrdb: the tests set the server's resources with it
  imagemagick
  libgtest-dev
  clang libclang-rt-dev
  util-linux
  strace            # the tests count the opens of kernel files with it
  libbenchmark-dev  # bench_tick
  groff man-db desktop-file-utils dpkg-dev file  # manual page and package checks
)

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
