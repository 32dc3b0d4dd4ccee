#!/usr/bin/env bash
# The built program answers and speaks a client call end to end: run in a folder laid out here,
# under a private Xvfb, with a private D-Bus session bus holding a small MPRIS player that
# counts PlayPause, and SDL's disk audio driver writing what is heard to a file. A call
# "A050", "", "服务员" gets its reply, the music player is toggled twice, and the audio holds the
# lead-in, first sentence, A, 0, 5, 0 and the waiter's closing clip, in this order.
# Args: path of vexo, source dir, build dir.
set -u
VEXO=$1
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
for tool in Xvfb dbus-daemon sox; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
$PY -c "import dbus, gi" 2>/dev/null || { echo "skipped: python3-dbus or python3-gi missing"; exit 77; }

source "$HERE/lib_run.sh"

# The run folder: program, settings file (GBK), clips as sine tones of their own frequencies.
RUN=$WORK/run
mkdir -p "$RUN/sound/真人语音" "$RUN/clips"
cp "$VEXO" "$RUN/vexo"
tone() { sox -n -r 44100 -c 2 -b 16 "$1" synth "$2" sine "$3" vol 0.5; }
tone "$RUN/clips/lead.wav" 1.0 300
tone "$RUN/clips/first.wav" 1.0 400
tone "$RUN/clips/waiter.wav" 1.0 1100
tone "$RUN/sound/真人语音/A.wav" 0.45 500
tone "$RUN/sound/真人语音/0.wav" 0.45 650
tone "$RUN/sound/真人语音/5.wav" 0.45 800
PORT=$($PY -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])")
printf '[服务器]\r\n端口=%s\r\n前置播音=%s\r\n首句播放=%s\r\n尾句播放服务员=%s\r\n呼叫相隔时间=0\r\n' \
  "$PORT" "$RUN/clips/lead.wav" "$RUN/clips/first.wav" "$RUN/clips/waiter.wav" |
  iconv -f UTF-8 -t GBK >"$RUN/catsrvps.dll" || fail "cannot write the settings file"

start_display_bus_and_player

# The program, its sound going to a file.
cd "$RUN"
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" \
  ./vexo >"$RUN/vexo.log" 2>&1 &
VEXO_PID=$!
PIDS+=($VEXO_PID)

$PY "$HERE/call_e2e_client.py" "$PORT" A050 "服务员" || fail "no proper reply"
toggled_twice() { [ "$(cat "$WORK/toggles")" = 2 ]; }
wait_for 30 toggled_twice || fail "music player toggled $(cat "$WORK/toggles") times, not 2"
# The closing clip has ended with the second toggle; let the silence after it reach the file.
sleep 1
kill -0 "$VEXO_PID" 2>/dev/null || fail "the program has ended"
kill "$VEXO_PID"
wait "$VEXO_PID" 2>/dev/null

heard=$($PY "$HERE/call_e2e_tones.py" "$WORK/audio.raw" \
  lead=300 first=400 A=500 0=650 5=800 waiter=1100)
echo "heard: $heard"
[ "$heard" = "lead first A 0 5 0 waiter" ] || fail "clips heard in the wrong order"
sleep 0.3
[ "$(cat "$WORK/toggles")" = 2 ] || fail "toggled again afterwards"
echo "call_e2e: passed"
