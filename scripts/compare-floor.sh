#!/usr/bin/env bash
# Whole-process cost of vorkell's default window beside the floor program
# (tests/bench/floor.c: the same files read once per tick at the same rate),
# each run for SECONDS on a private Xvfb, interleaved over ROUNDS rounds.
# Prints CPU seconds and peak RSS of each run and the ratios of the sums.
#
#   scripts/compare-floor.sh [BINARY] [SECONDS] [ROUNDS]
#
# BINARY defaults to build/vorkell.  Set PROC_TREE to a directory to run
# both over it as /proc (root only, in a private mount namespace); for a
# large machine whose counters keep moving, let tests/bench/movingtree.c
# write that directory meanwhile:
#
#   cc -O2 -o /tmp/movingtree tests/bench/movingtree.c
#   /tmp/movingtree /tmp/tree 512 300 & PROC_TREE=/tmp/tree scripts/compare-floor.sh
set -euo pipefail

cd "$(dirname "$0")/.."
binary=${1:-build/vorkell}
seconds=${2:-20}
rounds=${3:-3}

. scripts/private-xvfb.sh
cc -O2 -o "$work/floor" tests/bench/floor.c
cc -O2 -o "$work/runfor" tests/bench/runfor.c

# Runs a command for the given time; prints "cpu-seconds peak-rss-KiB".
measure() {
  local prefix=()
  if [ -n "${PROC_TREE:-}" ]; then
    prefix=(unshare -m --propagation private -- sh -c \
      'mkdir -p "$0/realproc"; mount -t proc proc "$0/realproc"; ln -sfn realproc/self "$0/self"; mount --rbind "$0" /proc; exec "$@"' "$PROC_TREE")
  fi
  "$work/runfor" "$seconds" "${prefix[@]}" "$@" 2>/dev/null
}

v_cpu=0 f_cpu=0 v_rss=0 f_rss=0
for r in $(seq "$rounds"); do
  read -r vc vr < <(HOME="$work" DISPLAY="$display" measure "$binary" -display "$display")
  read -r fc fr < <(measure "$work/floor" 10)
  echo "round $r: vorkell ${vc} s ${vr} KiB   floor ${fc} s ${fr} KiB"
  v_cpu=$(echo "$v_cpu + $vc" | bc -l); f_cpu=$(echo "$f_cpu + $fc" | bc -l)
  [ "$vr" -gt "$v_rss" ] && v_rss=$vr
  [ "$fr" -gt "$f_rss" ] && f_rss=$fr
done
ratio=$(echo "if ($f_cpu > 0) $v_cpu / $f_cpu else 0" | bc -l)
printf 'total over %d x %d s: vorkell %.3f CPU s, floor %.3f CPU s, ratio %.2f\n' \
  "$rounds" "$seconds" "$v_cpu" "$f_cpu" "$ratio"
printf 'peak RSS: vorkell %d KiB, floor %d KiB\n' "$v_rss" "$f_rss"
