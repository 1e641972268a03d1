#!/usr/bin/env bash
# Time from exec to vorkell's window mapped and its meters first drawn, on
# a private Xvfb, over ROUNDS runs: each run's times and the median.
#
#   scripts/startup-time.sh [BINARY] [ROUNDS] [OPTIONS...]
#
# OPTIONS go to vorkell, for example -fa monospace.
set -euo pipefail

cd "$(dirname "$0")/.."
binary=${1:-build/vorkell}
rounds=${2:-10}
shift $(($# < 2 ? $# : 2))

. scripts/private-xvfb.sh
cc -O2 -o "$work/firstdraw" tests/bench/firstdraw.c -lX11

for r in $(seq "$rounds"); do
  read -r mapped drawn colours < <(HOME="$work" DISPLAY="$display" \
    "$work/firstdraw" "$binary" -display "$display" "$@")
  echo "run $r: mapped ${mapped} ms, drawn ${drawn} ms (${colours} colours)"
  echo "$drawn" >>"$work/drawn"
  echo "$mapped" >>"$work/mapped"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: mapped $(median "$work/mapped") ms, drawn $(median "$work/drawn") ms"
