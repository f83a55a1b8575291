#!/usr/bin/python3
"""Keeps a server's connections taken by clients that say nothing, as an
attacker without a login does: connections are opened at a steady rate, OPEN
every HOLD_MS, each sends nothing and is closed HOLD_MS after its connect
(or when the server closes it), so that OPEN are open at once while the
server keeps them all.

Their source addresses, of 127.0.0.0/8: with ADDRESSES 0 a fresh address for
every connection (127.32.0.1 on, never one used before); else a pool of
ADDRESSES addresses (127.16.0.1 on), each holding at most PER_ADDRESS of
them at once, taken in turn.

With PATH, each connection first asks for PATH without a login, takes its
answer (a Digest challenge) and then says nothing more: a half-open login.

Prints "ready" once OPEN connections have been made, then on standard
error every 5 s the connections made so far; runs until it is stopped.

usage: silent_flood.py PORT OPEN HOLD_MS ADDRESSES PER_ADDRESS [PATH]
"""
import errno
import resource
import selectors
import socket
import sys
import time

port, wanted, hold_ms, addresses, per_address = (int(a) for a in sys.argv[1:6])

# A flood holds more sockets than a fresh Debian's soft limit of 1,024
# descriptors: the soft limit is raised to the hard one (524,288 there) for
# the open connections and a margin.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
needed = wanted + 64
if soft != resource.RLIM_INFINITY and soft < needed:
    raised = needed if hard == resource.RLIM_INFINITY else min(needed, hard)
    resource.setrlimit(resource.RLIMIT_NOFILE, (raised, hard))
    if raised < needed:
        sys.stderr.write("silent_flood.py: the hard limit of %d descriptors is below the %d this flood holds\n"
                         % (hard, needed))
hold = hold_ms / 1000.0
request = (("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % sys.argv[6]).encode()
           if len(sys.argv) > 6 else None)


def address_of(n, first):
    return "127.%d.%d.%d" % (first + n // (250 * 250), n // 250 % 250, 1 + n % 250)


fresh = [0]
held = [0] * max(addresses, 1)
turn = [0]


def next_address():
    if addresses == 0:
        fresh[0] += 1
        return None, address_of(fresh[0], 32)
    for _ in range(addresses):
        index = turn[0]
        turn[0] = (turn[0] + 1) % addresses
        if held[index] < per_address:
            return index, address_of(index, 16)
    return None, None


selector = selectors.DefaultSelector()
opened = {}  # socket -> (when it was opened, its pool index)
made = [0]


def open_one():
    index, source = next_address()
    if source is None:
        return False
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        s.bind((source, 0))
        s.setblocking(False)
        code = s.connect_ex(("127.0.0.1", port))
        if code not in (0, errno.EINPROGRESS):
            s.close()
            return False
    except OSError:
        s.close()
        return False
    if index is not None:
        held[index] += 1
    opened[s] = (time.monotonic(), index)
    # With a request, the connection is watched until it can send it.
    selector.register(s, selectors.EVENT_WRITE if request else selectors.EVENT_READ)
    made[0] += 1
    return True


def close_one(s):
    _, index = opened.pop(s)
    if index is not None:
        held[index] -= 1
    selector.unregister(s)
    s.close()


announced = False
last_note = time.monotonic()
interval = hold / wanted
next_open = time.monotonic()
while True:
    # The steady rate, caught up after a slow pass but never in a burst
    # beyond OPEN open at once.
    while time.monotonic() >= next_open:
        next_open += interval
        if len(opened) < wanted:
            open_one()
    if not announced and made[0] >= wanted:
        announced = True
        print("ready", flush=True)
    for key, events in selector.select(timeout=min(0.02, max(0.0, next_open - time.monotonic()))):
        if events & selectors.EVENT_WRITE:
            try:
                key.fileobj.send(request)
                selector.modify(key.fileobj, selectors.EVENT_READ)
                continue
            except OSError:
                close_one(key.fileobj)
                continue
        # The server ended it (or refused it): its place is taken again.
        try:
            if key.fileobj.recv(4096):
                continue
        except OSError:
            pass
        close_one(key.fileobj)
    now = time.monotonic()
    # Opened in order: the first one not due ends the look.
    due = []
    for s, (when, _) in opened.items():
        if now - when < hold:
            break
        due.append(s)
    for s in due:
        close_one(s)
    if now - last_note >= 5:
        last_note = now
        print("%d connections made, %d open" % (made[0], len(opened)), file=sys.stderr, flush=True)
