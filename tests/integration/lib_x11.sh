# Helpers for integration tests that need an X display: a private Xvfb, a window manager and a
# tray host, all started here and ended by their pids. Every wait is for a condition, with a
# deadline that a loaded machine meets (seconds of work there are milliseconds on an idle one).
# Usage: source lib_x11.sh; start_x11 [with-tray]; ...; stop_x11 (also on EXIT via trap).

X11_PIDS=()
X11_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Every wait ends by CASE_END (seconds of the script's run) at the latest: 30 s before CTest
# ends the case (VEXO_CASE_TIMEOUT, set by the test registration), so that a failing wait
# still tells what it waited for. deadline N prints the end of a wait of N seconds.
CASE_END=$((${VEXO_CASE_TIMEOUT:-300} - 30))
deadline() {
  local end=$((SECONDS + $1))
  echo $((end < CASE_END ? end : CASE_END))
}
# capped COMMAND...: runs COMMAND, ended if it is still running at CASE_END.
capped() {
  timeout $((CASE_END - SECONDS > 1 ? CASE_END - SECONDS : 1)) "$@"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds; fails (returns 1) once SECONDS
# have passed without success.
wait_for() {
  local end=$(deadline $1)
  shift
  until "$@"; do
    [ $SECONDS -le $end ] || return 1
    sleep 0.05
  done
}

# A display, its window manager and (with-tray) a tray host owning the notification area. On a
# loaded machine a window manager now and then never comes up on its new display; then all of
# it starts once more.
start_x11() {
  local attempt
  for attempt in 1 2 3; do
    start_x11_once "$@" && return 0
    echo "no display with a window manager${1:+ and a tray host} on ${DISPLAY:-?}: $(cat "$X11_WM_LOG"); starting again" >&2
    stop_x11
  done
  fail "no X display with a window manager after 3 tries"
}

X11_WM_LOG=

window_manager_up() { wmctrl -m >/dev/null 2>&1 && wmctrl -l >/dev/null 2>&1; }
tray_host_up() { /usr/bin/python3 "$X11_HERE/x11_tray_owned.py"; }

# One try, within 40 s: the display, then the window manager listing its windows, then the tray
# host owning the notification area (a program started before that would find no tray). A try
# whose server or window manager ends (two displays started at once may meet on one number)
# gives up at once.
start_x11_once() {
  local end=$(deadline 40) wm
  X11_WM_LOG=$(mktemp)
  start_xvfb $((end - SECONDS)) || return 1
  openbox >"$X11_WM_LOG" 2>&1 &
  wm=$!
  X11_PIDS+=($wm)
  wait_while_alive $((end - SECONDS)) "$XVFB_PID $wm" window_manager_up || return 1
  if [ "${1:-}" = with-tray ]; then
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      >/dev/null 2>&1 &
    X11_PIDS+=($!)
    wait_while_alive $((end - SECONDS)) "$XVFB_PID $wm $!" tray_host_up || return 1
  fi
}

# start_xvfb SECONDS: a new X server on a display number of its own choosing (-displayfd, so
# that servers started side by side do not meet on one number); sets DISPLAY and XVFB_PID (also
# in X11_PIDS). Returns 1 if it is not up within SECONDS.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
  XVFB_PID=$!
  X11_PIDS+=($XVFB_PID)
  wait_while_alive "$1" "$XVFB_PID" test -s "$fdfile" || { rm -f "$fdfile"; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# wait_while_alive SECONDS "PID..." COMMAND...: as wait_for, but gives up as soon as one of the
# processes has ended.
wait_while_alive() {
  local end=$(deadline $1) pids=$2 pid
  shift 2
  until "$@"; do
    [ $SECONDS -le $end ] || return 1
    for pid in $pids; do
      kill -0 "$pid" 2>/dev/null || return 1
    done
    sleep 0.05
  done
}

stop_x11() {
  local pid i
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
  local end=$(deadline $2) id
  while [ $SECONDS -le $end ]; do
    id=$(visible_window "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# Waits up to $2 seconds until no window titled $1 is visible.
wait_window_gone() {
  local end=$(deadline $2)
  while [ -n "$(visible_window "$1")" ]; do
    [ $SECONDS -le $end ] || return 1
    sleep 0.05
  done
}

is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
not_viewable() { ! is_viewable "$1"; }

# Prints the id of the program's tray icon: its viewable window of the class vexo that is
# neither the splash nor a window of the program's titles (the icon is embedded in the tray).
tray_icon() {
  local id
  for id in $(xdotool search --class vexo 2>/dev/null); do
    is_viewable "$id" || continue
    case "$(xdotool getwindowname "$id" 2>/dev/null)" in
      远程呼叫系统服务器* | Orvane.语音主服务器*) ;;
      *) echo "$id"; return 0 ;;
    esac
  done
  return 1
}

# show_from_tray ICON: left-clicks the tray icon ICON until the main window is visible (a click
# that comes before the icon takes input is lost; showing a shown window changes nothing), every
# 5 s for up to 60 s; prints the window's id.
show_from_tray() {
  local end=$(deadline 60) next=0 id X Y WIDTH HEIGHT
  while id=$(visible_window "Orvane.语音主服务器") && [ -z "$id" ]; do
    [ $SECONDS -le $end ] || return 1
    if [ $SECONDS -ge $next ]; then
      eval "$(xdotool getwindowgeometry --shell "$1")"
      xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
      next=$((SECONDS + 5))
    fi
    sleep 0.05
  done
  echo "$id"
}

# Waits up to $2 seconds until the window $1 has its centre within 30 pixels of
# the screen's centre (512, 384): the window manager places a new window after it is mapped.
# Prints the centre seen last.
wait_centred() {
  local end=$(deadline $2) X Y WIDTH HEIGHT cx cy
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    cx=$((${X:-0} + ${WIDTH:-0} / 2)) cy=$((${Y:-0} + ${HEIGHT:-0} / 2))
    if [ $((cx > 482 && cx < 542 && cy > 354 && cy < 414)) = 1 ]; then
      echo "$cx,$cy"
      return 0
    fi
    [ $SECONDS -le $end ] || { echo "$cx,$cy"; return 1; }
    sleep 0.05
  done
}

# Clicks 退出 (left 536, top 8, 80 x 32) in the main window $1 and expects the program whose pid is
# VEXO_PID to end with code 0 (fails otherwise); VEXO_PID is emptied. A click that comes before
# the window takes input is lost, so the click is repeated every 5 s, for up to 60 s.
exit_through_button() {
  local end=$(deadline 60) next=0 code
  while kill -0 "$VEXO_PID" 2>/dev/null; do
    [ $SECONDS -le $end ] || fail "the program did not end on 退出 within 60 s"
    if [ $SECONDS -ge $next ]; then
      xdotool mousemove --window "$1" 576 24 click 1 2>/dev/null
      next=$((SECONDS + 5))
    fi
    sleep 0.05
  done
  wait "$VEXO_PID"
  code=$?
  VEXO_PID=
  [ "$code" = 0 ] || fail "exit code $code"
}
