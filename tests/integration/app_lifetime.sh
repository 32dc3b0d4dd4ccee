#!/usr/bin/env bash
# The built program under Xvfb with a tray host: the splash for at least 2 s, then only the tray
# icon; a left click on the icon shows the main window centred; a close request hides it and the
# program runs on; the button 退出 ends it with exit code 0.
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_x11.sh"
for tool in Xvfb openbox trayer xdotool wmctrl xwininfo sqlite3; do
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

start_x11 with-tray
cp "$VEXO" "$WORK/vexo"
# Its database, so that start-up shows no "数据错误!!!" box (a modal box would hold the clicks).
sqlite3 "$WORK/vexo.mdb" <"$2/database/schema.sql" || fail "cannot make vexo.mdb"
cd "$WORK"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset DBUS_SESSION_BUS_ADDRESS
./vexo >"$WORK/vexo.log" 2>&1 &
VEXO_PID=$!

# The splash: mapped for 2 s. Both ends are seen by polling, each late by a poll whose cost
# grows with the machine's load, so the measured time is checked with a generous margin.
splash=$(wait_window "远程呼叫系统服务器" 10) || fail "no splash window"
shown_at=$(date +%s.%N)
while xwininfo -id "$splash" 2>/dev/null | grep -q IsViewable; do sleep 0.02; done
gone_at=$(date +%s.%N)
python3 -c "import sys; d=$gone_at-$shown_at; print('splash shown %.2f s' % d); sys.exit(0 if 1.5 <= d <= 6 else 1)" \
  || fail "splash not shown for 2 s"
sleep 1
[ -z "$(visible_window Orvane)" ] || fail "main window visible after start-up"

# The tray icon: the one viewable window of the program, embedded in the tray host.
icon=
for id in $(xdotool search --class vexo 2>/dev/null); do
  if xwininfo -id "$id" | grep -q IsViewable; then icon=$id; fi
done
[ -n "$icon" ] || fail "no tray icon"
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1

main=$(wait_window "Orvane.语音主服务器" 5) || fail "left click did not show the main window"
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$main")"
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
echo "main window centre $cx,$cy"
[ $((cx > 482 && cx < 542)) = 1 ] && [ $((cy > 354 && cy < 414)) = 1 ] || fail "main window not centred"

# A close request (the window manager's close) hides the window; the program runs on.
wmctrl -c "Orvane.语音主服务器"
sleep 0.5
[ -z "$(visible_window Orvane)" ] || fail "close request did not hide the window"
kill -0 "$VEXO_PID" 2>/dev/null || fail "program ended on a close request"

# Show it again and press 退出 (left 536, top 8, 80 x 32 in the window).
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
main=$(wait_window "Orvane.语音主服务器" 5) || fail "window not shown again"
exit_through_button "$main"
echo "app_lifetime: 1 passed, 0 failed"
