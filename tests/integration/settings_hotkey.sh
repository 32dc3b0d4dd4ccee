#!/usr/bin/env bash
# The hot key grab on a private X server: runs the hot key test program's cases for an X server
# (suites named *OnXvfb, which the offscreen registration leaves out) on the xcb platform.
# Args: path of vexo, source dir, build dir.
set -u
BUILD=$3
TEST="$BUILD/tests/settings_hotkey_test"
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_run.sh"
# The build makes the test program along with vexo: without it the build is wrong.
[ -x "$TEST" ] || fail "no $TEST in the build"
need_commands Xvfb

start_xvfb 60 || fail "Xvfb did not start within 60 s"
QT_QPA_PLATFORM=xcb capped "$TEST" --gtest_filter='*OnXvfb.*' >"$WORK/hotkey.log" 2>&1 ||
  fail "the hot key test failed"
cat "$WORK/hotkey.log"
# A filter that matched nothing would pass without a case run.
grep -q '^\[  PASSED  \] [1-9]' "$WORK/hotkey.log" || fail "no hot key case for an X server ran"
