#!/usr/bin/python3
"""An independent reader and writer of the CLW data file for the tests.

Usage:
  clw_file.py dump PATH      prints the file and its index, one item a line
  clw_file.py write PATH     writes a file (and its index) from JSON on stdin

The header is that of an STD file (big-endian): name (10), version (6), file
version (2), header length (2), record length (2), H (2), H header codes,
R (2), R record codes, header values, a 0 byte when the content length is
even, check byte. Records: the record variables' values, a 0 byte when their
size is even, check byte. Check byte: 0xFF - (sum of the bytes before it)
mod 256. Type 0x6000 is a signed 32-bit big-endian integer, 0x7000 a
little-endian double. When header variable 489 is not 0, a record whose
variable 896 holds s > 0 is followed by s bytes: (s - 2) / 2 unsigned 16-bit
big-endian samples, 0x1E and a check byte. Index: 16-byte entries (date
word of 313, key byte of 3000, key byte of 3001, position, 6 zero bytes),
sorted by (date, key 1, key 2).

Input of "write":
  {"name": "...", "version": "...", "header": [[code, value], ...],
   "codes": [...], "rows": [{"values": [...], "samples": [...]}, ...]}
"""
import json
import struct
import sys

FORMATS = {0x0000: ">i", 0x1000: ">I", 0x2000: ">b", 0x3000: ">B",
           0x4000: ">h", 0x5000: ">H", 0x6000: ">i", 0x7000: "<d"}


def size_of(code, samples):
    t, n = code & 0xF000, (code >> 8) & 0xF
    if t in FORMATS:
        return struct.calcsize(FORMATS[t])
    if t == 0x8000:
        return 8
    if t == 0xE000:
        return 2 * (samples if n == 0 else (1 << n) // 2)
    if t == 0xF000:
        return 1 << n
    return 0


def decode(code, data):
    t = code & 0xF000
    if t in FORMATS:
        return struct.unpack(FORMATS[t], data)[0]
    if t == 0x8000:
        whole, thousandths = struct.unpack(">ii", data)
        return whole + thousandths / 1000.0
    if t == 0xE000:
        return list(struct.unpack(">%dh" % (len(data) // 2), data))
    if t == 0xF000:
        return data.split(b"\0", 1)[0].decode("utf-8")
    return None


def encode(code, value):
    t = code & 0xF000
    if t in FORMATS:
        fmt = FORMATS[t]
        return struct.pack(fmt, value if fmt == "<d" else int(value))
    if t == 0xF000:
        size = 1 << ((code >> 8) & 0xF)
        return value.encode("utf-8")[:size].ljust(size, b"\0")
    raise ValueError("type not written by this peer: %x" % t)


def check_byte(data):
    return 0xFF - (sum(data) & 0xFF)


def padded(content):
    content += b"\0" if len(content) % 2 == 0 else b""
    return content + bytes([check_byte(content)])


def index_path(path):
    dot = path.rfind(".")
    return path[:dot + 1] + "i" + path[dot + 1:]


def dump(path):
    raw = open(path, "rb").read()
    name, version, fver, hlen, rlen, h = struct.unpack(">10s6sHHHH", raw[:24])
    header = raw[:hlen]
    pos = 24
    hcodes = list(struct.unpack(">%dH" % h, header[pos:pos + 2 * h]))
    pos += 2 * h
    (r,) = struct.unpack(">H", header[pos:pos + 2])
    pos += 2
    rcodes = list(struct.unpack(">%dH" % r, header[pos:pos + 2 * r]))
    pos += 2 * r
    hvalues = []
    for code in hcodes:
        n = size_of(code, 0)
        hvalues.append(decode(code, header[pos:pos + n]))
        pos += n
    settings = {c & 0xFFF: v for c, v in zip(hcodes, hvalues)}
    samples = int(settings.get(426, 0))
    with_blocks = settings.get(489, 0) != 0
    out = ["name %s" % name.split(b"\0", 1)[0].decode("latin-1"),
           "version %s" % version.split(b"\0", 1)[0].decode("latin-1"),
           "sizes %d %d %d %s" % (fver, hlen, rlen, (sum(header) + 1) % 256 == 0)]
    out += ["header %04x %s" % (c, fmt(v)) for c, v in zip(hcodes, hvalues)]
    offset = hlen
    while offset + rlen <= len(raw):
        rec = raw[offset:offset + rlen]
        values, p = [], 0
        for code in rcodes:
            n = size_of(code, samples)
            values.append(decode(code, rec[p:p + n]))
            p += n
        line = "record %d %s %s" % (offset, (sum(rec) + 1) % 256 == 0, " ".join(fmt(v) for v in values))
        block = 0
        if with_blocks:
            for code, value in zip(rcodes, values):
                if code & 0xFFF == 896:
                    block = int(value)
        if block > 0:
            data = raw[offset + rlen:offset + rlen + block]
            count = (block - 2) // 2
            line += " samples %s mark %02x check %s" % (
                fmt(list(struct.unpack(">%dH" % count, data[:2 * count]))), data[2 * count],
                (sum(data) + 1) % 256 == 0)
        out.append(line)
        offset += rlen + block
    try:
        data = open(index_path(path), "rb").read()
        for i in range(len(data) // 16):
            date, k1, k2, position, reserved = struct.unpack(">IBBI6s", data[16 * i:16 * i + 16])
            out.append("entry %d %d %d %d %s" % (date, k1, k2, position, reserved == b"\0" * 6))
    except OSError:
        out.append("no index")
    print("\n".join(out))


def fmt(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, list):
        return "[" + ",".join(str(x) for x in v) + "]"
    return str(v)


def write(path):
    spec = json.load(sys.stdin)
    hcodes = [c for c, _ in spec["header"]]
    rcodes = spec["codes"]
    content = spec["name"].encode()[:10].ljust(10, b"\0")
    content += spec["version"].encode()[:6].ljust(6, b"\0")
    body = struct.pack(">H%dH" % len(hcodes), len(hcodes), *hcodes)
    body += struct.pack(">H%dH" % len(rcodes), len(rcodes), *rcodes)
    body += b"".join(encode(c, v) for c, v in spec["header"])
    vsize = sum(size_of(c, 0) for c in rcodes)
    rlen = vsize + (1 if vsize % 2 else 2)
    hlen = 22 + len(body)
    hlen += 1 if hlen % 2 else 2
    out = bytearray(padded(content + struct.pack(">HHH", 0, hlen, rlen) + body))
    entries = []
    lids = [c & 0xFFF for c in rcodes]
    for row in spec["rows"]:
        values = list(row["values"])
        samples = row.get("samples", [])
        if 896 in lids:
            values[lids.index(896)] = 2 * len(samples) + 2 if samples else 0
        key = tuple(int(values[lids.index(i)]) & (0xFFFFFFFF if i == 313 else 0xFF) if i in lids else 0
                    for i in (313, 3000, 3001))
        entries.append(key + (len(out),))
        out += padded(b"".join(encode(c, v) for c, v in zip(rcodes, values)))
        if samples:
            block = struct.pack(">%dH" % len(samples), *samples) + b"\x1e"
            out += block + bytes([check_byte(block)])
    open(path, "wb").write(bytes(out))
    with open(index_path(path), "wb") as f:
        for e in sorted(entries):
            f.write(struct.pack(">IBBI6x", *e))


if __name__ == "__main__":
    {"dump": dump, "write": write}[sys.argv[1]](sys.argv[2])
