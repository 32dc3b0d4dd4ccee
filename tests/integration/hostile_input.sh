#!/usr/bin/env bash
# The built program against hostile input, under a private Xvfb, one case per CTest case:
# - fifo, line_feeds: a named pipe, or 5 MB of line feeds, in place of catsrvps.dll: start-up
#   goes on past the settings load (they read as absent) and the splash goes;
# - near_limit: a settings file of just under 1 MiB, nearly all line feeds, with the port at its
#   end: the server listens on that port and answers a seat;
# - idle_clients: 1,100 connections that send nothing: a seat that connects next is still
#   answered;
# - file_limit: the same under a hard limit of 1,024 open files (prlimit), as many desks set it:
#   the server closes the idlest connections to make room, and keeps descriptors free for the
#   program's own files;
# - big_message: 3 MB sent in one go without a line break: answered in deliveries of at most
#   64 KiB, and the program goes on answering.
# Args: path of vexo, source dir, build dir, case.
# CTest cases: fifo line_feeds near_limit idle_clients file_limit big_message:600
set -u
VEXO=$1
SRC=$2
CASE=${4:-}
HERE=$(cd "$(dirname "$0")" && pwd)
if [ -z "$CASE" ]; then  # by hand: every case in turn
  for c in $(sed -n 's/^# CTest cases: //p' "$0" | sed 's/:[0-9]*//g'); do
    bash "$0" "$1" "$2" "$3" "$c" || exit $?
  done
  exit 0
fi
source "$HERE/lib_run.sh"
PY=/usr/bin/python3
need_commands Xvfb openbox wmctrl xdotool xwininfo sqlite3 prlimit

# Starts the program in a fresh folder whose catsrvps.dll is made by the command $1, through
# the launcher that the further arguments name, if any.
run_with_settings() {
  RUN=$WORK/run
  mkdir -p "$RUN"
  cp "$VEXO" "$RUN/vexo"
  # Its database, so that start-up shows no "数据错误!!!" box, which would keep the splash up.
  sqlite3 "$RUN/vexo.mdb" <"$SRC/database/schema.sql" || fail "cannot make vexo.mdb"
  (cd "$RUN" && $1 catsrvps.dll) || fail "cannot make the settings file"
  start_vexo "$RUN" "${@:2}"
}

fifo() { mkfifo "$1"; }
line_feeds() { head -c 5000000 /dev/zero | tr '\0' '\n' >"$1"; }
near_limit() {
  { printf '[\xb7\xfe\xce\xf1\xc6\xf7]\n'  # [服务器] in GBK
    head -c $((1048576 - 64)) /dev/zero | tr '\0' '\n'
    printf '\xb6\xcb\xbf\xda=%s\n' "$PORT"  # 端口=PORT
  } >"$1"
  [ "$(stat -c %s "$1")" -le 1048576 ] || return 1
}
plain() { printf '[\xb7\xfe\xce\xf1\xc6\xf7]\r\n\xb6\xcb\xbf\xda=%s\r\n' "$PORT" >"$1"; }

# The clients' part, in Python: python3 - PORT STEP... runs the steps in order against the
# server on PORT. connect waits up to 120 s for the server to listen (start-up on a loaded
# machine), each reply up to 60 s.
clients() {
  capped $PY - "$PORT" "$@" <<'PYEOF'
import os, socket, sys, time
port = int(sys.argv[1])
reply = b":" + "服务器已经响应".encode("gbk") + b"!"

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)

def connect(seconds=120):
    deadline = time.monotonic() + seconds
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=30)
        except OSError:
            if time.monotonic() > deadline:
                fail("the server did not listen on port %d within %d s" % (port, seconds))
            time.sleep(0.1)

def replies(s, count, seconds=60):
    got = b""
    s.settimeout(seconds)
    try:
        while len(got) < count * len(reply):
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    except socket.timeout:
        pass
    return got

def seat(what):
    s = connect()
    s.sendall(("A050\r\n\r\n" + "你好").encode("gbk"))
    got = replies(s, 1)
    if got != reply:
        fail("a seat %s got %r" % (what, got))
    print("seat answered %s" % what)
    return s

idle = []

def hold_idle():
    idle.extend(connect() for _ in range(1100))
    seat("after 1,100 idle connections")

def room_for_own_files():
    pid = os.environ["VEXO_PID"]
    limits = open("/proc/%s/limits" % pid).read().splitlines()
    print([l for l in limits if l.startswith("Max open files")][0])
    held = len(os.listdir("/proc/%s/fd" % pid))
    print("descriptors the program holds: %d of 1024" % held)
    if held > 1024 - 128:
        fail("no room left below the limit for the program's own files")

def release_idle():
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
    seat("after the idle connections left")

def big_message():
    big = connect()
    big.sendall(b"x" * 3000000)
    # Each delivery lists a row with a 64 KiB text, which the shown window lays out: in the
    # sanitizer build on a loaded machine that takes seconds per delivery. The replies are
    # read until 46 have come (3 MB in deliveries of at most 64 KiB make at least 46), then
    # until none more comes for 30 s.
    got = b""
    deadline = time.monotonic() + 420
    while time.monotonic() < deadline:
        big.settimeout(60 if len(got) < 46 * len(reply) else 30)
        try:
            chunk = big.recv(65536)
        except socket.timeout:
            break
        if not chunk:
            break
        got += chunk
    n = len(got) // len(reply)
    if got != reply * n or n < 46:
        fail("3 MB were answered %d times (%d bytes)" % (n, len(got)))
    print("3 MB answered in at least %d deliveries" % n)
    seat("after the 3 MB")

def listening():
    seat("on the port named at the end of 1 MiB of settings")

for step in sys.argv[2:]:
    globals()[step]()
PYEOF
}

start_x11
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset DBUS_SESSION_BUS_ADDRESS
PORT=$(free_port)
case "$CASE" in
  fifo | line_feeds)
    run_with_settings "$CASE"
    # The splash goes when the main window has been created, after the settings load.
    splash=$(wait_window "远程呼叫系统服务器" 60) || fail "no splash within 60 s"
    wait_for 120 not_viewable "$splash" || fail "start-up hangs, the splash stays after 120 s"
    ;;
  near_limit)
    run_with_settings near_limit
    clients listening || fail "the server did not answer"
    ;;
  idle_clients)
    # The program keeps the machine's limit of open files; the clients may open more.
    run_with_settings plain
    ulimit -n 4096 2>/dev/null
    clients hold_idle release_idle || fail "the server did not hold out"
    ;;
  file_limit)
    run_with_settings plain prlimit --nofile=1024:1024
    ulimit -n 4096 2>/dev/null
    VEXO_PID=$VEXO_PID clients hold_idle room_for_own_files release_idle ||
      fail "a seat was locked out under the limit of open files"
    ;;
  big_message)
    run_with_settings plain
    clients big_message || fail "the server did not hold out"
    ;;
  *) fail "no case '$CASE'" ;;
esac
kill -0 "$VEXO_PID" 2>/dev/null || fail "the program has ended"
echo "hostile_input $CASE: passed in $SECONDS s"
