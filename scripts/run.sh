#!/usr/bin/env bash
# Builds vorkell and runs it.  With a reachable X display it simply runs
# there (arguments are passed on).  Without one it starts a private Xvfb,
# lets vorkell run for a few seconds, saves a picture of its window to
# build/vorkell-screenshot.png and stops both.  VORKELL_DPI=192 makes that
# Xvfb a screen of 192 dots per inch, twice as large, whose resources say
# Xft.dpi: 192.
#
# VORKELL_RUN_BINARY names a vorkell already built, which is run as it is
# (nothing is installed or built); VORKELL_SHOT where the picture goes;
# VORKELL_RUN_SECONDS how long vorkell runs before it (5).
set -euo pipefail

cd "$(dirname "$0")/.."
binary=${VORKELL_RUN_BINARY:-}
if [ -z "$binary" ]; then
  bash scripts/install-deps.sh --run
  cmake -S . -B build
  cmake --build build -j2 --target vorkell
  binary=build/vorkell
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$binary" "$@"
fi

shot=${VORKELL_SHOT:-$PWD/build/vorkell-screenshot.png}
seconds=${VORKELL_RUN_SECONDS:-5}
xvfb_pid=""
vorkell_pid=""
# vorkell first, and waited for: a server that went first would leave it
# to die of the broken connection, which reads as a crash.
cleanup() {
  if [ -n "$vorkell_pid" ]; then
    kill "$vorkell_pid" 2>/dev/null || true
    wait "$vorkell_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# Xvfb writes its display number to fd 3 once it takes connections.
numfile=$(mktemp)
dpi=${VORKELL_DPI:-}
screen=1280x1024x24
dpi_args=()
if [ -n "$dpi" ]; then
  screen=2560x2048x24
  dpi_args=(-dpi "$dpi")
fi
Xvfb -displayfd 3 -screen 0 "$screen" "${dpi_args[@]}" -nolisten tcp -noreset 3>"$numfile" 2>/dev/null &
xvfb_pid=$!
number=""
for _ in $(seq 1 300); do
  if [ "$(wc -l <"$numfile")" -ge 1 ]; then
    number=$(tr -dc '0-9' <"$numfile")
    break
  fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
rm -f "$numfile"
if [ -z "$number" ]; then
  echo "run.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
echo "No display reachable: running on a private Xvfb ($DISPLAY)." >&2
if [ -n "$dpi" ]; then
  echo "Xft.dpi: $dpi" | xrdb -nocpp -load -
fi

"$binary" "$@" &
vorkell_pid=$!

window=""
for _ in $(seq 1 200); do
  if ! kill -0 "$vorkell_pid" 2>/dev/null; then
    wait "$vorkell_pid" && status=0 || status=$?
    vorkell_pid=""
    echo "run.sh: vorkell ended (status $status) before its window appeared" >&2
    exit 1
  fi
  window=$(xdotool search --class '^Vorkell$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "run.sh: no vorkell window appeared" >&2
  exit 1
fi

# Let the meters take a few samples before the picture.
sleep "$seconds"
xwd -display "$DISPLAY" -id "$window" -silent | convert xwd:- "png:$shot"
echo "$shot"
