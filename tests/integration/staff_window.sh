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
source "$HERE/lib_run.sh"
need_commands Xvfb openbox trayer xdotool wmctrl xwininfo dbus-daemon sqlite3 iconv
[ -x "$LAUNCHER" ] || cannot_run "$LAUNCHER missing (at-spi2-core)"
need_python_modules $PY pyatspi:python3-pyatspi

# The run folder: the program, an empty database made from the schema, a settings file whose
# server listens nowhere (port 0), so that parallel runs do not meet.
RUN=$WORK/run
mkdir -p "$RUN"
cp "$VEXO" "$RUN/vexo"
sqlite3 "$RUN/vexo.mdb" <"$SRC/database/schema.sql" || fail "cannot make vexo.mdb"
printf '[服务器]\r\n端口=0\r\n' | iconv -f UTF-8 -t GBK >"$RUN/catsrvps.dll"

start_x11 with-tray
start_session_bus
start_atspi_bus

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy start_vexo "$RUN"

# Past the splash, a left click on the tray icon shows the main window and its toolbar.
wait_window "远程呼叫系统服务器" 60 >/dev/null || fail "no splash window within 60 s"
wait_window_gone "远程呼叫系统服务器" 60 || fail "the splash stays after 60 s"
icon=
wait_for 60 eval 'icon=$(tray_icon)' || fail "no tray icon within 60 s"
show_from_tray "$icon" >/dev/null || fail "main window not shown"

NUMBER="S-001" NAME="李'雷" REMARK='夜班 "A"; --'
capped $PY "$HERE/staff_window_a11y.py" add "$NUMBER" "$NAME" "$REMARK" || fail "adding through the form"
staff=$(wait_window "Orvane.语音主服务器.员工管理" 60) || fail "staff window not seen by the window system"
eval "$(xdotool getwindowgeometry --shell "$staff")"
[ "${WIDTH}x${HEIGHT}" = 633x478 ] || fail "staff window is ${WIDTH}x${HEIGHT}"

# Closed by the window manager; the record is in the file.
wmctrl -c "员工管理"
wait_window_gone "Orvane.语音主服务器.员工管理" 60 || fail "staff window did not close"
stored=$(sqlite3 "$RUN/vexo.mdb" "SELECT 员工编号 || '|' || 姓名 || '|' || 性别 || '|' || 备注 FROM 员工信息")
[ "$stored" = "$NUMBER|$NAME|女|$REMARK" ] || fail "stored: $stored"

# Opened anew: the list shows the record from the file.
capped $PY "$HERE/staff_window_a11y.py" check "$NUMBER" "$NAME" "$REMARK" || fail "record not listed after reopening"
wmctrl -c "员工管理"
kill -0 "$VEXO_PID" 2>/dev/null || fail "program ended"
echo "staff_window: 1 passed, 0 failed"
