# Helpers for integration tests that lay out a run folder in $WORK/run and start processes of
# their own: every pid in PIDS is ended (last first) and $WORK removed on exit.
# Usage: source lib_run.sh (it sets WORK and the EXIT trap).

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[$i]}" 2>/dev/null
    wait "${PIDS[$i]}" 2>/dev/null
  done
  [ -n "${DBUS_PID:-}" ] && kill "$DBUS_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/run/vexo.log" ] && sed -n 1,40p "$WORK/run/vexo.log" >&2
  exit 1
}
wait_for() {  # seconds, then a command that must succeed
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -le $end ] || return 1
    sleep 0.05
  done
}

# A private X display, a private session bus and the test's music player on it (it counts the
# PlayPause calls in $WORK/toggles). Needs PY and HERE.
start_display_bus_and_player() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
  PIDS+=($!)
  wait_for 10 test -s "$WORK/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"

  dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$WORK/bus" || fail "no bus"
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/bus")
  DBUS_PID=$(sed -n 2p "$WORK/bus")
  $PY "$HERE/call_e2e_player.py" "$WORK/toggles" &
  PIDS+=($!)
  wait_for 10 test -s "$WORK/toggles" || fail "test player did not start"
}
