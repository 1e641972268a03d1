#!/usr/bin/env bash
# Time from exec to vorkell's window mapped and its meters first drawn, on
# a private Xvfb, over ROUNDS runs: each run's times and the median.
#
#   scripts/startup-time.sh [BINARY] [ROUNDS]
set -euo pipefail

cd "$(dirname "$0")/.."
binary=${1:-build/vorkell}
rounds=${2:-10}

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/firstdraw" tests/bench/firstdraw.c -lX11

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

for r in $(seq "$rounds"); do
  read -r mapped drawn colours < <(HOME="$work" DISPLAY="$display" \
    "$work/firstdraw" "$binary" -display "$display")
  echo "run $r: mapped ${mapped} ms, drawn ${drawn} ms (${colours} colours)"
  echo "$drawn" >>"$work/drawn"
  echo "$mapped" >>"$work/mapped"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: mapped $(median "$work/mapped") ms, drawn $(median "$work/drawn") ms"
