#!/usr/bin/env bash
# The built program against hostile input, under a private Xvfb, each case bounded in time:
# - a named pipe, or 5 MB of line feeds, in place of catsrvps.dll: start-up goes on past the
#   settings load (they read as absent) and the splash goes;
# - a settings file of just under 1 MiB, nearly all line feeds, with the port at its end: the
#   server listens within seconds;
# - 1,100 connections that send nothing: a seat that connects next is still answered;
# - 3 MB sent in one go without a line break: answered in deliveries of at most 64 KiB, and
#   the program goes on answering.
# Args: path of vexo, source dir, build dir.
set -u
VEXO=$1
SRC=$2
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib_x11.sh"
PY=/usr/bin/python3
for tool in Xvfb openbox wmctrl xdotool xwininfo sqlite3; do
  command -v $tool >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

WORK=$(mktemp -d)
VEXO_PID=
stop_vexo() {
  if [ -n "$VEXO_PID" ]; then
    kill "$VEXO_PID" 2>/dev/null
    wait "$VEXO_PID" 2>/dev/null
  fi
  VEXO_PID=
}
cleanup() {
  stop_vexo
  stop_x11
  rm -rf "$WORK"
}
trap cleanup EXIT
start_x11
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset DBUS_SESSION_BUS_ADDRESS

# Starts the program in a fresh folder whose catsrvps.dll the caller has made with $1.
run_with_settings() {
  local run=$WORK/run-$2
  mkdir -p "$run"
  cp "$VEXO" "$run/vexo"
  # Its database, so that start-up shows no "数据错误!!!" box, which would keep the splash up.
  sqlite3 "$run/vexo.mdb" <"$SRC/database/schema.sql" || fail "cannot make vexo.mdb"
  (cd "$run" && $1 catsrvps.dll) || fail "cannot make the settings file ($2)"
  (cd "$run" && exec ./vexo >"$run/vexo.log" 2>&1) &
  VEXO_PID=$!
}

fifo() { mkfifo "$1"; }
line_feeds() { head -c 5000000 /dev/zero | tr '\0' '\n' >"$1"; }
for case in fifo line_feeds; do
  started=$SECONDS
  run_with_settings $case $case
  # The splash goes when the main window has been created, after the settings load.
  splash=$(wait_window "远程呼叫系统服务器" 20) || fail "$case: no splash"
  end=$((SECONDS + 20))
  while xwininfo -id "$splash" 2>/dev/null | grep -q IsViewable; do
    [ $SECONDS -le $end ] || fail "$case: start-up hangs, the splash stays"
    sleep 0.1
  done
  kill -0 "$VEXO_PID" 2>/dev/null || fail "$case: the program has ended"
  echo "$case: start-up done in $((SECONDS - started)) s"
  stop_vexo
done

PORT=$($PY -c "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])")
near_limit() {
  { printf '[\xb7\xfe\xce\xf1\xc6\xf7]\n'  # [服务器] in GBK
    head -c $((1048576 - 64)) /dev/zero | tr '\0' '\n'
    printf '\xb6\xcb\xbf\xda=%s\n' "$PORT"  # 端口=PORT
  } >"$1"
  [ "$(stat -c %s "$1")" -le 1048576 ] || return 1
}
started=$SECONDS
run_with_settings near_limit near_limit
ulimit -n 4096 2>/dev/null
$PY - "$PORT" <<'PYEOF' || fail "the server did not hold out"
import socket, sys, time
port = int(sys.argv[1])
reply = b":" + "服务器已经响应".encode("gbk") + b"!"

def connect():
    deadline = time.monotonic() + 20
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)

def replies(s, count, seconds=20):
    got = b""
    s.settimeout(seconds)
    while len(got) < count * len(reply):
        chunk = s.recv(65536)
        if not chunk:
            break
        got += chunk
    return got

first = connect()
print("listening after the settings file of 1 MiB")
idle = [connect() for _ in range(1100)]
seat = connect()
seat.sendall(("A050\r\n\r\n" + "你好").encode("gbk"))
got = replies(seat, 1)
if got != reply:
    print("FAIL: a seat after 1,100 idle connections got %r" % got)
    sys.exit(1)
print("seat answered after 1,100 idle connections")
closed = 0
for s in idle:
    s.setblocking(False)
    try:
        if s.recv(1) == b"":
            closed += 1
    except BlockingIOError:
        pass
    except OSError:
        closed += 1
print("idle connections closed by the server: %d" % closed)
for s in idle:
    s.close()

big = connect()
big.sendall(b"x" * 3000000)
# The deliveries' replies, until they stop coming. Each delivery lists a row with a 64 KiB text
# and a shown window lays such rows out when it paints: in the sanitizer build on a loaded
# machine that takes seconds per delivery.
got = b""
big.settimeout(15)
deadline = time.monotonic() + 300
while time.monotonic() < deadline:
    try:
        chunk = big.recv(65536)
    except socket.timeout:
        break
    if not chunk:
        break
    got += chunk
n = len(got) // len(reply)
if got != reply * n or n < 46:
    print("FAIL: 3 MB were answered %d times (%d bytes)" % (n, len(got)))
    sys.exit(1)
print("3 MB answered in at least %d deliveries" % n)
again = connect()
again.sendall(b"B12\r\n\r\nhello")
if replies(again, 1) != reply:
    print("FAIL: no reply after the 3 MB")
    sys.exit(1)
PYEOF
kill -0 "$VEXO_PID" 2>/dev/null || fail "the program has ended"
echo "near_limit and clients: done in $((SECONDS - started)) s"
stop_vexo
echo "hostile_input: passed"
