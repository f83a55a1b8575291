#!/usr/bin/python3
"""Stand-in for the host's display process in the tests.

Prints "READY <pid>", then one line for each signal it gets: "USR1" for
SIGUSR1 (the display file changed) and "USR2" for SIGUSR2, which the tests
send themselves as a marker. Both signals stay blocked and are taken one at
a time with sigwaitinfo: standard signals pending together are taken lowest
number first, so a SIGUSR1 sent before the marker is always reported before
it, and no report can interrupt another one half written.
"""
import os
import signal
import sys

wanted = {signal.SIGUSR1, signal.SIGUSR2}
signal.pthread_sigmask(signal.SIG_BLOCK, wanted)
print("READY %d" % os.getpid(), flush=True)
try:
    while True:
        info = signal.sigwaitinfo(wanted)
        sys.stdout.write("USR1\n" if info.si_signo == signal.SIGUSR1 else "USR2\n")
        sys.stdout.flush()
except KeyboardInterrupt:
    sys.exit(0)
