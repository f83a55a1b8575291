#!/usr/bin/python3
"""Stand-in for the host's display process in the tests.

Prints "READY <pid>", then one line for each signal it gets: "USR1" for
SIGUSR1 (the display file changed) and "USR2" for SIGUSR2, which the tests
send themselves as a marker: standard signals pending together are delivered
lowest number first, so a SIGUSR1 sent before the marker is always reported
before it.
"""
import os
import signal
import sys


def report(number, frame):
    print("USR1" if number == signal.SIGUSR1 else "USR2", flush=True)


signal.signal(signal.SIGUSR1, report)
signal.signal(signal.SIGUSR2, report)
print("READY %d" % os.getpid(), flush=True)
try:
    while True:
        signal.pause()
except KeyboardInterrupt:
    sys.exit(0)
