#!/usr/bin/python3
"""An independent reader and writer of the virtual data file for the tests.

Usage:
  virtual_file.py dump PATH    prints the file and its index, one item a line
  virtual_file.py write PATH   writes a file (and its index) from JSON on stdin

Data file (little-endian): n (int32), n UTF-16 units of the format text,
record period (int32), m (int32), m UTF-16 units of the driver name; then
records: body size s (int32), date (double), s - 8 bytes of (int32 id,
double value) pairs. Index: 20-byte entries, date (little-endian double),
key 1, key 2, position (big-endian 32-bit), sorted by (date, key 1, key 2).

Input of "write":
  {"format": "1.0", "period": 900, "name": "...",
   "records": [[date, [[id, value], ...]], ...], "tail": "hex bytes"}
Records are written in the order given; the index lists them sorted by date
with keys 0 and 1. "tail" (optional) is appended after the records.
"""
import json
import struct
import sys


def text(data):
    return data.decode("utf-16-le")


def dump(path):
    with open(path, "rb") as f:
        data = f.read()
    (n,) = struct.unpack_from("<i", data, 0)
    fmt = text(data[4:4 + 2 * n])
    period, m = struct.unpack_from("<ii", data, 4 + 2 * n)
    pos = 12 + 2 * n
    name = text(data[pos:pos + 2 * m])
    pos += 2 * m
    print("format %s" % fmt)
    print("period %d" % period)
    print("name %s" % name)
    print("header %d" % pos)
    while pos + 4 <= len(data):
        (s,) = struct.unpack_from("<i", data, pos)
        if s < 8 or pos + 4 + s > len(data):
            print("partial %d" % pos)
            break
        (date,) = struct.unpack_from("<d", data, pos + 4)
        pairs = []
        for k in range((s - 8) // 12):
            ident, value = struct.unpack_from("<id", data, pos + 12 + 12 * k)
            pairs.append("%d=%r" % (ident, value))
        print("record %d %d %r %s" % (pos, s, date, " ".join(pairs)))
        pos += 4 + s
    index = path[:path.rfind(".") + 1] + "i" + path[path.rfind(".") + 1:]
    try:
        with open(index, "rb") as f:
            idx = f.read()
    except FileNotFoundError:
        print("noindex")
        return
    for i in range(len(idx) // 20):
        (date,) = struct.unpack_from("<d", idx, 20 * i)
        k1, k2, position = struct.unpack_from(">iiI", idx, 20 * i + 8)
        print("entry %r %d %d %d" % (date, k1, k2, position))


def utf16(s):
    raw = s.encode("utf-16-le")
    return struct.pack("<i", len(raw) // 2) + raw


def write(path):
    spec = json.load(sys.stdin)
    out = utf16(spec.get("format", "1.0")) + struct.pack("<i", spec["period"]) + utf16(spec["name"])
    entries = []
    for date, pairs in spec["records"]:
        body = struct.pack("<d", date) + b"".join(struct.pack("<id", i, v) for i, v in pairs)
        entries.append((date, 0, 1, len(out)))
        out += struct.pack("<i", len(body)) + body
    out += bytes.fromhex(spec.get("tail", ""))
    with open(path, "wb") as f:
        f.write(out)
    index = path[:path.rfind(".") + 1] + "i" + path[path.rfind(".") + 1:]
    with open(index, "wb") as f:
        for date, k1, k2, position in sorted(entries):
            f.write(struct.pack("<d", date) + struct.pack(">iiI", k1, k2, position))


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit(2)
