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
