#!/usr/bin/env python3
"""A flood of small calls against the hosted program (call_bench_host): CALLS calls in all
(default 160,000) from CLIENTS clients on loopback, each client sending its next call when the
last one is answered. Prints the calls per second and the program's resident memory at every
SAMPLE calls (default 10,000); past the 50,000 rows and log lines that are kept, the memory
should stay flat. Run from the build folder's bench/:

    python3 ../../bench/flood.py ./call_bench_host [--calls N] [--clients N] [--sample N]
"""
import argparse
import os
import selectors
import socket
import subprocess
import sys
import tempfile
import time

SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "database", "schema.sql")
CALL = b"A050\r\n\r\nhello"
REPLY_BYTES = 16


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("--calls", type=int, default=160000)
    parser.add_argument("--clients", type=int, default=1)
    parser.add_argument("--sample", type=int, default=10000)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vexo_flood.")
    with open(SCHEMA) as schema:
        subprocess.run(["sqlite3", os.path.join(work, "vexo.mdb")], stdin=schema, check=True)
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy",
               DBUS_SESSION_BUS_ADDRESS=f"unix:path={work}/no-bus")
    host = subprocess.Popen([os.path.abspath(args.host), str(port), os.path.join(work, "none.wav")],
                            cwd=work, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    if not host.stdout.readline().startswith(b"listening"):
        sys.exit("the host did not start")

    sel = selectors.DefaultSelector()
    got = {}
    for _ in range(args.clients):
        c = socket.create_connection(("127.0.0.1", port))
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        got[c] = 0
        sel.register(c, selectors.EVENT_READ)
    sent = answered = 0
    for c in got:
        if sent < args.calls:
            c.sendall(CALL)
            sent += 1
    start = last = time.monotonic()
    last_answered = 0
    print(f"{'calls':>7} {'calls/s':>8} {'RSS kB':>8}")
    while answered < sent:
        events = sel.select(timeout=10)
        if not events:
            sys.exit(f"no reply for 10 s after {answered} calls")
        for key, _ in events:
            c = key.fileobj
            got[c] += len(c.recv(4096))
            while got[c] >= REPLY_BYTES:
                got[c] -= REPLY_BYTES
                answered += 1
                if sent < args.calls:
                    c.sendall(CALL)
                    sent += 1
                if answered % args.sample == 0:
                    now = time.monotonic()
                    rate = (answered - last_answered) / (now - last)
                    print(f"{answered:>7} {rate:>8.0f} {resident_kb(host.pid):>8}", flush=True)
                    last, last_answered = now, answered
    print(f"all {answered} answered in {time.monotonic() - start:.1f} s, "
          f"{answered / (time.monotonic() - start):.0f} calls/s")
    host.stdin.write(b"stats\n")
    host.stdin.flush()
    print("host says:", host.stdout.readline().decode().strip())
    host.stdin.close()
    host.wait(timeout=30)
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
