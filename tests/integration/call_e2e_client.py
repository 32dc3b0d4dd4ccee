#!/usr/bin/python3
# Connects to the call server on 127.0.0.1 (retrying while the program starts, for up to 120 s:
# a loaded machine takes its time), sends one call and checks the reply byte for byte.
# Args: port, seat code, request text.
import socket
import sys
import time

port, seat, request = int(sys.argv[1]), sys.argv[2], sys.argv[3]
message = (seat + "\r\n\r\n" + request).encode("gbk")
expected = b":" + "服务器已经响应".encode("gbk") + b"!"

deadline = time.monotonic() + 120
while True:
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        break
    except OSError:
        if time.monotonic() > deadline:
            print("FAIL: cannot connect to port %d" % port)
            sys.exit(1)
        time.sleep(0.1)

s.sendall(message)
reply = b""
s.settimeout(60)
try:
    while len(reply) < len(expected):
        chunk = s.recv(64)
        if not chunk:
            break
        reply += chunk
    # Nothing follows the reply (no zero byte either). This and the open connection below are
    # short looks for what must not come: a loaded machine can only hide such a fault, not
    # invent one.
    s.settimeout(0.3)
    try:
        reply += s.recv(64)
    except socket.timeout:
        pass
except socket.timeout:
    pass
if reply != expected:
    print("FAIL: reply %r, expected %r" % (reply, expected))
    sys.exit(1)
print("reply ok (%d bytes)" % len(reply))
# The connection stays open: the server must not close it.
s.settimeout(0.3)
try:
    data = s.recv(1)
    if data == b"":
        print("FAIL: the server closed the connection")
        sys.exit(1)
except socket.timeout:
    pass
s.close()
