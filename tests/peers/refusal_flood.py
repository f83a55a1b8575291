#!/usr/bin/python3
"""Keeps a server's connections busy with failed logins, as an attacker
trying made-up user names does: each of COUNT connections (from the
addresses FIRST_ADDRESS.. of 127.0.0.0/8, PER_ADDRESS of them each) sends a
request with a Digest answer for a new made-up name, reads its refusal and
sends the next at once; a connection the server closes is opened again.
Prints "ready" once every connection has sent a request and a refusal has
come (a connection past what the server keeps open may never have one of
its own), then runs until it is stopped. With LOGIN "none" the requests
carry no login at all, as a client that never signs in does.

usage: refusal_flood.py PORT COUNT PER_ADDRESS FIRST_ADDRESS PATH [LOGIN]
"""
import socket
import sys
import threading

port, count, per_address, first, path = (int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]),
                                         int(sys.argv[4]), sys.argv[5])
without_login = len(sys.argv) > 6 and sys.argv[6] == "none"
sent = set()
refused = set()
lock = threading.Lock()
announced = threading.Event()


def read_answer(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        more = conn.recv(4096)
        if not more:
            return False
        data += more
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        more = conn.recv(4096)
        if not more:
            return False
        body += more
    return True


def flood(index):
    source = "127.0.%d.%d" % ((first + index // per_address) // 250, 1 + (first + index // per_address) % 250)
    tries = 0
    while True:
        try:
            conn = socket.create_connection(("127.0.0.1", port), timeout=30, source_address=(source, 0))
        except OSError:
            continue
        try:
            while True:
                tries += 1
                name = "madeup-%d-%d" % (index, tries)
                login = ("" if without_login else
                         "Authorization: Digest username=\"%s\", realm=\"Telvaro\", nonce=\"0\", "
                         "uri=\"%s\", response=\"0\"\r\n" % (name, path))
                conn.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n%s\r\n" % (path, login)).encode())
                with lock:
                    sent.add(index)
                answered = read_answer(conn)
                with lock:
                    if answered:
                        refused.add(index)
                    if len(sent) == count and refused and not announced.is_set():
                        announced.set()
                        print("ready", flush=True)
                if not answered:
                    break
        except OSError:
            pass
        finally:
            conn.close()


def progress():
    # Until "ready", what the flood has reached, on standard error every
    # 10 s: a test that waits for "ready" in vain says how far it got.
    while not announced.wait(10):
        with lock:
            print("not ready: %d of %d connections have sent a request, %d had a refusal"
                  % (len(sent), count, len(refused)), file=sys.stderr, flush=True)


for i in range(count):
    threading.Thread(target=flood, args=(i,), daemon=True).start()
threading.Thread(target=progress, daemon=True).start()
threading.Event().wait()
