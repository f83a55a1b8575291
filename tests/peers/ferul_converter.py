#!/usr/bin/python3
"""A FERUL converter's set-up service on UDP, for the converter-line tests.

Listens on UDP 127.0.0.1 at a port chosen by the system and prints
"PORT <n>". Every datagram begins "5s" (0x35 0x73):

  35 73 00 02 + 6 bytes        get: answered 35 73 80 02, the MAC, the
                               product and version (big-endian), then the
                               set-up as NUL-terminated key=value texts and
                               an empty text
  35 73 00 01 + MAC + texts    set: when the MAC is the converter's, the
                               pairs are taken over and the answer is
                               35 73 80 01 + MAC

Printed on standard output: "GET", "SET <mac hex> <key=value;...>" and
"OTHERMAC <mac hex>" for a set request to another MAC.

  --mac HEX          the converter's MAC (12 hex digits)
  --pair KEY=VALUE   a starting pair (may be repeated; replaces a default)
  --version N        the version word (default 123)
  --impostor         before each answer, a wrong answer of the same kind
                     from another socket
  --short            get answers of exactly 10 bytes
  --unterminated     the last text of a get answer lacks its NUL (and the
                     list its empty text)
  --keep-address     a set request does not change "eth.address"
  --wrong-ack        set requests are answered with another MAC
  --silent           nothing is answered
"""
import argparse
import socket
import sys

DEFAULTS = [
    ("eth.address", "192.168.5.20"), ("eth.netmask", "255.255.255.0"), ("eth.gateway", "192.168.5.1"),
    ("net.proto", "tcp"), ("net.port", "4001"), ("rs.baudrate", "13"), ("rs.databits", "8"),
    ("rs.parity", "o"), ("rs.stopbits", "2"), ("rs.tx-delay", "40"), ("rs.rx-time", "120"),
]


def get_answer(mac, product, version, pairs, unterminated):
    out = bytearray(b"\x35\x73\x80\x02") + mac + product.to_bytes(2, "big") + version.to_bytes(2, "big")
    texts = [f"{k}={v}".encode() for k, v in pairs] + [b"a text without equals sign"]
    for i, t in enumerate(texts):
        out += t
        if not (unterminated and i == len(texts) - 1):
            out += b"\x00"
    if not unterminated:
        out += b"\x00"
    return bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mac", default="0090e8123456")
    parser.add_argument("--pair", action="append", default=[])
    parser.add_argument("--version", type=int, default=123)
    parser.add_argument("--product", type=int, default=0x0417)
    parser.add_argument("--impostor", action="store_true")
    parser.add_argument("--short", action="store_true")
    parser.add_argument("--unterminated", action="store_true")
    parser.add_argument("--keep-address", action="store_true")
    parser.add_argument("--wrong-ack", action="store_true")
    parser.add_argument("--silent", action="store_true")
    args = parser.parse_args()
    mac = bytes.fromhex(args.mac)
    pairs = list(DEFAULTS)
    for given in args.pair:
        key, value = given.split("=", 1)
        pairs = [(k, v) for k, v in pairs if k != key] + [(key, value)]

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    print("PORT %d" % sock.getsockname()[1], flush=True)

    while True:
        data, sender = sock.recvfrom(4096)
        if data[:4] == b"\x35\x73\x00\x02" and len(data) == 10:
            print("GET", flush=True)
            if args.short:
                answer = b"\x35\x73\x80\x02" + mac
            else:
                answer = get_answer(mac, args.product, args.version, pairs, args.unterminated)
            fake = get_answer(b"\xee" * 6, 1, 1, [("eth.address", "10.9.9.9"), ("net.port", "9")], False)
        elif data[:4] == b"\x35\x73\x00\x01" and len(data) >= 11:
            target = data[4:10]
            texts = [t.decode() for t in data[10:].split(b"\x00") if t]
            if target != mac:
                print("OTHERMAC " + target.hex(), flush=True)
                continue
            print("SET %s %s" % (target.hex(), ";".join(texts)), flush=True)
            for t in texts:
                key, value = t.split("=", 1)
                if args.keep_address and key == "eth.address":
                    continue
                if any(k == key for k, _ in pairs):
                    pairs = [(k, value if k == key else v) for k, v in pairs]
                else:
                    pairs.append((key, value))
            answer = b"\x35\x73\x80\x01" + (b"\xaa" * 6 if args.wrong_ack else mac)
            fake = b"\x35\x73\x80\x01" + mac
        else:
            print("UNKNOWN " + data.hex(), flush=True)
            continue
        if args.silent:
            continue
        if args.impostor:
            other.sendto(fake, sender)
        sock.sendto(answer, sender)


if __name__ == "__main__":
    sys.exit(main())
