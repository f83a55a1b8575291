#!/usr/bin/env python3
"""Runs sz or rz for a peer of the tests with pipes as its standard input
and output, and passes their bytes to and from the peer's line.

On a terminal, sz and rz flush it as they end: on a pseudo-terminal that
drops what they wrote last and the far end has not read yet, sz's closing
"OO" among it, and the receiver then waits out its answer time for it. A
serial port sends every byte, so here the bytes are passed on whole.

  lrzsz_relay.py [--hold-first-output] PROGRAM [ARG...]

relays between its own standard input and output (the line, a terminal)
and PROGRAM, and ends with PROGRAM's exit code. The working folder and the
error output are PROGRAM's too. SIGTERM ends PROGRAM with the relay.

--hold-first-output keeps what PROGRAM writes from the line until the line
has sent something, passes that to PROGRAM first, then what was kept: sz's
invitation then crosses the receiver's ZRINIT on the line, as it does when
both start at the same moment.
"""

import os
import select
import signal
import subprocess
import sys


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def relay(p, fd_in, fd_out, hold_first_output=False):
    """Passes bytes between the line (fd_in, fd_out) and the program p,
    started with stdin and stdout pipes, until p ends its output. With
    hold_first_output, what p writes before the line sends anything is
    passed on only after the line's first bytes were passed to p."""
    to_program, from_program = p.stdin.fileno(), p.stdout.fileno()
    last = b""
    held = b"" if hold_first_output else None
    while True:
        ready, _, _ = select.select([from_program, fd_in], [], [])
        if from_program in ready:
            data = os.read(from_program, 65536)
            if not data:
                if held:
                    write_all(fd_out, held)
                break
            if held is not None:
                held += data
                continue
            write_all(fd_out, data)
            last = (last + data)[-2:]
            # sz's "OO" is its last word: what the line sends after it is
            # the next command for the peer, so it stays on the line until
            # sz has ended (a subpacket's CRC that happens to end in "OO"
            # only pauses the relay).
            if last == b"OO":
                try:
                    p.wait(timeout=2)
                    break
                except subprocess.TimeoutExpired:
                    pass
            continue
        data = os.read(fd_in, 65536)
        if not data:
            break
        try:
            write_all(to_program, data)
        except BrokenPipeError:
            break
        if held is not None:
            write_all(fd_out, held)
            last = (last + held)[-2:]
            held = None
    p.stdin.close()
    p.stdout.close()


def main():
    argv = sys.argv[1:]
    hold_first_output = argv[:1] == ["--hold-first-output"]
    if hold_first_output:
        argv = argv[1:]
    p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)

    def stop(signum, frame):
        p.kill()
        p.wait()
        sys.exit(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    relay(p, 0, 1, hold_first_output)
    sys.exit(p.wait())


if __name__ == "__main__":
    main()
