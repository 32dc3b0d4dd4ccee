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
source "$HERE/lib_run.sh"
need_commands Xvfb dbus-daemon sox
need_python_modules $PY dbus:python3-dbus gi:python3-gi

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
PORT=$(free_port)
printf '[服务器]\r\n端口=%s\r\n前置播音=%s\r\n首句播放=%s\r\n尾句播放服务员=%s\r\n呼叫相隔时间=0\r\n' \
  "$PORT" "$RUN/clips/lead.wav" "$RUN/clips/first.wav" "$RUN/clips/waiter.wav" |
  iconv -f UTF-8 -t GBK >"$RUN/catsrvps.dll" || fail "cannot write the settings file"

start_display_bus_and_player

# The program, its sound going to a file.
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/audio.raw" start_vexo "$RUN"

capped $PY "$HERE/call_e2e_client.py" "$PORT" A050 "服务员" || fail "no proper reply"
# The call's speech takes about 6 s.
wait_for 120 toggled 2 || fail "music player toggled $(toggles) times, not 2, within 120 s"
# The closing clip has ended with the second toggle: once 1 s of sound more has reached the
# file, all of it is there.
heard_from=$(audio_bytes "$WORK/audio.raw")
wait_for 60 audio_grown "$WORK/audio.raw" $((heard_from + 176400)) ||
  fail "the sound output did not go on after the call"
kill -0 "$VEXO_PID" 2>/dev/null || fail "the program has ended"
stop_vexo

heard=$($PY "$HERE/call_e2e_tones.py" "$WORK/audio.raw" \
  lead=300 first=400 A=500 0=650 5=800 waiter=1100)
echo "heard: $heard"
[ "$heard" = "lead first A 0 5 0 waiter" ] || fail "clips heard in the wrong order"
toggled 2 || fail "toggled again afterwards"
echo "call_e2e: passed"
