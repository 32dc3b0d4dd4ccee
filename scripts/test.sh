#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: once in a normal build and once in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/test.sh [--no-sanitize]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
source "$SRC/scripts/packages.sh"
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES $TEST_PACKAGES

# Every case must run: one that lacks a program, a module or a daemon that did not start fails
# naming it, instead of being skipped (by hand, without this, it is skipped).
export VEXO_TESTS_NEED_ALL=1

JOBS=$(nproc)
run_suite() {
  local dir=$1
  shift
  # Warnings are errors here: the tree builds without one.
  cmake -S "$SRC" -B "$dir" -G Ninja -DVEXO_WERROR=ON "$@"
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

echo "== Tests =="
run_suite "$SRC/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [ "${1:-}" != "--no-sanitize" ]; then
  echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer =="
  # Leaks are looked for at every exit (the program checks before its immediate exit); what
  # the libraries outside ours keep until exit is suppressed by name.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$SRC/tests/sanitizer/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite "$SRC/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVEXO_SANITIZE=ON
fi
