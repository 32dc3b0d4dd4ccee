#!/usr/bin/env bash
# The built program under Xvfb with a tray host: the splash for at least 2 s, then only the tray
# icon; a left click on the icon shows the main window centred; a close request hides it and the
# program runs on; the button 退出 ends it with exit code 0.
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_run.sh"
need_commands Xvfb openbox trayer xdotool wmctrl xwininfo sqlite3

start_x11 with-tray
RUN=$WORK/run
mkdir -p "$RUN"
cp "$VEXO" "$RUN/vexo"
# Its database, so that start-up shows no "数据错误!!!" box (a modal box would hold the clicks).
sqlite3 "$RUN/vexo.mdb" <"$2/database/schema.sql" || fail "cannot make vexo.mdb"
unset DBUS_SESSION_BUS_ADDRESS
# The program tells how long its splash was shown, on its own clock: a poll from outside would
# be late by as much as the machine's load delays it.
VEXO_TEST_TIMING=1 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy start_vexo "$RUN"

splash=$(wait_window "远程呼叫系统服务器" 60) || fail "no splash window within 60 s"
wait_for 60 not_viewable "$splash" || fail "the splash stays after 60 s"
wait_for 30 grep -q "^splash shown [0-9]* ms$" "$RUN/vexo.log" || fail "the program told no splash time"
shown=$(sed -n 's/^splash shown \([0-9]*\) ms$/\1/p' "$RUN/vexo.log")
echo "splash shown $shown ms"
[ "$shown" -ge 2000 ] || fail "splash shown $shown ms, not 2 s"
[ "$shown" -le 20000 ] || fail "splash shown $shown ms, far more than 2 s"

# After start-up only the tray icon. A window shown wrongly at the end of start-up is mapped by
# the window manager a little later: the second gives it the time (it cannot fail a program
# that keeps the window hidden, however loaded the machine).
icon=
wait_for 60 eval 'icon=$(tray_icon)' || fail "no tray icon within 60 s"
sleep 1
[ -z "$(visible_window Orvane)" ] || fail "main window visible after start-up"
main=$(show_from_tray "$icon") || fail "left click did not show the main window"
centre=$(wait_centred "$main" 30) || fail "main window not centred: centre $centre"
echo "main window centre $centre"

# A close request (the window manager's close) hides the window; the program runs on.
wmctrl -c "Orvane.语音主服务器"
wait_window_gone Orvane 60 || fail "close request did not hide the window"
kill -0 "$VEXO_PID" 2>/dev/null || fail "program ended on a close request"

# Show it again and press 退出 (left 536, top 8, 80 x 32 in the window).
main=$(show_from_tray "$icon") || fail "window not shown again"
exit_through_button "$main"
echo "app_lifetime: 1 passed, 0 failed"
