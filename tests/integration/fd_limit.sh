#!/usr/bin/env bash
# The built program under a hard limit of 1,024 open files (prlimit), as many desks set it: one
# customer's PC holds 1,100 idle connections, more than fit, and a seat that connects next still
# gets its reply (the server closes the idlest connections to make room), and the program keeps
# descriptors free for its own files.
# Args: path of vexo, source dir, build dir.
set -u
VEXO=$1
SRC=$2
HERE=$(cd "$(dirname "$0")" && pwd)
PY=/usr/bin/python3
command -v prlimit >/dev/null || { echo "skipped: prlimit missing"; exit 77; }

source "$HERE/lib_run.sh"

RUN=$WORK/run
mkdir -p "$RUN"
cp "$VEXO" "$RUN/vexo"
# Its database, so that start-up shows no "数据错误!!!" box.
$PY -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).executescript(open(sys.argv[2]).read())' \
  "$RUN/vexo.mdb" "$SRC/database/schema.sql" || fail "cannot make vexo.mdb"
PORT=$($PY -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])")
printf '[服务器]\r\n端口=%s\r\n' "$PORT" | iconv -f UTF-8 -t GBK >"$RUN/catsrvps.dll" ||
  fail "cannot write the settings file"

# No display, no sound device, no session bus: the call server alone matters here.
cd "$RUN"
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  prlimit --nofile=1024:1024 ./vexo >"$RUN/vexo.log" 2>&1 &
VEXO_PID=$!
PIDS+=($VEXO_PID)

# The clients of this script need more descriptors than the program may have.
ulimit -n 4096 2>/dev/null
$PY - "$PORT" "$VEXO_PID" <<'PYEOF' || fail "a seat was locked out"
import os, socket, sys, time
port, pid = int(sys.argv[1]), sys.argv[2]
reply = b":" + "服务器已经响应".encode("gbk") + b"!"
DEADLINE = 60  # seconds for each step: far more than it takes on a loaded machine

def connect():
    deadline = time.monotonic() + DEADLINE
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)

def answered(s):
    got = b""
    s.settimeout(DEADLINE)
    try:
        while len(got) < len(reply):
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    except socket.timeout:
        pass
    return got

limit = open("/proc/%s/limits" % pid).read()
print([l for l in limit.splitlines() if l.startswith("Max open files")][0])
first = connect()
first.sendall(b"A01\r\n\r\nhello")
if answered(first) != reply:
    print("FAIL: no reply before the idle connections")
    sys.exit(1)
idle = [connect() for _ in range(1100)]
seat = connect()
seat.sendall(("A050\r\n\r\n" + "你好").encode("gbk"))
got = answered(seat)
if got != reply:
    print("FAIL: a seat after 1,100 idle connections got %r" % got)
    sys.exit(1)
print("seat answered after 1,100 idle connections")
# The program keeps room below its limit for files of its own (clips, database, fonts).
held = len(os.listdir("/proc/%s/fd" % pid))
print("descriptors the program holds: %d of 1024" % held)
if held > 1024 - 128:
    print("FAIL: no room left for the program's own files")
    sys.exit(1)
again = connect()
again.sendall(b"B12\r\n\r\nhello")
if answered(again) != reply:
    print("FAIL: no reply to the next seat")
    sys.exit(1)
PYEOF
kill -0 "$VEXO_PID" 2>/dev/null || fail "the program has ended"
echo "fd_limit: passed"
