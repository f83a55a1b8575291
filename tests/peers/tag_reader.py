#!/usr/bin/python3
"""A tag reader on the byte-framed bus of the charge points' readers, on one
end of a pty pair. A request is the station, the command, its data and the
8-bit sum of the bytes before it; a request whose sum is wrong gets no
answer. An answer starts with the station and, when longer than one byte,
ends with the complement of the 8-bit sum of the bytes before it.

The tag held to the reader is read from --state FILE at every request: its
first line is the tag serial in hexadecimal (8 or 14 digits, or empty: no
tag). Prints "READY" once listening; logs one line per request to --log:
"cmd XX" and, for a key load, "key <12 hex digits as sent>", for a block
read "block <number> key <A|B> serial <8 hex digits>".

Options: --station N (1), --model N (37), --firmware N (54), --key HEX (the
key, as sent on the wire, that opens the tag's blocks; may be repeated),
--truncate (tag answers end before their tag bytes).
"""
import argparse
import os
import sys
import termios
import tty


def total(data):
    return sum(data) & 0xFF


def closed(data):
    data = bytes(data)
    return data + bytes([(~total(data)) & 0xFF])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--log", default="")
    parser.add_argument("--station", type=int, default=1)
    parser.add_argument("--model", type=int, default=37)
    parser.add_argument("--firmware", type=int, default=54)
    parser.add_argument("--key", action="append", default=[])
    parser.add_argument("--truncate", action="store_true")
    args = parser.parse_args()
    fd = os.open(args.port, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[6][termios.VMIN] = 1
    attrs[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    print("READY", flush=True)
    loaded_key = None

    def log(text):
        if args.log:
            with open(args.log, "a") as f:
                f.write(text + "\n")

    def tag():
        try:
            with open(args.state) as f:
                text = f.readline().strip()
        except OSError:
            text = ""
        return bytes.fromhex(text) if text else b""

    def read_exactly(n):
        data = b""
        while len(data) < n:
            data += os.read(fd, n - len(data))
        return data

    def data_length(command):
        if command == 0x7A:
            return 6
        if command in (0x92,):
            return 8
        if command == 0x93:
            return 24
        return 0

    while True:
        head = read_exactly(2)
        station, command = head[0], head[1]
        body = read_exactly(data_length(command))
        checksum = read_exactly(1)[0]
        if checksum != total(head + body):
            log("bad sum")
            continue
        if station != args.station:
            continue
        log("cmd %02X" % command)
        serial = tag()
        answer = None
        if command == 0x05:
            answer = closed([station, args.model, args.firmware])
        elif command == 0x10:
            if not serial:
                answer = closed([station, 0])
            else:
                five = serial[-5:].rjust(5, b"\0")
                answer = closed(bytes([station, 1]) + five)
        elif command == 0xB0:
            if not serial:
                answer = closed([station, 1])
            elif len(serial) == 7:
                answer = closed(bytes([station, 7]) + serial)
            else:
                answer = closed(bytes([station, 4, 0, 0, 0]) + serial[-4:])
        elif command == 0x7A:
            loaded_key = body.hex().upper()
            log("key " + loaded_key)
            answer = closed([station, 0])
        elif command == 0x92:
            key_b = bool(body[0] & 0x04)
            block = body[2]
            wire_serial = body[4:8].hex().upper()
            log("block %d key %s serial %s" % (block, "B" if key_b else "A", wire_serial))
            if serial and loaded_key in [k.upper() for k in args.key] and \
                    wire_serial == serial[-4:].hex().upper():
                answer = closed(bytes([station, 0, 0, 0, 0, 0]) + bytes(range(16)))
            else:
                answer = closed([station, 1])
        elif (command & 0xFC) == 0x24:
            answer = closed([station])
        else:
            answer = bytes([station])
        if args.truncate and command in (0x10, 0xB0) and serial:
            answer = answer[:5]
        os.write(fd, answer)


if __name__ == "__main__":
    sys.exit(main())
