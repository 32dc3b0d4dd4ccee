#!/usr/bin/env bash
# The staff window through the built program, as a user and a screen reader see it: under a
# private Xvfb with a tray host and a private D-Bus session carrying an accessibility bus, the
# toolbar button 员工管理 opens the window with its title and size; a record typed into the form
# and added appears in the list, is in vexo.mdb, and is listed again when the window is reopened.
# Args: path of vexo, source dir, build dir.
set -u
VEXO=$1
SRC=$2
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
LAUNCHER=/usr/libexec/at-spi-bus-launcher
source "$HERE/lib_x11.sh"
for tool in Xvfb openbox trayer xdotool wmctrl xwininfo dbus-daemon sqlite3 iconv; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
[ -x "$LAUNCHER" ] || { echo "skipped: at-spi2-core missing"; exit 77; }
$PY -c "import pyatspi" 2>/dev/null || { echo "skipped: python3-pyatspi missing"; exit 77; }

WORK=$(mktemp -d)
VEXO_PID= LAUNCHER_PID= DBUS_PID=
cleanup() {
  [ -n "$VEXO_PID" ] && kill "$VEXO_PID" 2>/dev/null && wait "$VEXO_PID" 2>/dev/null
  [ -n "$LAUNCHER_PID" ] && kill "$LAUNCHER_PID" 2>/dev/null && wait "$LAUNCHER_PID" 2>/dev/null
  [ -n "$DBUS_PID" ] && kill "$DBUS_PID" 2>/dev/null
  stop_x11
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$RUN/vexo.log" ] && sed -n 1,40p "$RUN/vexo.log" >&2
  exit 1
}

# The run folder: the program, an empty database made from the schema, a settings file whose
# server listens nowhere (port 0), so that parallel runs do not meet.
RUN=$WORK/run
mkdir -p "$RUN"
cp "$VEXO" "$RUN/vexo"
sqlite3 "$RUN/vexo.mdb" <"$SRC/database/schema.sql" || fail "cannot make vexo.mdb"
printf '[服务器]\r\n端口=0\r\n' | iconv -f UTF-8 -t GBK >"$RUN/catsrvps.dll"

start_x11 with-tray
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$WORK/bus" 2>/dev/null || fail "no bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$WORK/bus")
DBUS_PID=$(sed -n 2p "$WORK/bus")
"$LAUNCHER" --launch-immediately >/dev/null 2>&1 &
LAUNCHER_PID=$!

cd "$RUN"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
  ./vexo >"$RUN/vexo.log" 2>&1 &
VEXO_PID=$!

# Past the splash, a left click on the tray icon shows the main window and its toolbar.
wait_window "远程呼叫系统服务器" 10 >/dev/null || fail "no splash window"
for i in $(seq 1 200); do
  [ -z "$(visible_window 远程呼叫系统服务器)" ] && break
  sleep 0.05
done
icon=
for i in $(seq 1 100); do
  for id in $(xdotool search --class vexo 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && icon=$id
  done
  [ -n "$icon" ] && break
  sleep 0.05
done
[ -n "$icon" ] || fail "no tray icon"
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_window "Orvane.语音主服务器" 5 >/dev/null || fail "main window not shown"

NUMBER="S-001" NAME="李'雷" REMARK='夜班 "A"; --'
$PY "$HERE/staff_window_a11y.py" add "$NUMBER" "$NAME" "$REMARK" || fail "adding through the form"
staff=$(visible_window "Orvane.语音主服务器.员工管理")
[ -n "$staff" ] || fail "staff window not seen by the window system"
eval "$(xdotool getwindowgeometry --shell "$staff")"
[ "${WIDTH}x${HEIGHT}" = 633x478 ] || fail "staff window is ${WIDTH}x${HEIGHT}"

# Closed by the window manager; the record is in the file.
wmctrl -c "员工管理"
for i in $(seq 1 100); do
  [ -z "$(visible_window "Orvane.语音主服务器.员工管理")" ] && break
  sleep 0.05
done
[ -z "$(visible_window "Orvane.语音主服务器.员工管理")" ] || fail "staff window did not close"
stored=$(sqlite3 "$RUN/vexo.mdb" "SELECT 员工编号 || '|' || 姓名 || '|' || 性别 || '|' || 备注 FROM 员工信息")
[ "$stored" = "$NUMBER|$NAME|女|$REMARK" ] || fail "stored: $stored"

# Opened anew: the list shows the record from the file.
$PY "$HERE/staff_window_a11y.py" check "$NUMBER" "$NAME" "$REMARK" || fail "record not listed after reopening"
wmctrl -c "员工管理"
kill -0 "$VEXO_PID" 2>/dev/null || fail "program ended"
echo "staff_window: 1 passed, 0 failed"
