#!/usr/bin/env bash
# Runs vorkell for a long while with every meter this machine can show, each
# sampled 100 times a second, on an X server of its own, and checks that the
# program stays the same: its resident memory and its open descriptors flat
# after the first minute, nothing on standard error, and the key q still
# ends it.  Prints a reading every 10 seconds and a verdict at the end; the
# exit status is 0 when all holds.  It takes minutes, so it is not part of
# the test suite.
#
#   bash scripts/longrun.sh [MINUTES [BINARY]]    (30 and build/vorkell)
#
# RSS_SLACK_KB (default 64) is how far the memory may rise after the first
# minute and still count as flat: allocator pages may settle late.
set -euo pipefail

cd "$(dirname "$0")/.."
minutes=${1:-30}
binary=$(realpath "${2:-build/vorkell}")
slack=${RSS_SLACK_KB:-64}
interval=10
settle=60

[ -x "$binary" ] || { echo "longrun: no program at $binary (build it first)" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "longrun: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---- a private X server on a free display ----------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
grep -q . "$work/display" || { echo "longrun: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 2; }
export DISPLAY=":$(head -1 "$work/display")"
# A clean resource environment: only the defaults and the options below.
export HOME="$work/home"
mkdir -p "$HOME"
unset XENVIRONMENT XAPPLRESDIR

# ---- the meters this machine can show -------------------------------------
# Every meter off, then one at a time on: a meter whose source this machine
# lacks ends the program or complains, and is left out.
none=(-load -cpu -mem -swap -page -int -xrm "vorkell*wireless: False")
candidates=("+load" "+cpu" "+mem" "+swap" "+page" "+net" "+disk" "+int"
            "+battery" "+lmstemp" "+pressure" "-xrm|vorkell*wireless: True"
            "-xrm|*RAID: True")
for n in 0 1 2 3 4 5 6 7 8 9; do
  candidates+=("-xrm|*serial$n: True")
done

shows() {
  local -a switch
  IFS='|' read -r -a switch <<<"$1"
  "$binary" -title vk-probe "${none[@]}" "${switch[@]}" 2>"$work/probe.err" &
  local pid=$!
  sleep 3
  local ok=1
  kill -0 "$pid" 2>/dev/null || ok=0
  [ -s "$work/probe.err" ] && ok=0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ "$ok" -eq 1 ]
}

meters=()
names=()
for c in "${candidates[@]}"; do
  if shows "$c"; then
    IFS='|' read -r -a switch <<<"$c"
    meters+=("${switch[@]}")
    names+=("${c//|/ }")
  fi
done
[ ${#meters[@]} -gt 0 ] || { echo "longrun: no meter can run here" >&2; exit 2; }
printf 'meters:'; printf ' [%s]' "${names[@]}"; echo

# Every meter is sampled on every tick.
priorities=()
for p in load cpu mem swap page net disk serial int battery wireless RAID lmstemp; do
  priorities+=(-xrm "*${p}Priority: 1")
done

# ---- the run ----------------------------------------------------------------
"$binary" -title vk-longrun -geometry 400x1000 -samplesPerSec 100 \
  "${none[@]}" "${meters[@]}" "${priorities[@]}" 2>"$work/stderr" >"$work/stdout" &
app=$!

# A sample holds its kernel file open for a moment: the least of a few
# counts is what stays open, and a descriptor that leaks is in all of them.
descriptors() {
  local least=1000000 n
  for _ in 1 2 3 4 5; do
    n=$(ls "/proc/$app/fd" | wc -l)
    [ "$n" -lt "$least" ] && least=$n
    sleep 0.05
  done
  echo "$least"
}

reading() { # seconds rss-kB descriptors
  local rss
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app/status")
  printf '%6d %8d %4d\n' "$1" "$rss" "$(descriptors)"
}

echo "    s   rss-kB  fds"
series=()
end=$((minutes * 60))
start=$SECONDS
alive=1
for ((t = 0; t <= end; t += interval)); do
  while [ $((SECONDS - start)) -lt "$t" ]; do sleep 0.5; done
  if ! kill -0 "$app" 2>/dev/null; then
    alive=0
    break
  fi
  line=$(reading "$t")
  echo "$line"
  series+=("$line")
done

# ---- the verdict --------------------------------------------------------------
verdict=0
fail() {
  echo "FAIL: $*"
  verdict=1
}

if [ "$alive" -eq 0 ]; then
  fail "the program ended on its own before $end s"
else
  read -r rss0 fds0 < <(printf '%s\n' "${series[@]}" | awk -v s="$settle" '$1 >= s { print $2, $3; exit }') || true
  if [ -z "${rss0:-}" ]; then
    fail "no reading after the first minute (give more minutes)"
  else
    read -r rssMax fdsMin fdsMax < <(printf '%s\n' "${series[@]}" | awk -v s="$settle" '
      $1 >= s { if ($2 > r) r = $2; if (lo == "" || $3 < lo) lo = $3; if ($3 > hi) hi = $3 }
      END { print r, lo, hi }') || true
    echo "after ${settle} s: rss ${rss0} kB, at most ${rssMax} kB (+$((rssMax - rss0))); fds ${fdsMin} to ${fdsMax}"
    [ $((rssMax - rss0)) -le "$slack" ] || fail "memory grew by $((rssMax - rss0)) kB after the first minute"
    [ "$fdsMin" -eq "$fds0" ] && [ "$fdsMax" -eq "$fds0" ] || fail "open descriptors changed after the first minute"
  fi

  window=$(xdotool search --name '^vk-longrun$' 2>/dev/null | head -1)
  [ -n "$window" ] && xdotool key --window "$window" q 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then
    fail "the key q did not end the program"
  else
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "the program ended with status $status after q"
  fi
fi

if [ -s "$work/stderr" ]; then
  fail "standard error was not empty:"
  head -20 "$work/stderr" | sed 's/^/  | /'
fi
[ -s "$work/stdout" ] && fail "standard output was not empty"

if [ "$verdict" -eq 0 ]; then
  echo "PASS: flat after the first minute, nothing on standard error, q ends it"
fi
exit "$verdict"
