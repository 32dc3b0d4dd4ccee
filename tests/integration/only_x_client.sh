#!/usr/bin/env bash
# The built program as the X server's only client (a session that runs it alone, a kiosk, a bare
# Xvfb): every start comes up. Each start gets a server of its own, started without -noreset,
# that no other client has touched (it is awaited by -displayfd, never by connecting to it): the
# program's display check must not leave the server to reset as Qt connects, which made Qt fail
# to connect and abort (status 134). A start is up once the program tells that its splash ended,
# which comes after Qt's connection and the first windows; then it is ended by its pid.
# An idle server handles a client's leaving at once, and the fault shows only where the server
# gets the CPU late, as on a loaded machine. So until Qt connects (the program opens its second
# socket, the first being the check's), the server runs at the lowest priority on one CPU that a
# busy loop of this case keeps busy; then it gets its CPUs and priority back, which needs root.
# Run by hand as another user, the server is not held back at all (the case then finds the fault
# only on a loaded machine); under scripts/test.sh that fails the case, as a missing tool does.
# Up to 10 starts, at least 3: no further one begins after half of the case's time limit.
# Args: path of vexo, source dir, build dir.
# CTest timeout: 600
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
STARTS=10
MIN_STARTS=3
source "$HERE/lib_run.sh"
need_commands Xvfb sqlite3 taskset renice
# Holding the X server back needs root.
HOLD_BACK=
if [ "$(id -u)" = 0 ]; then
  HOLD_BACK=1
else
  part_not_run "the X server held back until Qt connects (needs root)"
fi
LAST_BEGIN=$((${VEXO_CASE_TIMEOUT:-300} / 2))

RUN=$WORK/run
mkdir -p "$RUN"
cp "$VEXO" "$RUN/vexo"
# Its database, so that start-up shows no "数据错误!!!" box (the splash would wait for it).
sqlite3 "$RUN/vexo.mdb" <"$2/database/schema.sql" || fail "cannot make vexo.mdb"
unset DBUS_SESSION_BUS_ADDRESS

# The CPUs this case may run on, the last of them, where the server is held back, and the
# priority that the server has from this case.
CPUS=$(/usr/bin/python3 -c "import os; print(','.join(map(str, sorted(os.sched_getaffinity(0)))))")
CPU=${CPUS##*,}
NICE=$(nice)
BUSY_PID=

hold_back_server() {
  [ -n "$HOLD_BACK" ] || return 0
  taskset -p -c "$CPU" "$XVFB_PID" >/dev/null && renice -n 19 -p "$XVFB_PID" >/dev/null ||
    fail "cannot move the X server onto CPU $CPU at the lowest priority"
  taskset -c "$CPU" bash -c 'while :; do :; done' &
  BUSY_PID=$!
  PIDS+=($BUSY_PID)
}
let_server_go() {
  [ -n "$HOLD_BACK" ] || return 0
  kill "$BUSY_PID"
  wait "$BUSY_PID" 2>/dev/null
  PIDS=("$VEXO_PID") # the busy loop has ended: no later process of its pid is ended on exit
  taskset -p -c "$CPUS" "$XVFB_PID" >/dev/null && renice -n "$NICE" -p "$XVFB_PID" >/dev/null ||
    fail "cannot give the X server CPUs $CPUS and its priority back"
}

splash_ended() { grep -q "^splash shown [0-9]* ms$" "$RUN/vexo.log"; }
# The program's sockets seen so far in this start (a socket's name holds its inode).
SOCKETS=()
second_socket() {
  local name
  for name in $(find /proc/"$VEXO_PID"/fd -lname 'socket:*' -printf '%l\n' 2>/dev/null); do
    [[ " ${SOCKETS[*]} " == *" $name "* ]] || SOCKETS+=("$name")
  done
  [ ${#SOCKETS[@]} -ge 2 ]
}
# Qt connecting: the program's second socket, or (had the polls missed the check's short-lived
# one) Qt's X event thread or the end of the splash, so that the server is not held back long.
qt_connecting() {
  second_socket || grep -qx QXcbEventQueue /proc/"$VEXO_PID"/task/*/comm 2>/dev/null || splash_ended
}

# end_start N WHAT: fails start N, which did not reach WHAT; with the program's status if it ended.
end_start() {
  if ! kill -0 "$VEXO_PID" 2>/dev/null; then
    wait "$VEXO_PID"
    fail "start $1 on $DISPLAY: the program ended with status $? before $2"
  fi
  kill -0 "$XVFB_PID" 2>/dev/null || fail "start $1: the X server on $DISPLAY ended"
  fail "start $1 on $DISPLAY: $2 not within 120 s"
}

start=0
while [ $start -lt $STARTS ] && { [ $start -lt $MIN_STARTS ] || [ $SECONDS -lt $LAST_BEGIN ]; }; do
  start=$((start + 1))
  start_xvfb 60 || fail "start $start: Xvfb did not start within 60 s"
  hold_back_server
  began=$SECONDS
  SOCKETS=()
  VEXO_TEST_TIMING=1 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy start_vexo "$RUN"
  wait_while_alive 120 "$VEXO_PID $XVFB_PID" qt_connecting || end_start $start "Qt's connection"
  connecting=$SECONDS
  let_server_go
  wait_while_alive 120 "$VEXO_PID $XVFB_PID" splash_ended || end_start $start "the end of its splash"
  kill -0 "$VEXO_PID" 2>/dev/null || fail "start $start on $DISPLAY: the program ended after its splash"
  echo "start $start on $DISPLAY: Qt connecting after $((connecting - began)) s, up after" \
    "$((SECONDS - began)) s, $(grep "^splash shown" "$RUN/vexo.log")"
  stop_vexo
  PIDS=() # ended: no later process of its pid is ended on exit
  stop_x11
done
echo "only_x_client: $start of $start starts came up"
