#!/usr/bin/python3
"""Holds idle and slow HTTP connections open against a server on 127.0.0.1
while a probe client keeps asking, and prints what the probe saw.

    http-load.py PORT PID [--idle 200] [--slow 50] [--slow-bodies 50] [--seconds 60]
                 [--interval 0.2] [--path /html/bench1k.css]

Idle connections connect and send nothing; slow ones send a request head
one byte a second and never finish it; slow bodies send a whole PUT head
announcing 4000 bytes and then its body one byte a second. The probe makes one request every
interval, alternately on a new connection and on one kept-alive
connection, and counts the answers that came within 1 s. The daemon's
thread count and resident memory (from /proc/PID/status) are read at the
start, the middle and the end. Traffic goes to 127.0.0.1 only.
"""

import argparse
import socket
import sys
import threading
import time


def status_of(pid):
    values = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("Threads", "VmRSS"):
                    values[key] = value.strip()
    except OSError:
        pass
    return values


def read_answer(sock, deadline):
    """Reads one answer (status line, headers, Content-Length body or
    chunks); the status code, or None when it did not come whole in time."""
    data = b""
    while b"\r\n\r\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        sock.settimeout(left)
        try:
            piece = sock.recv(65536)
        except OSError:
            return None
        if not piece:
            return None
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    code = int(lines[0].split()[1])
    length = 0
    chunked = False
    for line in lines[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
        if name.strip().lower() == b"transfer-encoding" and b"chunked" in value.lower():
            chunked = True
    def more():
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError()
        sock.settimeout(left)
        piece = sock.recv(65536)
        if not piece:
            raise ConnectionError()
        return piece
    try:
        if chunked:
            while not body.endswith(b"0\r\n\r\n"):
                body += more()
        else:
            while len(body) < length:
                body += more()
    except (OSError, TimeoutError, ConnectionError):
        return None
    return code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("pid", type=int)
    parser.add_argument("--idle", type=int, default=200)
    parser.add_argument("--slow", type=int, default=50)
    parser.add_argument("--slow-bodies", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--interval", type=float, default=0.2)
    parser.add_argument("--path", default="/html/bench1k.css")
    args = parser.parse_args()
    address = ("127.0.0.1", args.port)

    not_opened = 0

    def open_some(count):
        opened = []
        nonlocal not_opened
        for _ in range(count):
            try:
                opened.append(socket.create_connection(address, timeout=5))
            except OSError:
                not_opened += 1
        return opened

    held = open_some(args.idle)
    slow = open_some(args.slow)
    slow_head = b"GET /slow HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
    # Whole heads announcing a body that then comes a byte a second.
    bodies = open_some(args.slow_bodies)
    body_closed = [0]
    for s in list(bodies):
        try:
            s.sendall(b"PUT /services/nothing/here.xml HTTP/1.1\r\nHost: x\r\nContent-Length: 4000\r\n\r\n")
        except OSError:
            bodies.remove(s)
            body_closed[0] += 1
    stop = threading.Event()
    slow_closed = [0]

    def dribble():
        position = 0
        while not stop.is_set() and position < len(slow_head):
            for group, closed in ((slow, slow_closed), (bodies, body_closed)):
                for s in list(group):
                    try:
                        s.send(b"b" if group is bodies else slow_head[position:position + 1])
                    except OSError:
                        group.remove(s)
                        closed[0] += 1
            position += 1
            stop.wait(1.0)

    dribbler = threading.Thread(target=dribble, daemon=True)
    dribbler.start()
    time.sleep(0.5)  # the held connections are all accepted by now

    start_status = status_of(args.pid)
    latencies = []
    failures = 0
    late = 0
    asked = 0
    kept = None
    middle_status = {}
    began = time.monotonic()
    while time.monotonic() - began < args.seconds:
        if not middle_status and time.monotonic() - began >= args.seconds / 2:
            middle_status = status_of(args.pid)
        use_kept = asked % 2 == 1
        path = args.path if asked % 4 < 2 else "/services/nothing/here.xml"
        asked += 1
        t0 = time.monotonic()
        code = None
        try:
            if use_kept:
                if kept is None:
                    kept = socket.create_connection(address, timeout=5)
                sock = kept
            else:
                sock = socket.create_connection(address, timeout=5)
            sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % path).encode())
            code = read_answer(sock, t0 + 10)
            if not use_kept:
                sock.close()
        except OSError:
            code = None
        elapsed = time.monotonic() - t0
        if code is None:
            failures += 1
            if use_kept and kept is not None:
                kept.close()
                kept = None
        else:
            latencies.append(elapsed)
            if elapsed > 1.0:
                late += 1
        rest = args.interval - elapsed
        if rest > 0:
            time.sleep(rest)
    end_status = status_of(args.pid)
    stop.set()

    idle_open = 0
    for s in held:
        s.setblocking(False)
        try:
            if s.recv(1) == b"":
                pass
            else:
                idle_open += 1
        except BlockingIOError:
            idle_open += 1
        except OSError:
            pass
        s.close()
    for s in slow + bodies:
        s.close()
    if kept is not None:
        kept.close()

    latencies.sort()
    def pct(p):
        if not latencies:
            return float("nan")
        return latencies[min(len(latencies) - 1, int(p * len(latencies)))] * 1000
    print("held: %d idle (%d closed by the server by the end: it closes a connection"
          " silent for 60 s), %d slow (%d closed by the server)"
          % (args.idle, len(held) - idle_open, args.slow, slow_closed[0]))
    print("held: %d slow request bodies (%d closed by the server)" % (args.slow_bodies, body_closed[0]))
    if not_opened:
        print("connections that could not be opened within 5 s: %d" % not_opened)
    print("probe: %d asked, %d answered, %d within 1 s, %d failed"
          % (asked, len(latencies), len(latencies) - late, failures))
    print("latency ms: p50 %.1f  p90 %.1f  p99 %.1f  max %.1f"
          % (pct(0.5), pct(0.9), pct(0.99), latencies[-1] * 1000 if latencies else float("nan")))
    for name, values in (("start", start_status), ("middle", middle_status), ("end", end_status)):
        print("daemon at %s: threads %s, RSS %s" % (name, values.get("Threads", "?"), values.get("VmRSS", "?")))
    return 0 if latencies and failures == 0 and late == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
