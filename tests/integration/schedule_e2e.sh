#!/usr/bin/env bash
# The built program plays a timetable entry end to end: a run folder laid out by the project's
# script (which makes vexo.mdb from the schema), an entry for 10:01 written into it, the timer
# on at start-up by the settings file, and vexo started under libfaketime at 10:00:00 (the
# monotonic clock left alone, so its timers run in real time). The first tick, a minute after
# start-up, falls into 10:01 for any start-up shorter than a minute: the music player is toggled
# once, and SDL's disk output holds the timetable lead-in and the entry's clip, in this order.
# Takes about 65 s. (A faster fake clock does not help: Qt's loop sleeps its waits in real time
# and only reads the fake clock on waking, so the tick would fall into a minute that depends on
# the machine's load.)
# Args: path of vexo, source dir, build dir.
# CTest timeout: 420
set -u
VEXO=$1
SRC=$2
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
source "$HERE/lib_need.sh"
need_commands Xvfb dbus-daemon sox sqlite3 iconv
need_python_modules $PY dbus:python3-dbus gi:python3-gi
FAKETIME_LIB=
for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -f "$lib" ] && FAKETIME_LIB=$lib && break
done
[ -n "$FAKETIME_LIB" ] || cannot_run "libfaketime.so.1 missing (libfaketime)"

source "$HERE/lib_run.sh"

# The run folder: the settings file (GBK) first, so that the script keeps it, and a clip in the
# library, so that it generates none.
RUN=$WORK/run
mkdir -p "$RUN/sound/真人语音" "$RUN/clips"
tone() { sox -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine "$3" vol 0.5; }
tone "$RUN/sound/真人语音/A.wav" 0.45 500
tone "$RUN/clips/lead.wav" 1.0 300
tone "$RUN/clips/entry.wav" 1.0 900
tone "$RUN/clips/other.wav" 1.0 1300
PORT=$(free_port)
printf '[服务器]\r\n端口=%s\r\n定时播放前置播音=%s\r\n时钟周期的长度=是\r\n' "$PORT" "$RUN/clips/lead.wav" |
  iconv -f UTF-8 -t GBK >"$RUN/catsrvps.dll" || fail "cannot write the settings file"
bash "$SRC/scripts/layout-run-folder.sh" "$VEXO" "$RUN" >/dev/null || fail "layout script failed"
[ "$(sqlite3 "$RUN/vexo.mdb" "SELECT count(*) FROM 时间运行; SELECT count(*) FROM 员工信息;" | tr '\n' ' ')" = "0 0 " ] ||
  fail "vexo.mdb is not the empty database"
sqlite3 "$RUN/vexo.mdb" "INSERT INTO 时间运行 VALUES ('10:01', '$RUN/clips/entry.wav', '10', '01');
  INSERT INTO 时间运行 VALUES ('10:02', '$RUN/clips/other.wav', '10', '02');" || fail "cannot write the entry"
# A second layout keeps the user's database.
bash "$SRC/scripts/layout-run-folder.sh" "$VEXO" "$RUN" >/dev/null || fail "layout script failed again"
[ "$(sqlite3 "$RUN/vexo.mdb" "SELECT count(*) FROM 时间运行")" = 2 ] || fail "the layout replaced vexo.mdb"

start_display_bus_and_player

# The program at 10:00:00 of its own clock, its sound going to a file.
# In a sanitizer build the preloaded clock library comes before the sanitizer's runtime, which
# the sanitizer would refuse; the two do not meet, so its order check is switched off.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
LD_PRELOAD=$FAKETIME_LIB FAKETIME="@2026-12-15 10:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" \
  start_vexo "$RUN"

# The tick comes 60 s after start-up; a loaded machine adds to both.
wait_for 150 toggled 1 || fail "music player toggled $(toggles) times, not once, within 150 s"
# The lead-in and the entry take 2 s: once 3.5 s of sound more have reached the file (44100
# frames of 4 bytes a second), both are in it, and the silence after them.
heard_from=$(audio_bytes "$WORK/audio.raw")
wait_for 60 audio_grown "$WORK/audio.raw" $((heard_from + 35 * 17640)) ||
  fail "the sound output did not go on after the tick"
kill -0 "$VEXO_PID" 2>/dev/null || fail "the program has ended"
stop_vexo

heard=$($PY "$HERE/call_e2e_tones.py" "$WORK/audio.raw" lead=300 entry=900 other=1300)
echo "heard: $heard"
[ "$heard" = "lead entry" ] || fail "clips heard: '$heard', not 'lead entry'"
toggled 1 || fail "toggled again afterwards"
echo "schedule_e2e: passed"
