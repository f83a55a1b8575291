#!/usr/bin/python3
"""An independent reader and writer of the STD data file for the tests.

Usage:
  std_file.py dump PATH      prints the file and its index, one item a line
  std_file.py write PATH     writes a file (and its index) from JSON on stdin

Layout (big-endian unless noted): name (10), version (6), file version (2),
header length (2), record length (2), H (2), H header codes, R (2), R record
codes, header values, a 0 byte when the content length is even, check byte.
Records: the record variables' values, a 0 byte when their size is even,
check byte. Check byte: 0xFF - (sum of the bytes before it) mod 256. Index:
16-byte entries (packed date, microseconds, sub-key, position). Code bits
12-15 are the type; 0x6000 and 0x7000 are little-endian floats.

Input of "write":
  {"name": "...", "version": "...", "header": [[code, value], ...],
   "records": {"codes": [...], "rows": [[value, ...], ...]}}
Values of 0xF000 codes are texts, of 0xE000 codes with a size in bits 8-11
lists of 16-bit samples; all others numbers. Rows are written in
the order given; the index lists them sorted by (date of code 0x1139, 0, 0).
Optional "extras" in "records", one per row (null: none), the block of
extra values written after the record (the file's header item 489 names
their kind):
  [word, ...]                    the words, 0x1E, check byte; the row's value
                                 of code 896 is the writer's to give
  {"voltage": [word, ...]}       kind 1: the words, 0x1E, check byte
  {"samples": {"n": [N1, N2, N3, N4], "per": p, "valid": v,
               "sets": [[identifier, [sample, ...]], ...]}}
                                 kind 2: set count, identifiers, N1 x 10,
                                 p (>i), N2 x 10, N3 x 10, v (>i), N4 x 10,
                                 0, check byte; then per set p samples
                                 (zero-filled), 0, check byte
With the two named forms the row's value of record variable 896 becomes
the block's size.
"""
import json
import struct
import sys

INT_FORMATS = {0x0000: ">i", 0x1000: ">I", 0x2000: ">b", 0x3000: ">B",
               0x4000: ">h", 0x5000: ">H", 0x6000: "<f", 0x7000: "<d"}


def size_of(code, samples):
    t = code & 0xF000
    n = (code >> 8) & 0xF
    if t in INT_FORMATS:
        return struct.calcsize(INT_FORMATS[t])
    if t == 0x8000:
        return 8
    if t == 0xE000:
        return 2 * (samples if n == 0 else (1 << n) // 2)
    if t == 0xF000:
        return 1 << n
    return 0


def decode(code, data, samples):
    t = code & 0xF000
    if t in INT_FORMATS:
        return struct.unpack(INT_FORMATS[t], data)[0]
    if t == 0x8000:
        whole, thousandths = struct.unpack(">ii", data)
        return whole + thousandths / 1000.0
    if t == 0xE000:
        return list(struct.unpack(">%dh" % (len(data) // 2), data))
    if t == 0xF000:
        return data.split(b"\0", 1)[0].decode("utf-8")
    return None


def encode(code, value, samples):
    t = code & 0xF000
    if t in INT_FORMATS:
        fmt = INT_FORMATS[t]
        return struct.pack(fmt, value if fmt in ("<f", "<d") else int(value))
    if t == 0x8000:
        whole = int(value)
        return struct.pack(">ii", whole, int(round((value - whole) * 1000)))
    if t == 0xF000:
        size = 1 << ((code >> 8) & 0xF)
        return value.encode("utf-8")[:size].ljust(size, b"\0")
    if t == 0xE000 and (code >> 8) & 0xF:
        count = (1 << ((code >> 8) & 0xF)) // 2
        words = (list(value) + [0] * count)[:count]
        return struct.pack(">%dh" % count, *words)
    raise ValueError("type not written by this peer: %x" % t)


def check_byte(data):
    return 0xFF - (sum(data) & 0xFF)


def padded(content):
    content += b"\0" if len(content) % 2 == 0 else b""
    return content + bytes([check_byte(content)])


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
        hvalues.append(decode(code, header[pos:pos + n], 0))
        pos += n
    samples = 0
    extra_type = 0
    for code, value in zip(hcodes, hvalues):
        if code & 0xFFF == 426:
            samples = int(value)
        if code & 0xFFF == 489:
            extra_type = int(value)
    records = []
    offset = hlen
    while offset + rlen <= len(raw):
        rec = raw[offset:offset + rlen]
        values, p = [], 0
        for code in rcodes:
            n = size_of(code, samples)
            values.append(decode(code, rec[p:p + n], samples))
            p += n
        extra = 0
        if extra_type:
            for code, value in zip(rcodes, values):
                if code & 0xFFF == 896:
                    extra = int(value)
        records.append({"position": offset, "valid": (sum(rec) + 1) % 256 == 0,
                        "values": values,
                        "extra": list(raw[offset + rlen:offset + rlen + extra])})
        offset += rlen + extra
    index = []
    idx_path = path[:path.rfind(".") + 1] + "i" + path[path.rfind(".") + 1:]
    try:
        data = open(idx_path, "rb").read()
        for i in range(len(data) // 16):
            index.append(list(struct.unpack(">IIII", data[16 * i:16 * i + 16])))
    except OSError:
        index = None
    out = ["name %s" % name.split(b"\0", 1)[0].decode("latin-1"),
           "version %s" % version.split(b"\0", 1)[0].decode("latin-1"),
           "sizes %d %d %d %s" % (fver, hlen, rlen, (sum(header) + 1) % 256 == 0)]
    out += ["header %04x %s" % (c, fmt(v)) for c, v in zip(hcodes, hvalues)]
    out.append("codes " + " ".join("%04x" % c for c in rcodes))
    for rec in records:
        line = "record %d %s %s" % (rec["position"], rec["valid"], " ".join(fmt(v) for v in rec["values"]))
        if rec["extra"]:
            line += " extra " + "".join("%02x" % b for b in rec["extra"])
        out.append(line)
    if index is not None:
        out += ["entry %d %d %d %d" % tuple(e) for e in index]
    print("\n".join(out))


def fmt(v):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, list):
        return "[" + ",".join(str(x) for x in v) + "]"
    return str(v)


def extra_block(extra):
    if "voltage" in extra:
        words = extra["voltage"]
        body = struct.pack(">%dh" % len(words), *words) + b"\x1e"
        return body + bytes([check_byte(body)])
    spec = extra["samples"]
    sets = spec["sets"]
    per = spec["per"]
    n1, n2, n3, n4 = [int(v * 10) for v in spec["n"]]
    head = struct.pack(">H", len(sets)) + b"".join(struct.pack(">H", i) for i, _ in sets)
    head += struct.pack(">HiHHiH", n1, per, n2, n3, spec.get("valid", per), n4) + b"\0"
    out = head + bytes([check_byte(head)])
    for _, samples in sets:
        block = struct.pack(">%dh" % per, *(list(samples) + [0] * per)[:per]) + b"\0"
        out += block + bytes([check_byte(block)])
    return out


def write(path):
    spec = json.load(sys.stdin)
    hcodes = [c for c, _ in spec["header"]]
    rcodes = spec["records"]["codes"]
    content = spec["name"].encode()[:10].ljust(10, b"\0")
    content += spec["version"].encode()[:6].ljust(6, b"\0")
    values = b"".join(encode(c, v, 0) for c, v in spec["header"])
    body = struct.pack(">H", len(hcodes)) + struct.pack(">%dH" % len(hcodes), *hcodes)
    body += struct.pack(">H", len(rcodes)) + struct.pack(">%dH" % len(rcodes), *rcodes)
    body += values
    vsize = sum(size_of(c, 0) for c in rcodes)
    rlen = vsize + (1 if vsize % 2 else 2)
    content_len = 22 + len(body)
    hlen = content_len + (1 if content_len % 2 else 2)
    header = padded(content + struct.pack(">HHH", 0, hlen, rlen) + body)
    out = bytearray(header)
    entries = []
    extras = spec["records"].get("extras", [])
    sizes = [i for i, c in enumerate(rcodes) if c & 0xFFF == 896]
    for n, row in enumerate(spec["records"]["rows"]):
        given = extras[n] if n < len(extras) else None
        row = list(row)
        if isinstance(given, dict):
            extra = extra_block(given)
            for i in sizes:
                row[i] = len(extra)
        elif given is not None:
            block = struct.pack(">%dh" % len(given), *given) + b"\x1e"
            extra = block + bytes([check_byte(block)])
        else:
            extra = b""
        rec = b"".join(encode(c, v, 0) for c, v in zip(rcodes, row))
        date = row[rcodes.index(0x1139)] if 0x1139 in rcodes else 0
        entries.append((date, 0, 0, len(out)))
        out += padded(rec) + extra
    open(path, "wb").write(bytes(out))
    idx_path = path[:path.rfind(".") + 1] + "i" + path[path.rfind(".") + 1:]
    with open(idx_path, "wb") as f:
        for e in sorted(entries):
            f.write(struct.pack(">IIII", *e))


if __name__ == "__main__":
    {"dump": dump, "write": write}[sys.argv[1]](sys.argv[2])
