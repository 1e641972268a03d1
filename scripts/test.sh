#!/usr/bin/env bash
# Builds vorkell twice, plainly in build/ and with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and runs the whole test suite
# in both; then builds the libFuzzer targets with clang (and both
# sanitizers) in build-fuzz/ and runs each for a fixed number of inputs;
# then builds, installs and removes the Debian package.  Any failing test,
# fuzz finding, sanitizer report or package check fails the run.
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs="${VORKELL_JOBS:-$(nproc)}"

# Sanitizer reports end the process with a status of their own, which no
# test accepts; leaks count as reports.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:exitcode=66:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="exitcode=67"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=68"

failed=0
run() {
  local dir=$1
  shift
  echo "=== $dir: build" >&2
  if ! cmake -S . -B "$dir" "$@" || ! cmake --build "$dir" -j"$jobs"; then
    echo "=== $dir: BUILD FAILED" >&2
    failed=1
    return
  fi
  echo "=== $dir: tests" >&2
  if ! ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs"; then
    echo "=== $dir: FAILED" >&2
    failed=1
  fi
}

run build -DBUILD_TESTING=ON
run build-asan -DBUILD_TESTING=ON -DVORKELL_SANITIZE=ON

fuzz() {
  echo "=== build-fuzz: build" >&2
  if ! CC=clang CXX=clang++ cmake -S . -B build-fuzz -DBUILD_TESTING=ON \
      -DVORKELL_FUZZ=ON -DVORKELL_SANITIZE=ON ||
    ! cmake --build build-fuzz -j"$jobs" --target fuzz_targets; then
    echo "=== build-fuzz: BUILD FAILED" >&2
    failed=1
    return
  fi
  echo "=== build-fuzz: fuzz targets" >&2
  if ! ctest --test-dir build-fuzz -L fuzz --output-on-failure -j"$jobs"; then
    echo "=== build-fuzz: FAILED" >&2
    failed=1
  fi
}
if command -v clang++ >/dev/null 2>&1; then
  fuzz
else
  echo "=== build-fuzz: clang++ is missing (scripts/install-deps.sh installs it)" >&2
  failed=1
fi

echo "=== build: Debian package" >&2
if ! bash scripts/deb-roundtrip.sh build; then
  echo "=== build: PACKAGE FAILED" >&2
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  echo "test.sh: some tests failed" >&2
  exit 1
fi
echo "test.sh: all tests passed in both builds, fuzz targets found nothing, package checked" >&2
