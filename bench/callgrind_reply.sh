#!/usr/bin/env bash
# Instructions that the window thread spends per plain call, counted by callgrind: the hosted
# program (call_bench_host) under valgrind, 200 calls to warm up, then N calls (default 2000)
# from one client, each sent when the last one is answered, counted alone.
# Usage: callgrind_reply.sh CALL_BENCH_HOST [OUT]   (OUT: the callgrind file, thread 1 is OUT-01)
set -eu
HOST=$(readlink -f "$1")
OUT=$(readlink -f "${2:-callgrind.reply}")
N=${N:-2000}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus"
cat >"$WORK/client.py" <<'PY'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
for _ in range(int(sys.argv[2])):
    s.sendall(b"A050\r\n\r\nhello")
    got = b""
    while len(got) < 16:
        got += s.recv(64)
PY
# Without a database a message box would hold the start-up.
sqlite3 "$WORK/vexo.mdb" <"$(dirname "$(readlink -f "$0")")/../database/schema.sql"
mkfifo "$WORK/in"
cd "$WORK"
valgrind --tool=callgrind --callgrind-out-file="$OUT" --instr-atstart=no --separate-threads=yes \
  "$HOST" "$PORT" "$WORK/none.wav" <"$WORK/in" >"$WORK/out" 2>"$WORK/err" &
PID=$!
exec 3>"$WORK/in"
for _ in $(seq 600); do grep -q listening "$WORK/out" && break; sleep 0.5; done
python3 "$WORK/client.py" "$PORT" 200
callgrind_control -i on "$PID" >/dev/null 2>&1
python3 "$WORK/client.py" "$PORT" "$N"
callgrind_control -i off "$PID" >/dev/null 2>&1
exec 3>&-
wait "$PID"
total=$(callgrind_annotate "$OUT-01" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
echo "window thread: $((total / N)) instructions per call ($OUT-01)"
