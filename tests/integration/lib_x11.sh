# Helpers for integration tests that need an X display: a private Xvfb, a window manager and a
# tray host, all started here and ended by their pids.
# Usage: source lib_x11.sh; start_x11 [with-tray]; ...; stop_x11 (also on EXIT via trap).

X11_PIDS=()

# A display, its window manager and (with-tray) a tray host. On a loaded machine a window
# manager now and then never comes up on its new display; then all of it starts once more.
start_x11() {
  local attempt
  for attempt in 1 2 3; do
    start_x11_once "$@" && return 0
    echo "no window manager on $DISPLAY: $(cat "$X11_WM_LOG"); starting again" >&2
    stop_x11
  done
  fail "no X display with a window manager after 3 tries"
}

X11_WM_LOG=

start_x11_once() {
  local fdfile i
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
  X11_PIDS+=($!)
  for i in $(seq 1 200); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  X11_WM_LOG=$(mktemp)
  openbox >"$X11_WM_LOG" 2>&1 &
  X11_PIDS+=($!)
  if [ "${1:-}" = with-tray ]; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      >/dev/null 2>&1 &
    X11_PIDS+=($!)
  fi
  # Until the window manager answers and lists its windows (seconds on a loaded machine).
  for i in $(seq 1 200); do
    wmctrl -m >/dev/null 2>&1 && wmctrl -l >/dev/null 2>&1 && break
    sleep 0.05
  done
  wmctrl -l >/dev/null 2>&1 || return 1
  sleep 0.3
}

stop_x11() {
  local pid
  for ((i = ${#X11_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${X11_PIDS[$i]}
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  X11_PIDS=()
  [ -n "$X11_WM_LOG" ] && rm -f "$X11_WM_LOG"
  X11_WM_LOG=
}

# Prints the id of the first viewable window whose title starts with $1, or nothing.
visible_window() {
  xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n1
}

# Waits up to $2 seconds for a visible window titled $1; prints its id.
wait_window() {
  local end=$((SECONDS + $2)) id
  while [ $SECONDS -le $end ]; do
    id=$(visible_window "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Clicks 退出 (left 536, top 8, 80 x 32) in the main window $1 and expects the program whose pid is
# VEXO_PID to end with code 0 (fails otherwise); VEXO_PID is emptied.
exit_through_button() {
  local i code
  sleep 0.3
  xdotool mousemove --window "$1" 576 24 click 1
  for i in $(seq 1 100); do
    kill -0 "$VEXO_PID" 2>/dev/null || break
    sleep 0.05
  done
  wait "$VEXO_PID"
  code=$?
  VEXO_PID=
  [ "$code" = 0 ] || fail "exit code $code"
}
