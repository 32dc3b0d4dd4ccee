# Helpers for the integration cases: a work folder $WORK, the processes started here (every pid
# in PIDS is ended, last first, and $WORK removed on exit), the X helpers of lib_x11.sh, the
# checks of lib_need.sh for what a case needs, and a failure that prints the program's log. A
# case that is still running 20 s before its CTest limit (VEXO_CASE_TIMEOUT, set by the test
# registration) prints the logs then, as CTest's kill would leave no trace of them.
# Usage: source lib_run.sh (it sets WORK and the EXIT trap); logs are the files *.log in $WORK.

source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib_need.sh"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib_x11.sh"

WORK=$(mktemp -d)
PIDS=()
DBUS_PID=
WATCHDOG_PID=
cleanup() {
  local i
  [ -n "$WATCHDOG_PID" ] && kill "$WATCHDOG_PID" 2>/dev/null
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[$i]}" 2>/dev/null
    wait "${PIDS[$i]}" 2>/dev/null
  done
  [ -n "$DBUS_PID" ] && kill "$DBUS_PID" 2>/dev/null
  stop_x11
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Every log in $WORK, the first 60 and the last 200 lines of a longer one.
show_logs() {
  local log lines
  for log in $(find "$WORK" -name '*.log' 2>/dev/null | sort); do
    lines=$(wc -l <"$log")
    echo "---- ${log#"$WORK"/} ($lines lines) ----" >&2
    if [ "$lines" -le 260 ]; then
      cat "$log" >&2
    else
      head -n 60 "$log" >&2
      echo "[... $((lines - 260)) lines ...]" >&2
      tail -n 200 "$log" >&2
    fi
  done
}

fail() {
  echo "FAIL: $* (after $SECONDS s)" >&2
  show_logs
  exit 1
}

start_watchdog() {
  local limit=${VEXO_CASE_TIMEOUT:-300}
  (
    trap - EXIT
    sleeper=
    trap 'kill $sleeper 2>/dev/null; exit 0' TERM
    sleep $((limit - 20)) </dev/null >/dev/null 2>&1 &
    sleeper=$!
    wait $sleeper
    echo "FAIL: still running after $((limit - 20)) s, CTest ends the case at $limit s" >&2
    show_logs
  ) &
  WATCHDOG_PID=$!
}
start_watchdog

# start_vexo FOLDER [LAUNCHER...]: starts FOLDER/vexo in FOLDER with the environment of the
# call (through LAUNCHER, a command that execs its arguments, such as prlimit), its output in
# FOLDER/vexo.log; sets VEXO_PID.
start_vexo() {
  (cd "$1" && exec "${@:2}" ./vexo >"$1/vexo.log" 2>&1) &
  VEXO_PID=$!
  PIDS+=($VEXO_PID)
}

# stop_vexo: ends the program started last, if it still runs.
stop_vexo() {
  if [ -n "${VEXO_PID:-}" ]; then
    kill "$VEXO_PID" 2>/dev/null
    wait "$VEXO_PID" 2>/dev/null
  fi
  VEXO_PID=
}

free_port() {
  /usr/bin/python3 -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])"
}

# A private session bus for this case.
start_session_bus() {
  dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$WORK/bus" 2>/dev/null || fail "no bus"
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/bus")
  DBUS_PID=$(sed -n 2p "$WORK/bus")
}

# The accessibility bus of the session, once its launcher hands out the bus's address.
atspi_bus_up() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    2>/dev/null | grep -q 'string "unix:'
}
start_atspi_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  PIDS+=($!)
  wait_for 60 atspi_bus_up || fail "no accessibility bus within 60 s"
}

# A private X display, a private session bus and the test's music player on it (it counts the
# PlayPause calls in $WORK/toggles). Needs PY and HERE.
start_display_bus_and_player() {
  start_xvfb 60 || fail "Xvfb did not start within 60 s"
  start_session_bus
  $PY "$HERE/call_e2e_player.py" "$WORK/toggles" &
  PIDS+=($!)
  wait_for 60 test -s "$WORK/toggles" || fail "test player did not start within 60 s"
}

toggles() { cat "$WORK/toggles"; }
toggled() { [ "$(toggles)" = "$1" ]; }

# SDL's disk output (44100 frames of 4 bytes a second) goes on with silence while nothing plays.
audio_bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }
# audio_grown FILE BYTES: FILE holds at least BYTES bytes.
audio_grown() { [ "$(audio_bytes "$1")" -ge "$2" ]; }
