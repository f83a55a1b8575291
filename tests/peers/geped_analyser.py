#!/usr/bin/python3
"""A GEPED power-quality analyser on a serial port (a pty) or a TCP socket
for the tests.

It answers the maker's ASCII bus ("$", two-digit station, text, two hex
check characters, LF) with an acknowledgement ("$<station>ACK<sum>\\n") for
the commands that write, and moves files with lrzsz on the same port:

  <password>SZC<name>   acknowledged, then `sz` sends <folder>/<name>
  <password>RZC<name>   acknowledged, then `rz` receives into <folder>/in/
  <password>AST         acknowledged (the set-up is taken into use)

With --state it is a whole analyser; the state file (JSON) is read again
before every answer, so a test changes the analyser between two polls:

  8461PAS               "passwords": [read, write] as eight hex pairs
  <read>TAR             "tar": the hex bytes of the answer ("00100001")
  <read>RCL             the clock as "dd/mm/yy hh:mm:ss"
  <read>RCD, RCA        "records": {"D": text, "A": text}
  <write>WCD..., WCA... stores the record, acknowledged
  <write>WUT1, WUT0     acknowledged
  <write>WCL<date>      sets the clock, acknowledged
  <read>RRS, <write>WRS "speed" (four characters), acknowledged
  <read>VPS             the instantaneous values: "vps" fields (see
                        VPS_FIELDS), "counters" (nine), "inputs" [n, mask],
                        "vps_length" the whole answer (default 478)
  <read>DIFSTD-PROG.<K> "dif": {K: [first, last]} as "dd/mm/yy hh:mm:ss"
  <read>SZPSTD-PROG.<K><from><to>  acknowledged, then `sz` sends
                        <folder>/<"files"[K]>; without one, an empty file
  MARK                  acknowledged: tells the test that every earlier
                        request has been written out

The clock is "clock" (Unix seconds, fixed: an injected clock) or the host's
time plus "clock_offset"; WCL moves "clock_offset". "silent": [commands]
leaves those unanswered; "bad_check": [commands] answers them with a wrong
check; "spoil": {command: n} does so for its next n answers only.
"vps_text": {offset: text} writes the text over the "VPS" answer.

--password sets the read password that "SZC" and "RZC" need, --write-password
the one "AST" needs (both default 8461, or the state's passwords);
--nak-ast N leaves the first N "AST" requests unanswered. Every request and
every transfer goes to standard output, flushed: "zel <text>", "sz <pid>", "sz-exit <code>", "rz <pid>",
"rz-exit <code>". Prints READY (or "PORT <n>" with --tcp) once the port is
open.
"""
import argparse
import calendar
import json
import os
import socket
import subprocess
import sys
import termios
import time
import tty

import lrzsz_relay

DUMMY = "00/00/92/00:00:00 0000 00/00/92/00:00:00 0000"

# name: (offset, digits) of the "VPS" answer, offsets from the "$".
VPS_FIELDS = {}
for p in range(3):
    VPS_FIELDS["V%d" % p] = (26 + 8 * p, 8)
    VPS_FIELDS["A%d" % p] = (50 + 8 * p, 8)
    VPS_FIELDS["P%d" % p] = (74 + 8 * p, 8)
    VPS_FIELDS["Q%d" % p] = (98 + 8 * p, 8)
    VPS_FIELDS["C%d" % p] = (122 + 8 * p, 8)
    VPS_FIELDS["PF%d" % p] = (146 + 8 * p, 8)
    VPS_FIELDS["DV%d" % p] = (202 + 4 * p, 4)
    VPS_FIELDS["DA%d" % p] = (214 + 4 * p, 4)
for i in range(5):
    VPS_FIELDS["X%d" % i] = (274 + 8 * i, 8)
for i in range(6):
    VPS_FIELDS["E%d" % i] = (348 + 16 * i, 8)
    VPS_FIELDS["E%dm" % i] = (356 + 16 * i, 8)
VPS_FIELDS.update({
    "HZ": (170, 8), "S": (178, 8), "EV": (314, 2), "EA": (316, 2), "EP": (318, 2), "ED": (322, 2),
    "EDA": (324, 2), "EF": (326, 2), "EX": (328, 2), "EE": (444, 2), "VN": (447, 8), "AN": (455, 8),
    "EVN": (463, 2), "EAN": (465, 2)})


def frame(text, bad=False):
    s = (sum(text.encode("latin-1")) + (1 if bad else 0)) & 0xFF
    return (text + "%02X" % s + "\n").encode("latin-1")


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class Analyser:
    def __init__(self, a, fd_in, fd_out):
        self.a = a
        self.fd_in = fd_in
        self.fd_out = fd_out
        self.station = "%02d" % a.station
        self.nak_ast = a.nak_ast
        self.extra_offset = 0

    def state(self):
        if not self.a.state:
            return {}
        try:
            with open(self.a.state) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def save_state(self, s):
        if self.a.state:
            tmp = self.a.state + ".tmp"
            with open(tmp, "w") as f:
                json.dump(s, f)
            os.replace(tmp, self.a.state)

    def now(self, s):
        if "clock" in s:
            return int(s["clock"]) + int(s.get("clock_offset", 0))
        return int(time.time()) + int(s.get("clock_offset", 0))

    def send(self, text, bad=False):
        os.write(self.fd_out, frame("$" + self.station + text, bad))

    def run_lrzsz(self, argv, cwd, name):
        # Over TCP the socket is the program's own; on a terminal its bytes
        # pass through pipes (lrzsz_relay), so that none is flushed away.
        if self.fd_in == self.fd_out and not os.isatty(self.fd_in):
            p = subprocess.Popen(argv, stdin=self.fd_in, stdout=self.fd_out, stderr=subprocess.DEVNULL, cwd=cwd)
            say("%s %d" % (name, p.pid))
        else:
            p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 cwd=cwd, bufsize=0)
            say("%s %d" % (name, p.pid))
            lrzsz_relay.relay(p, self.fd_in, self.fd_out)
        code = p.wait()
        say("%s-exit %d" % (name, code))

    def vps(self, s, bad):
        length = int(s.get("vps_length", 478))
        text = ["0"] * 475
        text[0:3] = list("$" + self.station)
        fields = {"V0": 2301, "V1": 2302, "V2": 2303, "EV": -1, "HZ": 500, "EF": -1, "PF0": 95,
                  "PF1": 95, "PF2": 95}
        fields.update(s.get("vps", {}))

        def put(at, digits, value):
            value &= (1 << (4 * digits)) - 1
            text[at:at + digits] = list("%0*X" % (digits, value))

        for name, value in fields.items():
            at, digits = VPS_FIELDS[name]
            put(at, digits, int(value))
        t = time.gmtime(self.now(s))
        word = ((t.tm_year - 1992) << 26) | (t.tm_mon << 22) | (t.tm_mday << 17) | (t.tm_hour << 12) | \
            (t.tm_min << 6) | t.tm_sec
        if "vps_date" in s:
            word = int(s["vps_date"])
        put(18, 8, word)
        for i, c in enumerate(s.get("counters", [0] * 9)):
            put(330 + 2 * i, 2, int(c))
        n, mask = s.get("inputs", [0, 0])
        put(467, 2, n)
        put(469, 6, mask)
        for at, chars in s.get("vps_text", {}).items():
            text[int(at):int(at) + len(chars)] = list(chars)
        body = "".join(text)[:max(length - 3, 3)]
        os.write(self.fd_out, frame(body, bad))

    def answer(self, body):
        s = self.state()
        passwords = s.get("passwords", [self.a.password, self.a.write_password])
        read, write = passwords[0], passwords[1]
        if body == "MARK":
            self.send("ACK")
            return
        # The password field first: "8461" for PAS, the read password for
        # reading commands, the write one for writing commands.
        field, command = body[:4], body[4:]
        silent = s.get("silent", [])
        bad = any(command.startswith(c) for c in s.get("bad_check", []))
        spoil = s.get("spoil", {})
        for c, n in list(spoil.items()):
            if command.startswith(c) and n > 0:
                spoil[c] = n - 1
                self.save_state(s)
                bad = True
        if any(command.startswith(c) for c in silent):
            return
        if field == "8461" and command == "PAS":
            text = "".join("%02X," % ord(c) for c in read + write)[:-1]
            self.send(text, bad)
        elif field == write and command == "AST":
            if self.nak_ast > 0:
                self.nak_ast -= 1
                return
            self.send("ACK")
        elif field == read and command[:3] in ("SZC", "RZC"):
            self.send("ACK")
            if command.startswith("SZC"):
                path = os.path.join(self.a.folder, os.path.basename(command[3:]))
                self.run_lrzsz(["/usr/bin/sz", "-b", path], self.a.folder, "sz")
            else:
                self.run_lrzsz(["/usr/bin/rz", "-b", "-y", "-q"], os.path.join(self.a.folder, "in"), "rz")
        elif field == read and command == "TAR":
            self.send(s.get("tar", "00000001"), bad)
        elif field == read and command == "RCL":
            self.send(time.strftime("%d/%m/%y %H:%M:%S", time.gmtime(self.now(s))), bad)
        elif field == read and command in ("RCD", "RCA"):
            self.send(s.get("records", {}).get(command[2], "01/02/03/04:05:06 0007 " + DUMMY[23:]), bad)
        elif field == read and command == "RRS":
            self.send("RRS01" + s.get("speed", "1920") + "0000", bad)
        elif field == read and command == "VPS":
            self.vps(s, bad)
        elif field == read and command.startswith("DIFSTD-PROG."):
            first, last = s.get("dif", {}).get(command[12:15], ["00/00/00 00:00:00", "00/00/00 00:00:00"])
            self.send("DIF" + "0" * 9 + first + last, bad)
        elif field == read and command.startswith("SZPSTD-PROG."):
            self.send("ACK")
            kind = command[12:15]
            name = s.get("files", {}).get(kind)
            path = os.path.join(self.a.folder, name) if name else os.path.join(self.a.folder, "EMPTY." + kind)
            if not name:
                open(path, "wb").close()
            self.run_lrzsz(["/usr/bin/sz", "-b", path], self.a.folder, "sz")
        elif field == write and command[:3] in ("WCD", "WCA"):
            s.setdefault("records", {})[command[2]] = command[3:]
            self.save_state(s)
            self.send("ACK")
        elif field == write and command.startswith("WCL"):
            t = time.strptime(command[3:], "%d/%m/%Y %H:%M:%S")
            base = int(s["clock"]) if "clock" in s else int(time.time())
            s["clock_offset"] = calendar.timegm(t) - base
            self.save_state(s)
            self.send("ACK")
        elif field == write and command[:3] in ("WUT", "WRS", "WPS"):
            self.send("ACK")

    def serve(self):
        buf = b""
        while True:
            chunk = os.read(self.fd_in, 1024)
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
                if text[1:3] != self.station:
                    continue
                body = text[3:]
                say("zel " + body)
                self.answer(body)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tty")
    ap.add_argument("--tcp", action="store_true")
    ap.add_argument("--folder", required=True)
    ap.add_argument("--state")
    ap.add_argument("--station", type=int, default=1)
    ap.add_argument("--password", default="8461")
    ap.add_argument("--write-password", default="8461")
    ap.add_argument("--nak-ast", type=int, default=0)
    a = ap.parse_args()
    os.makedirs(os.path.join(a.folder, "in"), exist_ok=True)

    if a.tcp:
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        say("PORT %d" % server.getsockname()[1])
        while True:
            conn, _ = server.accept()
            fd = conn.fileno()
            Analyser(a, fd, fd).serve()
            conn.close()

    fd = os.open(a.tty, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    say("READY")
    Analyser(a, fd, fd).serve()


if __name__ == "__main__":
    main()
