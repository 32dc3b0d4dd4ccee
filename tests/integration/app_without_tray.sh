#!/usr/bin/env bash
# The built program under Xvfb with a window manager but no tray host (a desktop without a
# notification area): after the splash the main window is shown, centred; a message without a
# title of its own shows no program name in its title; a close request minimises the window
# and the program runs on; the button 退出 ends it with exit code 0.
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_x11.sh"
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

WORK=$(mktemp -d)
VEXO_PID=
cleanup() {
  [ -n "$VEXO_PID" ] && kill "$VEXO_PID" 2>/dev/null
  stop_x11
  rm -rf "$WORK"
}
trap cleanup EXIT

start_x11
cp "$VEXO" "$WORK/vexo"
cd "$WORK"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset DBUS_SESSION_BUS_ADDRESS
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
xdotool key --window "$box" Return
for i in $(seq 1 100); do
  xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break
  sleep 0.05
done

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
sleep 0.3
xdotool mousemove --window "$main" 576 24 click 1
for i in $(seq 1 100); do
  kill -0 "$VEXO_PID" 2>/dev/null || break
  sleep 0.05
done
wait "$VEXO_PID"
code=$?
VEXO_PID=
[ "$code" = 0 ] || fail "exit code $code"
echo "app_without_tray: 1 passed, 0 failed"
