#!/usr/bin/python3
"""Writes a language string table (".stc") for the tests.

Usage: make_stc.py OUTPUT JSON

JSON is an object:
  "entries":  list of {"id": n, "text": "..."}; an entry may override its
              "offset" (signed 32-bit) or "length" (unsigned 16-bit), e.g.
              offset -1 or length 65535 for a missing text, or an offset
              past the end of the file for a short read.
  "corrupt_check": true flips one bit of the stored check value.

Layout (big-endian): count, then count records of id (u16), offset (s32),
length (u16); then the CRC-16/MODBUS of everything before it, low byte
first; then the UTF-8 texts without terminators. The check value comes from
pymodbus, so it is computed by code other than the system's own.
"""
import json
import struct
import sys

from pymodbus.utilities import computeCRC


def main():
    out_path = sys.argv[1]
    layout = json.loads(sys.argv[2])
    entries = layout.get("entries", [])
    n = len(entries)
    data_start = 2 + 8 * n + 2
    index = struct.pack(">H", n)
    texts = b""
    for e in entries:
        raw = e.get("text", "").encode("utf-8")
        offset = e.get("offset", data_start + len(texts))
        length = e.get("length", len(raw))
        index += struct.pack(">HiH", e["id"], offset, length)
        texts += raw
    # computeCRC returns the register byte-swapped, so packing it big-endian
    # stores the low byte first.
    check = computeCRC(index)
    if layout.get("corrupt_check"):
        check ^= 0x0100
    with open(out_path, "wb") as f:
        f.write(index + struct.pack(">H", check) + texts)


if __name__ == "__main__":
    main()
