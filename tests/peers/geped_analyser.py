#!/usr/bin/python3
"""A GEPED power-quality analyser on a serial port (a pty) for the tests.

It answers the maker's ASCII bus ("$", two-digit station, text, two hex
check characters, LF) with an acknowledgement ("$<station>ACK<sum>\\n") for
the commands it knows, and moves files with lrzsz on the same port:

  <password>SZC<name>   acknowledged, then `sz` sends <folder>/<name>
  <password>RZC<name>   acknowledged, then `rz` receives into <folder>/in/
  <password>AST         acknowledged (the set-up is taken into use)

--password sets the read password that "SZC" and "RZC" need, --write-password
the one "AST" needs (both default 8461);
--nak-ast N leaves the first N "AST" requests unanswered. Every request and
every transfer goes to standard output, flushed: "zel <text>",
"sz <pid>", "sz-exit <code>", "rz <pid>", "rz-exit <code>". Prints READY
once the port is open.
"""
import argparse
import os
import subprocess
import sys
import termios
import tty


def frame(text):
    s = sum(text.encode()) & 0xFF
    return (text + "%02X" % s + "\n").encode()


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def run_lrzsz(fd, argv, cwd, name):
    p = subprocess.Popen(argv, stdin=fd, stdout=fd, stderr=subprocess.DEVNULL, cwd=cwd)
    say("%s %d" % (name, p.pid))
    code = p.wait()
    say("%s-exit %d" % (name, code))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tty", required=True)
    ap.add_argument("--folder", required=True)
    ap.add_argument("--station", type=int, default=1)
    ap.add_argument("--password", default="8461")
    ap.add_argument("--write-password", default="8461")
    ap.add_argument("--nak-ast", type=int, default=0)
    a = ap.parse_args()

    fd = os.open(a.tty, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    os.makedirs(os.path.join(a.folder, "in"), exist_ok=True)
    say("READY")

    station = "%02d" % a.station
    nak_ast = a.nak_ast
    buf = b""
    while True:
        chunk = os.read(fd, 1024)
        if not chunk:
            return
        buf += chunk
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            start = line.rfind(b"$")
            if start < 0 or len(line) - start < 5:
                continue
            text = line[start:-2].decode("latin-1")
            if frame(text)[:-1] != line[start:]:
                say("bad-sum " + text)
                continue
            if text[1:3] != station:
                continue
            body = text[3:]
            say("zel " + body)
            if body == a.write_password + "AST":
                command = "AST"
            elif body.startswith(a.password) and body[len(a.password):len(a.password) + 3] in ("SZC", "RZC"):
                command = body[len(a.password):]
            else:
                continue
            if command == "AST" and nak_ast > 0:
                nak_ast -= 1
                continue
            if command.startswith("SZC") or command.startswith("RZC") or command == "AST":
                os.write(fd, frame("$" + station + "ACK"))
            if command.startswith("SZC"):
                path = os.path.join(a.folder, os.path.basename(command[3:]))
                run_lrzsz(fd, ["/usr/bin/sz", "-b", path], a.folder, "sz")
            elif command.startswith("RZC"):
                run_lrzsz(fd, ["/usr/bin/rz", "-b", "-y", "-q"], os.path.join(a.folder, "in"), "rz")


if __name__ == "__main__":
    main()
