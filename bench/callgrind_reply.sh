#!/usr/bin/env bash
# Instructions that the window thread spends per plain call, counted by callgrind: the hosted
# program (call_bench_host) under valgrind, WARM calls to warm up (default 200), then N calls
# (default 2000) from CLIENTS clients (default 1), each client sending its next call when its
# last one is answered, counted alone. With many clients the calls come in bursts, several to a
# pass of window events, as in the benchmark's 200-client loads.
# Usage: [N=..] [WARM=..] [CLIENTS=..] callgrind_reply.sh CALL_BENCH_HOST [OUT]
#        (OUT: the callgrind file, thread 1 is OUT-01)
set -eu
HOST=$(readlink -f "$1")
OUT=$(readlink -f "${2:-callgrind.reply}")
N=${N:-2000}
WARM=${WARM:-200}
CLIENTS=${CLIENTS:-1}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus"
cat >"$WORK/client.py" <<'PY'
# client.py PORT CALLS CLIENTS: CALLS calls in all, shared among CLIENTS connections.
import selectors, socket, sys
port, calls, clients = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
sel = selectors.DefaultSelector()
left, got = {}, {}
for i in range(clients):
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    left[s] = calls // clients + (1 if i < calls % clients else 0)
    got[s] = 0
    sel.register(s, selectors.EVENT_READ)
for s in list(left):
    if left[s]:
        s.sendall(b"A050\r\n\r\nhello")
waiting = sum(1 for s in left if left[s])
while waiting:
    for key, _ in sel.select():
        s = key.fileobj
        got[s] += len(s.recv(4096))
        while got[s] >= 16:
            got[s] -= 16
            left[s] -= 1
            if left[s]:
                s.sendall(b"A050\r\n\r\nhello")
            else:
                waiting -= 1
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
python3 "$WORK/client.py" "$PORT" "$WARM" 1
callgrind_control -i on "$PID" >/dev/null 2>&1
python3 "$WORK/client.py" "$PORT" "$N" "$CLIENTS"
callgrind_control -i off "$PID" >/dev/null 2>&1
exec 3>&-
wait "$PID"
total=$(callgrind_annotate "$OUT-01" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
echo "window thread: $((total / N)) instructions per call ($OUT-01)"
