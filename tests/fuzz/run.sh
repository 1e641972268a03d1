#!/bin/sh
# Runs one fuzz target for a fixed number of inputs from a fixed seed, so
# that what one run finds every run finds.  Inputs it adds go to a fresh
# directory; the seed directories after it are only read.  A failing input
# is kept beside that directory.
#   run.sh TARGET WORKDIR RUNS SEEDDIR...
set -eu
target=$1 work=$2 runs=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
exec "$target" -runs="$runs" -seed=1 -max_len=4096 -artifact_prefix="$work-" "$work" "$@"
