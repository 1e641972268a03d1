#!/usr/bin/env bash
# Builds vorkell and runs it.  With a reachable X display it simply runs
# there (arguments are passed on).  Without one it starts a private Xvfb,
# lets vorkell run for a few seconds, saves a picture of its window to
# build/vorkell-screenshot.png and stops both.
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
cmake -S . -B build
cmake --build build -j2 --target vorkell

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/vorkell "$@"
fi

shot="$PWD/build/vorkell-screenshot.png"
xvfb_pid=""
vorkell_pid=""
cleanup() {
  [ -n "$vorkell_pid" ] && kill "$vorkell_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb writes its display number to fd 3 once it takes connections.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" 2>/dev/null &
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

build/vorkell "$@" &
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
sleep 5
xwd -display "$DISPLAY" -id "$window" -silent | convert xwd:- "png:$shot"
echo "$shot"
