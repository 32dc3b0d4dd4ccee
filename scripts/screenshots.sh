#!/usr/bin/env bash
# Developer tool: starts the built program under a private Xvfb and saves screenshots of the
# splash, the four pages of the main window and the about box into OUT_FOLDER.
# Usage: scripts/screenshots.sh BUILT_VEXO RUN_FOLDER OUT_FOLDER
set -u
SRC=$(cd "$(dirname "$0")/.." && pwd)
VEXO=$1 RUN=$2 OUT=$3
source "$SRC/tests/integration/lib_x11.sh"
mkdir -p "$OUT"
VEXO_PID=
trap '[ -n "$VEXO_PID" ] && kill "$VEXO_PID" 2>/dev/null; stop_x11' EXIT
start_x11 with-tray
bash "$SRC/scripts/layout-run-folder.sh" "$VEXO" "$RUN" >/dev/null
cd "$RUN"
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy ./vexo >/dev/null 2>&1 &
VEXO_PID=$!
splash=$(wait_window "远程呼叫系统服务器" 10) || fail "no splash"
sleep 0.5
import -window "$splash" "$OUT/splash.png"
while [ -n "$(visible_window 远程呼叫系统服务器)" ]; do sleep 0.1; done
sleep 0.5
icon=
for id in $(xdotool search --class vexo 2>/dev/null); do
  xwininfo -id "$id" | grep -q IsViewable && icon=$id
done
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
main=$(wait_window "Orvane.语音主服务器" 5) || fail "no main window"
sleep 0.5
n=0
for x in 36 120 210 306; do
  xdotool mousemove --window "$main" $x 52 click 1
  sleep 0.4
  import -window "$main" "$OUT/page$n.png"
  n=$((n + 1))
done
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
sleep 0.4
xdotool key Down Down Down Return
about=$(wait_window "关于窗口" 5) || fail "no about box"
sleep 0.4
import -window "$about" "$OUT/about.png"
echo "screenshots in $OUT"
