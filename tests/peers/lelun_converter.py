#!/usr/bin/python3
"""A TCP/UDP-to-RS-485 converter's set-up service for the line tests.

Listens on UDP 127.0.0.1 at a port chosen by the system and prints
"PORT n". It keeps one 124-byte set-up record and answers:
  00 00 00 F8            the record (00 00 00 F9 + 120 bytes)
  00 00 00 FD + 120      replaces the record, answers 00 00 00 FB
  00 00 00 F6            its identity: 00 00 00 F7, 20 bytes, the MAC
Every request is logged on standard output: "ASK", "IDENTITY" or
"WROTE <248 hex digits>".

  --record HEX     the starting record (248 hex digits, its first four
                   bytes replaced by 00 00 00 F9); default below
  --mac HEX        the MAC of the identity answer (12 hex digits)
  --silent         reads every request and answers none
  --impostor       before each answer sends a wrong answer of the same size
                   from another socket (another port of 127.0.0.1)
"""
import argparse
import socket
import sys


def default_record():
    r = bytearray(124)
    r[0:4] = b"\x00\x00\x00\xF9"
    r[4:8] = bytes([192, 168, 1, 20])   # ip
    r[10] = 0                           # host bits 0: 255.255.255.0
    r[16:20] = bytes([192, 168, 1, 1])  # gateway
    r[20] = 0x4C                        # line 0, 8 data bits, no parity, 1 stop bit
    r[21] = 1                           # 19200
    r[22] = 0x05                        # flow control
    r[24:26] = (4001).to_bytes(2, "little")
    r[32] = 0xCC                        # UDP datagrams
    r[33] = 0x01
    r[38] = 0x87                        # packing on, interval 2 (250 ms)
    r[39] = 0x02
    r[100] = 0x5A                       # a byte only the converter knows
    return r


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", default="")
    parser.add_argument("--mac", default="001A2B3C4D5E")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--impostor", action="store_true")
    args = parser.parse_args()
    record = bytearray.fromhex(args.record) if args.record else default_record()
    record[0:4] = b"\x00\x00\x00\xF9"
    mac = bytes.fromhex(args.mac)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    print("PORT %d" % sock.getsockname()[1], flush=True)

    while True:
        data, sender = sock.recvfrom(2048)
        command = data[:4]
        if command == b"\x00\x00\x00\xF8" and len(data) == 4:
            print("ASK", flush=True)
            answer = bytes(record)
        elif command == b"\x00\x00\x00\xFD" and len(data) == 124:
            print("WROTE " + data.hex(), flush=True)
            if not args.silent:
                record = bytearray(data)
                record[0:4] = b"\x00\x00\x00\xF9"
            answer = b"\x00\x00\x00\xFB"
        elif command == b"\x00\x00\x00\xF6" and len(data) == 4:
            print("IDENTITY", flush=True)
            answer = b"\x00\x00\x00\xF7" + bytes(20) + mac
        else:
            print("UNKNOWN " + data.hex(), flush=True)
            continue
        if args.silent:
            continue
        if args.impostor:
            wrong = bytearray(answer)
            wrong[4:] = b"\xEE" * (len(wrong) - 4)
            other.sendto(bytes(wrong), sender)
        sock.sendto(answer, sender)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
