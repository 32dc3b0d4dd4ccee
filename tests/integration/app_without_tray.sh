#!/usr/bin/env bash
# The built program under Xvfb with a window manager but no tray host (a desktop without a
# notification area): after the splash the main window is shown, centred; a message without a
# title of its own shows no program name in its title, and its button reads 确定 (read through
# the accessibility bus of a private D-Bus session, where one can be had); a close request
# minimises the window and the program runs on; the button 退出 ends it with exit code 0.
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
SYSTEM_PYTHON=/usr/bin/python3
source "$HERE/lib_run.sh"
need_commands Xvfb openbox xdotool wmctrl xwininfo xprop sqlite3

start_x11
RUN=$WORK/run
mkdir -p "$RUN"
cp "$VEXO" "$RUN/vexo"
# Its database, so that start-up shows no "数据错误!!!" box before the window.
sqlite3 "$RUN/vexo.mdb" <"$2/database/schema.sql" || fail "cannot make vexo.mdb"
# What the accessibility bus lacks here, if anything.
atspi_lacks() {
  local tool
  for tool in dbus-daemon dbus-send; do
    command -v $tool >/dev/null || { echo "$tool missing"; return; }
  done
  [ -x /usr/libexec/at-spi-bus-launcher ] ||
    { echo "/usr/libexec/at-spi-bus-launcher missing (at-spi2-core)"; return; }
  "$SYSTEM_PYTHON" -c "import pyatspi" 2>/dev/null ||
    echo "$SYSTEM_PYTHON cannot import pyatspi (python3-pyatspi missing)"
}
ATSPI=
lacks=$(atspi_lacks)
if [ -z "$lacks" ]; then
  start_session_bus
  start_atspi_bus
  ATSPI=1
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
else
  part_not_run "the message's button text through the accessibility bus: $lacks"
  unset DBUS_SESSION_BUS_ADDRESS
fi
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy start_vexo "$RUN"

wait_window "远程呼叫系统服务器" 60 >/dev/null || fail "no splash window within 60 s"
main=$(wait_window "Orvane.语音主服务器" 60) || fail "main window not shown without a tray host"
centre=$(wait_centred "$main" 30) || fail "main window not centred: centre $centre"
echo "main window centre $centre"

# 应用方案 on the page 服务器设置 confirms with "应用成功", a message without a title. A click
# that comes before the window takes input is lost: tab and button are clicked again every 5 s.
message_box() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$VEXO_PID" 2>/dev/null); do
    [ "$id" != "$main" ] && { echo "$id"; return 0; }
  done
  return 1
}
box= next=0 end=$(deadline 60)
until box=$(message_box); do
  [ $SECONDS -le $end ] || fail "应用方案 showed no message within 60 s"
  if [ $SECONDS -ge $next ]; then
    # The program takes the clicks in order: the tab's click shows the page before the
    # button's click is looked at.
    xdotool mousemove --window "$main" 210 52 click 1
    xdotool mousemove --window "$main" 576 426 click 1
    next=$((SECONDS + 5))
  fi
  sleep 0.05
done
title=$(xprop -id "$box" _NET_WM_NAME)
echo "message title: $title"
case "$title" in
  *'= " "') ;;
  *) fail "the message's title is not empty: $title" ;;
esac
if [ -n "$ATSPI" ]; then
  # The message's widgets reach the accessibility bus a little after the window is mapped.
  alert_listed() {
    windows=$(capped timeout 30 "$SYSTEM_PYTHON" "$HERE/atspi_windows.py" 2>/dev/null)
    echo "$windows" | grep -q "^alert"$'\t'" "$'\t'"确定\$"
  }
  windows=
  wait_for 60 alert_listed || fail "no message with an empty title and the button 确定 among: $windows"
fi
# Return presses 确定, the message's default button.
capped timeout 30 xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
wait_for 60 not_viewable "$box" || fail "the message did not close on Return"

# A close request (the window manager's close) minimises the window; the program runs on.
wmctrl -c "Orvane.语音主服务器"
iconic() { xprop -id "$main" WM_STATE 2>/dev/null | grep -q Iconic; }
wait_for 60 iconic || fail "close request did not minimise the window: $(xprop -id "$main" WM_STATE)"
kill -0 "$VEXO_PID" 2>/dev/null || fail "program ended on a close request"

# Back from the minimised state, 退出 (left 536, top 8, 80 x 32) ends the program.
wmctrl -i -a "$main"
wait_window "Orvane.语音主服务器" 60 >/dev/null || fail "window not restored"
exit_through_button "$main"
echo "app_without_tray: 1 passed, 0 failed"
