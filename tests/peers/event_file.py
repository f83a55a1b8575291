#!/usr/bin/python3
"""An independent reader and writer of the EVA/LOG and EVE event files, and
a reader of the system-event files (sev) and event record files (suc) with
their ".dat" annotation files.

Usage:
  event_file.py dump eva|eve PATH    prints the header and records, one a line
  event_file.py write eva|eve PATH   writes a file from JSON on stdin
  event_file.py dump sev|suc PATH    prints the header, the records with
                                     their annotation texts, then the
                                     entries of the ".dat" file

Header, 34 bytes: name (10), version (6), device (12), NUL padded;
checksum mode (>H), year base (>H: up to 79 is 2000+, 80..199 is 1900+,
else the year); mode 0: byte 32 is 0 and byte 33 is 0xFF - sum(0..32);
mode 1: CRC-16/MODBUS of bytes 0..31, low byte first. Records: packed time
(>I: year-base << 26 | month << 22 | day << 17 | hour << 12 | min << 6 |
sec), then EVA: group (>h), code (>h), check of 2 bytes as the header's
(sum byte at 9); EVE: code (B), sum byte.

  event_file.py write suc PATH       writes an event record file and its
                                     ".dat" annotation file from JSON:
    {"base": 2000, "records": [["YYYY-MM-DD hh:mm:ss", "GUID", value,
     "annotation or empty"], ...], "bad": [indices whose sum is spoiled]}

Input of "write":
  {"name": "...", "version": "...", "device": "...", "mode": 0, "base": 2000,
   "records": [["YYYY-MM-DD hh:mm:ss", group, code] or [time, code], ...],
   "bad": [indices whose check is spoiled], "tail": "hex bytes appended"}
"""
import json
import os
import struct
import sys


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def seal(block, mode):
    if mode == 1:
        return block[:-2] + struct.pack("<H", crc16(block[:-2]))
    return block[:-1] + bytes([0xFF - (sum(block[:-1]) & 0xFF)])


def valid(block, mode):
    if mode == 1:
        return struct.unpack("<H", block[-2:])[0] == crc16(block[:-2])
    return (sum(block) + 1) % 256 == 0


def base_year(stored):
    if stored <= 79:
        return 2000 + stored
    if stored <= 199:
        return 1900 + stored
    return stored


def pack(text, base):
    date, time = text.split(" ")
    y, mo, d = (int(x) for x in date.split("-"))
    h, mi, s = (int(x) for x in time.split(":"))
    return (y - base) << 26 | mo << 22 | d << 17 | h << 12 | mi << 6 | s


def unpack(w, base):
    return "%04d-%02d-%02d %02d:%02d:%02d" % (
        base + (w >> 26), (w >> 22) & 15, (w >> 17) & 31, (w >> 12) & 31, (w >> 6) & 63, w & 63)


def text(field):
    return field.split(b"\0", 1)[0].decode("latin-1")


def dump(kind, path):
    if kind in ANNOTATED:
        dump_annotated(kind, path)
        return
    raw = open(path, "rb").read()
    name, version, device, mode, stored = struct.unpack(">10s6s12sHH", raw[:32])
    base = base_year(stored)
    size = 10 if kind == "eva" else 6
    out = ["header %s|%s|%s mode %d base %d %s" % (
        text(name), text(version), text(device), mode, base, valid(raw[:34], mode))]
    pos = 34
    while pos + size <= len(raw):
        rec = raw[pos:pos + size]
        (w,) = struct.unpack(">I", rec[:4])
        if kind == "eva":
            group, code = struct.unpack(">hh", rec[4:8])
            fields = "%d %d" % (group, code)
        else:
            fields = "%d" % rec[4]
        out.append("record %s %s %s" % (valid(rec, mode if kind == "eva" else 0), unpack(w, base), fields))
        pos += size
    if pos < len(raw):
        out.append("tail %d" % (len(raw) - pos))
    print("\n".join(out))


# System-event file: header 24 bytes (text 20, >H year base, 0, sum byte);
# records 12 bytes: >I packed time, >H code, >I annotation offset, 0, sum.
# Event record file: header 14 bytes (text 10, >H year base, 0, sum byte);
# records 26 bytes: >I packed time, GUID 16 (>IHH then 8 bytes), state (B),
# >I annotation offset, sum. Annotation file: magic ("SYSTEM EVENTS
# ANNOTATION v2.70", 30 bytes, or "ANNOTATIONv2.70\0", 16 bytes), then
# entries of >H n followed by n bytes, the text and a zero byte.
ANNOTATED = {
    "sev": (24, 20, 12, 6, b"SYSTEM EVENTS ANNOTATION v2.70"),
    "suc": (14, 10, 26, 21, b"ANNOTATIONv2.70\0"),
}


def companion(path):
    head, name = os.path.split(path)
    dot = name.rfind(".")
    return os.path.join(head, (name[:dot + 1] if dot >= 0 else name) + "dat")


def entry_at(dat, offset):
    if offset == 0 or offset + 2 > len(dat):
        return None
    (n,) = struct.unpack(">H", dat[offset:offset + 2])
    body = dat[offset + 2:offset + 2 + n]
    if len(body) < n:
        return None
    return body.split(b"\0", 1)[0].decode("utf-8", "replace")


def dump_annotated(kind, path):
    hsize, base_at, size, off_at, magic = ANNOTATED[kind]
    raw = open(path, "rb").read()
    dat_path = companion(path)
    dat = open(dat_path, "rb").read() if os.path.exists(dat_path) else b""
    (stored,) = struct.unpack(">H", raw[base_at:base_at + 2])
    base = base_year(stored)
    out = ["header %s base %d %s %d" % (
        json.dumps(text(raw[:base_at])), base, valid(raw[:hsize], 0), len(raw[:hsize]))]
    pos = hsize
    while pos + size <= len(raw):
        rec = raw[pos:pos + size]
        (w,) = struct.unpack(">I", rec[:4])
        (offset,) = struct.unpack(">I", rec[off_at:off_at + 4])
        if kind == "sev":
            (code,) = struct.unpack(">H", rec[4:6])
            fields = "%d" % code
        else:
            fields = "%s %d" % (rec[4:20].hex().upper(), rec[20])
        note = entry_at(dat, offset)
        out.append("record %s %s %s %d %s" % (
            valid(rec, 0), unpack(w, base), fields, offset, json.dumps(note)))
        pos += size
    if pos < len(raw):
        out.append("tail %d" % (len(raw) - pos))
    if dat:
        out.append("magic %s" % (dat[:len(magic)] == magic))
        at = len(magic)
        while at + 2 <= len(dat):
            (n,) = struct.unpack(">H", dat[at:at + 2])
            if at + 2 + n > len(dat):
                out.append("entry-cut %d" % at)
                break
            out.append("entry %d %s" % (at, json.dumps(entry_at(dat, at))))
            at += 2 + n
    print("\n".join(out))


def write_suc(path, spec):
    stored = spec.get("base", 2000)
    base = base_year(stored)
    hsize, base_at, size, off_at, magic = ANNOTATED["suc"]
    header = b"EVENTv2.70" + struct.pack(">H", stored) + b"\0\0"
    out = bytearray(seal(header, 0))
    dat = bytearray(magic)
    for i, row in enumerate(spec["records"]):
        when, guid, value, note = row
        offset = 0
        if note:
            body = note.encode("utf-8") + b"\0"
            offset = len(dat)
            dat += struct.pack(">H", len(body)) + body
        rec = struct.pack(">I", pack(when, base)) + bytes.fromhex(guid.replace("-", ""))
        rec += bytes([value]) + struct.pack(">I", offset) + b"\0"
        rec = seal(rec, 0)
        if i in spec.get("bad", []):
            rec = rec[:-1] + bytes([(rec[-1] + 1) & 0xFF])
        out += rec
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    open(path, "wb").write(bytes(out))
    open(companion(path), "wb").write(bytes(dat))


def write(kind, path):
    spec = json.load(sys.stdin)
    if kind == "suc":
        write_suc(path, spec)
        return
    mode = spec.get("mode", 0)
    stored = spec.get("base", 2000)
    base = base_year(stored)
    header = spec["name"].encode()[:10].ljust(10, b"\0")
    header += spec["version"].encode()[:6].ljust(6, b"\0")
    header += spec["device"].encode()[:12].ljust(12, b"\0")
    header += struct.pack(">HH", mode, stored) + b"\0\0"
    out = bytearray(seal(header, mode))
    for i, row in enumerate(spec["records"]):
        stamp = struct.pack(">I", pack(row[0], base))
        if kind == "eva":
            rec = seal(stamp + struct.pack(">hh", row[1], row[2]) + b"\0\0", mode)
        else:
            rec = seal(stamp + bytes([row[1]]) + b"\0", 0)
        if i in spec.get("bad", []):
            rec = rec[:-1] + bytes([(rec[-1] + 1) & 0xFF])
        out += rec
    out += bytes.fromhex(spec.get("tail", ""))
    open(path, "wb").write(bytes(out))


if __name__ == "__main__":
    {"dump": dump, "write": write}[sys.argv[1]](sys.argv[2], sys.argv[3])
