#!/usr/bin/env bash
# The built program under Xvfb with a window manager but no tray host (a desktop without a
# notification area): after the splash the main window is shown, centred; a message without a
# title of its own shows no program name in its title, and its button reads 确定 (read through
# the accessibility bus of a private D-Bus session, where one can be had); a close request
# minimises the window and the program runs on; the button 退出 ends it with exit code 0.
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
ATSPI_LAUNCHER=/usr/libexec/at-spi-bus-launcher
SYSTEM_PYTHON=/usr/bin/python3
if [ -z "${VEXO_PRIVATE_SESSION:-}" ] && command -v dbus-run-session >/dev/null &&
  [ -x "$ATSPI_LAUNCHER" ] && "$SYSTEM_PYTHON" -c "import pyatspi" 2>/dev/null; then
  VEXO_PRIVATE_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$HERE/lib_x11.sh"
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop sqlite3; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

WORK=$(mktemp -d)
VEXO_PID=
ATSPI_PID=
cleanup() {
  [ -n "$VEXO_PID" ] && kill "$VEXO_PID" 2>/dev/null
  [ -n "$ATSPI_PID" ] && kill "$ATSPI_PID" 2>/dev/null && wait "$ATSPI_PID" 2>/dev/null
  stop_x11
  rm -rf "$WORK"
}
trap cleanup EXIT

start_x11
cp "$VEXO" "$WORK/vexo"
# Its database, so that start-up shows no "数据错误!!!" box before the window.
sqlite3 "$WORK/vexo.mdb" <"$2/database/schema.sql" || fail "cannot make vexo.mdb"
cd "$WORK"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
if [ -n "${VEXO_PRIVATE_SESSION:-}" ]; then
  "$ATSPI_LAUNCHER" --launch-immediately >/dev/null 2>&1 &
  ATSPI_PID=$!
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  sleep 0.5
else
  echo "no accessibility bus here: the message's button text is not read"
  unset DBUS_SESSION_BUS_ADDRESS
fi
./vexo >"$WORK/vexo.log" 2>&1 &
VEXO_PID=$!

wait_window "远程呼叫系统服务器" 10 >/dev/null || fail "no splash window"
main=$(wait_window "Orvane.语音主服务器" 15) || fail "main window not shown without a tray host"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
echo "main window centre $cx,$cy"
[ $((cx > 482 && cx < 542)) = 1 ] && [ $((cy > 354 && cy < 414)) = 1 ] || fail "main window not centred"

# 应用方案 on the page 服务器设置 confirms with "应用成功", a message without a title.
xdotool mousemove --window "$main" 210 52 click 1
sleep 0.4
xdotool mousemove --window "$main" 576 426 click 1
box=
for i in $(seq 1 100); do
  for id in $(xdotool search --onlyvisible --pid "$VEXO_PID" 2>/dev/null); do
    [ "$id" != "$main" ] && box=$id
  done
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "应用方案 showed no message"
title=$(xprop -id "$box" _NET_WM_NAME)
echo "message title: $title"
case "$title" in
  *'= " "') ;;
  *) fail "the message's title is not empty: $title" ;;
esac
if [ -n "$ATSPI_PID" ]; then
  windows=$(timeout 30 "$SYSTEM_PYTHON" "$HERE/atspi_windows.py" 2>/dev/null)
  echo "$windows" | grep -q "^alert"$'\t'" "$'\t'"确定\$" ||
    fail "no message with an empty title and the button 确定 among: $windows"
fi
# Return presses 确定, the message's default button.
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
closed=
for i in $(seq 1 100); do
  xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || { closed=1; break; }
  sleep 0.05
done
[ -n "$closed" ] || fail "the message did not close on Return"

# A close request (the window manager's close) minimises the window; the program runs on.
wmctrl -c "Orvane.语音主服务器"
state=
for i in $(seq 1 100); do
  state=$(xprop -id "$main" WM_STATE 2>/dev/null)
  case "$state" in *Iconic*) break ;; esac
  sleep 0.05
done
case "$state" in *Iconic*) ;; *) fail "close request did not minimise the window: $state" ;; esac
kill -0 "$VEXO_PID" 2>/dev/null || fail "program ended on a close request"

# Back from the minimised state, 退出 (left 536, top 8, 80 x 32) ends the program.
wmctrl -i -a "$main"
wait_window "Orvane.语音主服务器" 5 >/dev/null || fail "window not restored"
exit_through_button "$main"
echo "app_without_tray: 1 passed, 0 failed"
