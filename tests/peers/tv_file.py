#!/usr/bin/python3
"""An independent reader and writer of the TVF and TVV data files for tests.

Usage:
  tv_file.py dump PATH     prints the file (and a TVV file's index), one item
                           a line: "header ...", "fields ...", "record ...",
                           "index ...", "trailing N"
  tv_file.py write PATH    writes a file (and a TVV index) from JSON on stdin

Check byte: 0xFF - (sum of the bytes before it) mod 256. Date-time: year
(>H), month, day, milliseconds of the day (>I). Field word (>I): id in the
bits idBits..31, size in the bits below.

TVF header: length (>I), 0, version (3 bytes), writer tag (>i), idBits,
record length (>I), n (>I), n field words, check byte. Records: date-time,
period (>i), the fields, check byte.
TVV header: 14 (>I), 1, version (3 bytes), tag (>i), idBits, check byte.
Records: length (>I), date-time, period (>i), (word, value) entries, check
byte. Index ("x.tvv" -> "x.itvv"): date-time, position (>I), check byte.

Input of "write":
  {"kind": "tvf"|"tvv", "tag": -1, "idBits": 16,
   "fields": [[id, size], ...]                      (tvf only)
   "records": [{"date": [y, mo, d, ms], "period": s,
                "values": [[id, "i"|"u"|"d"|"t", value, size], ...]}]}
"i" signed, "u" unsigned big-endian integers of the size, "d" a little-endian
double (size 8), "t" a UTF-8 text right-aligned in the size (tvf) or of its
own length (tvv). TVV index entries are written sorted by date.
"""
import json
import struct
import sys


def check_byte(data):
    return 0xFF - (sum(data) & 0xFF)


def ok(block):
    return (sum(block) + 1) & 0xFF == 0


def date_bytes(d):
    return struct.pack(">HBBI", *d)


def date_of(b):
    return list(struct.unpack(">HBBI", b[:8]))


def value_bytes(kind, value, size):
    if kind == "i":
        return (value % (1 << (8 * size))).to_bytes(size, "big")
    if kind == "u":
        return value.to_bytes(size, "big")
    if kind == "d":
        return struct.pack("<d", value)
    raw = value.encode("utf-8")
    return raw if size is None else raw[:size].rjust(size, b"\0")


def write(path, spec):
    bits = spec.get("idBits", 16)
    tag = spec.get("tag", -1)
    mask = (1 << bits) - 1
    if spec["kind"] == "tvf":
        fields = spec["fields"]
        rlen = 12 + sum(s for _, s in fields) + 1
        head = struct.pack(">IB3siBII", 22 + 4 * len(fields), 0, b"\1\0\0", tag, bits, rlen, len(fields))
        head += b"".join(struct.pack(">I", (i << bits) | s) for i, s in fields)
        out = head + bytes([check_byte(head)])
        for r in spec["records"]:
            body = date_bytes(r["date"]) + struct.pack(">i", r["period"])
            by_id = {v[0]: v for v in r["values"]}
            for i, s in fields:
                v = by_id.get(i)
                body += value_bytes(v[1], v[2], s) if v else bytes(s)
            out += body + bytes([check_byte(body)])
        open(path, "wb").write(out)
        return
    head = struct.pack(">IB3siB", 14, 1, b"\1\0\0", tag, bits)
    out = head + bytes([check_byte(head)])
    entries = []
    for r in spec["records"]:
        body = date_bytes(r["date"]) + struct.pack(">i", r["period"])
        for i, kind, value, size in r["values"]:
            raw = value_bytes(kind, value, None if kind == "t" else size)
            body += struct.pack(">I", (i << bits) | (len(raw) & mask)) + raw
        rec = struct.pack(">I", len(body) + 5) + body
        rec += bytes([check_byte(rec)])
        entries.append((r["date"], len(out)))
        out += rec
    open(path, "wb").write(out)
    index = b""
    for d, pos in sorted(entries, key=lambda e: e[0]):
        e = date_bytes(d) + struct.pack(">I", pos)
        index += e + bytes([check_byte(e)])
    open(index_name(path), "wb").write(index)


def index_name(path):
    slash = path.rfind("/")
    dot = path.rfind(".")
    if dot < 0 or dot < slash:
        return path + "i"
    return path[:dot + 1] + "i" + path[dot + 1:]


def dump(path):
    raw = open(path, "rb").read()
    hlen = struct.unpack(">I", raw[:4])[0]
    head = raw[:hlen]
    res = {"headerLength": hlen, "headerOk": ok(head), "kind": head[4],
           "version": int.from_bytes(head[5:8], "big"),
           "tag": struct.unpack(">i", head[8:12])[0], "idBits": head[12]}
    bits = head[12]
    mask = (1 << bits) - 1
    if head[4] == 0:
        rlen, n = struct.unpack(">II", head[13:21])
        words = struct.unpack(">%dI" % n, head[21:21 + 4 * n])
        fields = [[w >> bits, w & mask] for w in words]
        res.update(recordLength=rlen, fields=fields, records=[])
        pos = hlen
        while pos + rlen <= len(raw):
            rec = raw[pos:pos + rlen]
            vals, at = [], 12
            for i, s in fields:
                vals.append([i, rec[at:at + s].hex()])
                at += s
            res["records"].append({"date": date_of(rec), "period": struct.unpack(">i", rec[8:12])[0],
                                   "ok": ok(rec), "values": vals})
            pos += rlen
        res["trailing"] = len(raw) - pos
    else:
        res["records"] = []
        pos = hlen
        while pos + 4 <= len(raw):
            length = struct.unpack(">I", raw[pos:pos + 4])[0]
            rec = raw[pos:pos + length]
            if length < 17 or len(rec) < length:
                break
            vals, at = [], 16
            while at + 4 <= length - 1:
                w = struct.unpack(">I", rec[at:at + 4])[0]
                s = w & mask
                vals.append([w >> bits, rec[at + 4:at + 4 + s].hex()])
                at += 4 + s
            res["records"].append({"position": pos, "length": length, "date": date_of(rec[4:]),
                                   "period": struct.unpack(">i", rec[12:16])[0], "ok": ok(rec),
                                   "values": vals})
            pos += length
        res["trailing"] = len(raw) - pos
        try:
            idx = open(index_name(path), "rb").read()
        except OSError:
            idx = None
        res["index"] = None if idx is None else [
            {"date": date_of(idx[i:i + 13]), "position": struct.unpack(">I", idx[i + 8:i + 12])[0],
             "ok": ok(idx[i:i + 13])} for i in range(0, len(idx) - len(idx) % 13, 13)]
    print("header length=%d ok=%d kind=%d version=%d tag=%d idBits=%d" % (
        hlen, res["headerOk"], res["kind"], res["version"], res["tag"], bits))
    if "fields" in res:
        print("fields " + " ".join("%d:%d" % (i, s) for i, s in res["fields"]) + " recordLength=%d" % res["recordLength"])
    for r in res["records"]:
        print("record %04d-%02d-%02d+%d period=%d ok=%d%s values %s" % (
            *r["date"], r["period"], r["ok"], (" at=%d length=%d" % (r["position"], r["length"])) if "position" in r else "",
            " ".join("%d:%s" % (i, v) for i, v in r["values"])))
    for e in res.get("index") or []:
        print("index %04d-%02d-%02d+%d at=%d ok=%d" % (*e["date"], e["position"], e["ok"]))
    print("trailing %d" % res["trailing"])


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        write(sys.argv[2], json.load(sys.stdin))
