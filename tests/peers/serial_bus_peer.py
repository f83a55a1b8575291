#!/usr/bin/python3
"""A device on a serial port (a pty) for the line tests.

--zelbus: answers ASCII bus requests "$<station><command><check>\\n" by
command: VER a version text, BSY/bsy a refusal in upper/lower case, CMD a
text without ACK, ACK an acknowledgement, LEN an answer one byte short, LOW
an answer with lower-case check digits, anything else a bad sum.

--iec: an IEC 870-5-102 meter at link address 1 that prints the control
byte of every request it receives ("C 5b") and confirms it with a fixed
frame, except the request numbers given with --silent-on, which it leaves
unanswered.

Prints READY once the port is open.
"""
import argparse
import os
import sys
import termios
import tty


def zel(text, lower=False):
    s = sum(text.encode()) & 0xFF
    return (text + ("%02x" if lower else "%02X") % s + "\n").encode()


def zelbus(fd):
    buf = b""
    while True:
        chunk = os.read(fd, 256)
        if not chunk:
            return
        buf += chunk
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            command = line[3:-2].decode(errors="replace")
            answers = {
                "VER": zel("$01V1.2"),
                "BSY": zel("$01BUSY"),
                "bsy": zel("$01busy"),
                "CMD": zel("$01NAK"),
                "ACK": zel("$01ACK"),
                "LEN": zel("$01V1."),
                "LOW": zel("$01V1.2", lower=True),
            }
            os.write(fd, answers.get(command, b"$01XX00\n"))


def iec(fd, silent):
    buf = b""
    count = 0
    while True:
        chunk = os.read(fd, 256)
        if not chunk:
            return
        buf += chunk
        while buf:
            if buf[0] == 0x10 and len(buf) >= 6:
                frame, buf = buf[:6], buf[6:]
                control = frame[1]
            elif buf[0] == 0x68 and len(buf) >= 2 and len(buf) >= buf[1] + 6:
                n = buf[1] + 6
                frame, buf = buf[:n], buf[n:]
                control = frame[4]
            elif buf[0] not in (0x10, 0x68):
                buf = buf[1:]
                continue
            else:
                break
            count += 1
            print("C %02x" % control, flush=True)
            if count not in silent:
                os.write(fd, bytes([0x10, 0x00, 0x01, 0x00, 0x01, 0x16]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port")
    parser.add_argument("--zelbus", action="store_true")
    parser.add_argument("--iec", action="store_true")
    parser.add_argument("--silent-on", type=int, action="append", default=[])
    args = parser.parse_args()
    fd = os.open(args.port, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    print("READY", flush=True)
    if args.zelbus:
        zelbus(fd)
    else:
        iec(fd, set(args.silent_on))


if __name__ == "__main__":
    try:
        main()
    except (KeyboardInterrupt, OSError):
        sys.exit(0)
