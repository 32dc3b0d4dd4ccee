#!/usr/bin/env bash
# The hot key grab on a private X server: runs the hot key test program on the xcb platform.
# Args: path of vexo, source dir, build dir. Exit 77: skipped.
set -u
BUILD=$3
TEST="$BUILD/tests/settings_hotkey_test"
[ -x "$TEST" ] || { echo "no $TEST"; exit 77; }
command -v xvfb-run >/dev/null || { echo "xvfb-run missing"; exit 77; }
exec xvfb-run -a -s "-screen 0 640x480x24" env QT_QPA_PLATFORM=xcb "$TEST"
