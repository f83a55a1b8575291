#!/usr/bin/python3
"""A billing meter speaking IEC 870-5-102 on a serial port (a pty), for the
tests of the generic IEC meter driver.

Link layer: fixed frames 10 C A A CS 16 and variable frames
68 L L 68 C A A ASDU CS 16; the checksum is the byte sum from C. A frame with
a wrong checksum or link address gets no answer. Every SEND/CONFIRM (function
3) is confirmed with a fixed ACK and its answer queued; a class-2 request
(function 11) gets the next queued answer, or a fixed "no data" frame. A
class-2 request that repeats the last frame count bit (FCB) gets the last
answer again. Reset of the remote link (function 0) empties the queue and is
confirmed.

ASDU: type id, VSQ, COT, measuring-point address (2 bytes), record address,
objects. The session start (183) must carry the configured password, else it
is refused with COT 47 (bad password) and no other request is served.

Options:
  --link N --measure N --password N
  --clock Y,M,D,h,m,ms      the meter's clock (ms 0..59999)
  --period MIN              integration period in the configuration answer
  --powers C:ADDR=P,...     contracted-power objects of contract C
  --curve-variant TYPE      the curve request type id it serves (189, 122,
                            190 or 123); other curve types are refused
  --curve FILE              JSON list of intervals: {"end": [Y,M,D,h,m],
                            "values": [8 ints], "q": [8 ints]}; 189/122
                            answer those ending inside the window, 190/123
                            all of them (190 with an object range and a
                            window: those inside the window, one interval
                            per answer); an empty window answer is COT 18
  --curve-empty-ok          an empty window is confirmed (COT 7) and ends
                            at once (COT 10) instead
  --curve-stop-after N      a curve transfer breaks off after N answers of
                            intervals: the next one carries COT 44
  --curve-start-included    a window holds the interval ending at its start
                            too (after it, without this)
  --bills FILE              JSON list of closures {"record": 134..136,
                            "tariff": 20..29, "ae": [abs, inc, q], "ie":
                            [...], "ce": [...], "md": [v, [Y,M,D,h,m], q],
                            "exc": [v, q], "begin": [Y,M,D,h,m], "end": [...]};
                            an optional "answer_record" is the record
                            address its answer carries instead
 --overcount C              the contracted-power answer of contract C counts
                            one object more than it holds
  --short-clock             the clock answer is one byte short (with a
                            correct checksum over what it holds)
  --bad-checksum-clock      the clock answer carries a wrong checksum
  --lose N                  serves the Nth frame received but loses its
                            answer on the way back (repeatable)
  --log FILE                one line per request: "T <type id> COT <cot>
                            RA <record address> OBJ <hex of the objects>"
                            (the password bytes of 183 are never written)

  --modbus N                also a Modbus RTU slave at station N on the same
                            port (function 4 reads of input registers,
                            function 16 writes of holding registers and
                            function 5 coil writes); N must not be 16 or
                            104, the first bytes of the IEC frames
  --registers FILE          JSON object of input registers {"addr": value}
                            (16-bit values); registers not named read 0
  --modbus-silent           takes Modbus requests but never answers them
  Modbus requests are logged as "MB F4 R<first> N<count>",
  "MB F16 R<first> V<values,...>" and "MB F5 C<coil> V<0|1>".

  HEMUN and ZESUL meters:
  --model TEXT              the 12-character model text of the configuration
                            answer (bytes 213..224)
  --firmware A,B            the first two numbers of the firmware version
                            (bytes 229, 230); with 7,1 (premium) the period
                            moves from byte 72 to byte 71
  --outputs N               the outputs answer (type 235) counts N outputs,
                            each an entry of 12 bytes (number, function 5,
                            10 zero bytes); a write of outputs (type 237)
                            replaces them with the block and count written
  --refuse-outputs          a write of outputs is answered with COT 14
  --geo DRIFT,LAT,LON       the geographic data (type 247, objects 52 and
                            53); a write (type 249) replaces them
  --refuse-geo              a write of geographic data gets COT 47
  --reported-kind N         the answer to information object 49 (type 250)
  --channels C0,...,C7      the curve channel codes (type 247, object 55)
  --demand-unit N           the maximum-demand unit (type 247, object 57)

  --udp                     listens on UDP 127.0.0.1 at a port the system
                            chooses instead of a serial port (one frame or
                            more per datagram, answers to the sender);
                            prints "PORT <n>" before READY

Prints READY once the port is open.
"""
import argparse
import json
import os
import socket
import sys
import termios
import tty


def checksum(data):
    return sum(data) & 0xFF


def fixed(control, link):
    body = bytes([control, link & 0xFF, link >> 8])
    return b"\x10" + body + bytes([checksum(body)]) + b"\x16"


def variable(control, link, asdu, bad_sum=False):
    body = bytes([control, link & 0xFF, link >> 8]) + asdu
    s = checksum(body) ^ (0xFF if bad_sum else 0)
    return bytes([0x68, len(body), len(body), 0x68]) + body + bytes([s, 0x16])


def tag5(t):
    y, mo, d, h, mi = t
    return bytes([mi, h, d, mo, y % 100])


def le32(v):
    return (v & 0xFFFFFFFF).to_bytes(4, "little")


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc.to_bytes(2, "little")


class ModbusSlave:
    def __init__(self, args, log):
        self.station = args.modbus
        self.silent = args.modbus_silent
        self.log = log
        self.registers = {}
        if args.registers:
            self.registers = {int(k): int(v) & 0xFFFF for k, v in json.load(open(args.registers)).items()}

    def length(self, buf):
        """The length of the request at the start of buf, 0 while incomplete."""
        if len(buf) < 2:
            return 0
        if buf[1] == 16:
            return 9 + buf[6] if len(buf) >= 7 else 0
        return 8 if len(buf) >= 8 else 0

    def write_log(self, text):
        if self.log:
            self.log.write(text + "\n")
            self.log.flush()

    def request(self, f):
        if crc16(f[:-2]) != f[-2:]:
            return None
        function = f[1]
        address = int.from_bytes(f[2:4], "big")
        if function == 4:
            count = int.from_bytes(f[4:6], "big")
            self.write_log("MB F4 R%d N%d" % (address, count))
            data = b"".join(self.registers.get(address + i, 0).to_bytes(2, "big") for i in range(count))
            body = bytes([self.station, 4, len(data)]) + data
        elif function == 16:
            count = int.from_bytes(f[4:6], "big")
            values = [int.from_bytes(f[7 + 2 * i:9 + 2 * i], "big") for i in range(count)]
            self.write_log("MB F16 R%d V%s" % (address, ",".join(str(v) for v in values)))
            body = f[:6]
        elif function == 5:
            self.write_log("MB F5 C%d V%d" % (address, 1 if f[4] == 0xFF else 0))
            body = f[:6]
        else:
            body = bytes([self.station, function | 0x80, 1])
        if self.silent:
            return None
        return body + crc16(body)


def parse_tag(b):
    return ((b[4] & 0x7F) + 2000, b[3] & 0x0F, b[2] & 0x1F, b[1] & 0x1F, b[0] & 0x3F)


class Meter:
    def __init__(self, args):
        self.a = args
        self.queue = []
        self.last_answer = None
        self.last_fcb = None
        self.session = False
        self.log = open(args.log, "a") if args.log else None
        self.curve = json.load(open(args.curve)) if args.curve else []
        self.bills = json.load(open(args.bills)) if args.bills else []
        self.outputs_count = args.outputs
        self.outputs_block = b"".join(bytes([i + 1, 5]) + bytes(10) for i in range(args.outputs))
        self.geo = [int(x) for x in args.geo.split(",")]

    def asdu(self, type_id, vsq, cot, record, objects=b""):
        m = self.a.measure
        return bytes([type_id, vsq, cot, m & 0xFF, m >> 8, record]) + objects

    def answer(self, asdu, bad_sum=False, cut=0):
        frame = variable(0x08, self.a.link, asdu, bad_sum)
        if cut:
            # A frame that announces its length but holds fewer bytes.
            frame = frame[:-cut]
        self.queue.append(frame)

    def user_data(self, asdu):
        t, vsq, cot, record = asdu[0], asdu[1], asdu[2], asdu[5]
        objects = asdu[6:]
        shown = b"" if t == 183 else objects
        if self.log:
            self.log.write("T %d COT %d RA %d OBJ %s\n" % (t, cot, record, shown.hex()))
            self.log.flush()
        if t == 183:
            password = int.from_bytes(objects[:4], "little") if len(objects) >= 4 else -1
            self.session = password == self.a.password
            self.answer(self.asdu(t, vsq, 7 if self.session else 47, 0))
            return
        if t == 187:
            self.session = False
            self.answer(self.asdu(t, 0, 7, 0))
            return
        if not self.session:
            self.answer(self.asdu(t, vsq, 47, record))
            return
        if t == 103:
            y, mo, d, h, mi, ms = self.a.clock
            body = bytes([ms & 0xFF, ms >> 8, mi, h, d, mo, y % 100])
            if self.a.short_clock:
                self.answer(self.asdu(72, 1, 5, 0, body[:-1]))
            else:
                self.answer(self.asdu(72, 1, 5, 0, body), bad_sum=self.a.bad_checksum_clock)
        elif t == 141:
            objects = bytearray(261 - 4 - 3 - 6 - 2)
            # Offsets in the frame: 16 version, 17 serial, 55.. ratios, 72 period.
            def put(offset, data):
                objects[offset - 13:offset - 13 + len(data)] = data
            put(16, bytes([23]))
            put(17, le32(123456789))
            for i, v in enumerate([220000, 1100, 50, 5]):
                put(55 + 4 * i, le32(v))
            premium = self.a.firmware[:2] == [7, 1]
            put(71 if premium else 72, bytes([self.a.period]))
            if self.a.model:
                put(213, self.a.model.encode("ascii")[:12].ljust(12, b" "))
            put(229, bytes(self.a.firmware))
            self.answer(self.asdu(142, 1, 5, 0, bytes(objects)))
        elif t == 185:
            objects = tag5((2024, 1, 1, 0, 0)) + tag5((2024, 6, 1, 0, 0))
            self.answer(self.asdu(131, 1, 5, 0, objects))
        elif t == 144:
            # Record 134..136 names contracts 1..3 (KOVU); 11..13 as well
            # (the generic IEC meter).
            contract = record - 133 if record >= 134 else record - 10
            objs = self.a.powers.get(contract, [])
            body = b"".join(bytes([addr]) + le32(p) for addr, p in objs)
            count = len(objs) + (1 if contract == self.a.overcount else 0)
            self.answer(self.asdu(145, count, 5, record, body))
        elif t == 235:
            self.answer(self.asdu(236, self.outputs_count, 5, 0, self.outputs_block or bytes(2)))
        elif t == 237:
            if self.a.refuse_outputs:
                self.answer(self.asdu(t, vsq, 14, 0))
            else:
                self.outputs_count, self.outputs_block = vsq, bytes(objects)
                self.answer(self.asdu(t, vsq, 7, 0))
        elif t == 247 and objects[:2] == b"\x34\x35":
            drift, lat, lon = self.geo
            body = bytes([52]) + (drift & 0xFFFF).to_bytes(2, "little") + bytes([53])
            body += (lat & 0xFFFF).to_bytes(2, "little") + (lon & 0xFFFF).to_bytes(2, "little")
            self.answer(self.asdu(248, 2, 5, 0, body))
        elif t == 249:
            if self.a.refuse_geo or len(objects) < 8:
                self.answer(self.asdu(t, vsq, 47, 0))
            else:
                signed = lambda b: int.from_bytes(b, "little", signed=True)
                self.geo = [int.from_bytes(objects[1:3], "little"), signed(objects[4:6]), signed(objects[6:8])]
                self.answer(self.asdu(t, vsq, 7, 0))
        elif t == 250 and objects[:1] == b"\x31":
            self.answer(self.asdu(251, 1, 5, 0, bytes([49, self.a.reported_kind])))
        elif t == 247 and objects[:1] == b"\x37":
            self.answer(self.asdu(248, 1, 5, 0, bytes([55]) + bytes(self.a.channels)))
        elif t == 247 and objects[:1] == b"\x39":
            self.answer(self.asdu(248, 1, 5, 0, bytes([57, self.a.demand_unit, 0, 0])))
        elif t in (189, 122, 190, 123):
            self.curve_answer(t, objects)
        elif t == 134:
            self.record = record
            self.bill_answer(objects)
        else:
            self.answer(self.asdu(t, vsq, 44, record))

    def curve_window(self, start, end):
        # The intervals ending in the window: after its start, or from its
        # start on with --curve-start-included (as some meters read it).
        if self.a.curve_start_included:
            return [c for c in self.curve if start <= tuple(c["end"]) <= end]
        return [c for c in self.curve if start < tuple(c["end"]) <= end]

    def curve_answer(self, t, objects):
        if t != self.a.curve_variant:
            self.answer(self.asdu(t, 1, 44, 12))
            return
        if t in (189, 122):
            skip = 1 if t == 189 else 2
            start, end = parse_tag(objects[skip:skip + 5]), parse_tag(objects[skip + 5:skip + 10])
            rows = self.curve_window(start, end)
        elif len(objects) >= 12:
            # An object range, then the time range.
            start, end = parse_tag(objects[2:7]), parse_tag(objects[7:12])
            rows = self.curve_window(start, end)
        else:
            rows = self.curve
        if not rows:
            if self.a.curve_empty_ok:
                self.answer(self.asdu(t, 1, 7, 12))
                self.answer(self.asdu(t, 1, 10, 12))
            else:
                self.answer(self.asdu(t, 1, 18, 12))
            return
        self.answer(self.asdu(t, 1, 7, 12))
        ranged = t == 190 and len(objects) >= 12
        answers = []
        if t in (122, 123) or ranged:
            for c in rows:
                body = b"".join(bytes([i + 1]) + le32(c["values"][i]) + bytes([c["q"][i]]) for i in range(8))
                answers.append(self.asdu(8, 8, 5, 12, body + tag5(c["end"])))
        else:
            for i in range(0, len(rows), 4):
                body = b""
                for c in rows[i:i + 4]:
                    body += b"\x00" + b"".join(le32(c["values"][k]) + bytes([c["q"][k]]) for k in range(8))
                    body += tag5(c["end"])
                answers.append(self.asdu(11, 8, 5, 12, body))
        stop = self.a.curve_stop_after
        if stop is not None and stop < len(answers):
            for asdu in answers[:stop]:
                self.answer(asdu)
            self.answer(self.asdu(t, 1, 44, 12))
            return
        for asdu in answers:
            self.answer(asdu)
        self.answer(self.asdu(t, 1, 10, 12))

    def bill_answer(self, objects):
        record = self.record
        start, end = parse_tag(objects[0:5]), parse_tag(objects[5:10])
        rows = [b for b in self.bills if b["record"] == record and start <= tuple(b["begin"]) < end]
        if not rows:
            self.answer(self.asdu(134, 1, 18, record))
            return
        self.answer(self.asdu(134, 1, 7, record))
        for b in rows:
            body = bytes([b["tariff"]])
            for k in ("ae", "ie", "ce"):
                body += le32(b[k][0]) + le32(b[k][1]) + bytes([b[k][2]])
            body += bytes(10)
            body += le32(b["md"][0]) + tag5(b["md"][1]) + bytes([b["md"][2]])
            body += le32(b["exc"][0]) + bytes([b["exc"][1]])
            body += tag5(b["begin"]) + tag5(b["end"])
            self.answer(self.asdu(136, 1, 5, b.get("answer_record", b["record"]), body))
        self.answer(self.asdu(134, 1, 10, record))

    def frame(self, f):
        if f[0] == 0x10:
            control, link = f[1], f[2] | (f[3] << 8)
            if checksum(f[1:4]) != f[4]:
                return None
        else:
            control, link = f[4], f[5] | (f[6] << 8)
            if checksum(f[4:-2]) != f[-2]:
                return None
        if link != self.a.link:
            return None
        function = control & 0x0F
        fcb = (control >> 5) & 1
        if function == 0:
            self.queue = []
            self.last_answer = None
            self.last_fcb = None
            return fixed(0x00, self.a.link)
        if function == 3:
            self.user_data(f[7:-2])
            self.last_fcb = fcb
            return fixed(0x00, self.a.link)
        if function == 11:
            if self.last_fcb is not None and fcb == self.last_fcb and self.last_answer is not None:
                return self.last_answer
            self.last_fcb = fcb
            self.last_answer = self.queue.pop(0) if self.queue else fixed(0x09, self.a.link)
            return self.last_answer
        return fixed(0x01, self.a.link)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("port", nargs="?")
    p.add_argument("--udp", action="store_true")
    p.add_argument("--model", default="")
    p.add_argument("--firmware", default="0,0,0")
    p.add_argument("--outputs", type=int, default=0)
    p.add_argument("--refuse-outputs", action="store_true")
    p.add_argument("--geo", default="0,0,0")
    p.add_argument("--refuse-geo", action="store_true")
    p.add_argument("--reported-kind", type=int, default=0)
    p.add_argument("--channels", default="0,0,0,0,0,0,0,0")
    p.add_argument("--demand-unit", type=int, default=0)
    p.add_argument("--link", type=int, default=1)
    p.add_argument("--measure", type=int, default=1)
    p.add_argument("--password", type=int, default=0)
    p.add_argument("--clock", default="2024,3,15,10,20,59900")
    p.add_argument("--period", type=int, default=60)
    p.add_argument("--powers", default="")
    p.add_argument("--curve-variant", type=int, default=189)
    p.add_argument("--curve")
    p.add_argument("--curve-empty-ok", action="store_true")
    p.add_argument("--curve-stop-after", type=int)
    p.add_argument("--curve-start-included", action="store_true")
    p.add_argument("--bills")
    p.add_argument("--overcount", type=int, default=0)
    p.add_argument("--short-clock", action="store_true")
    p.add_argument("--bad-checksum-clock", action="store_true")
    p.add_argument("--lose", type=int, action="append", default=[])
    p.add_argument("--log")
    p.add_argument("--modbus", type=int, default=0)
    p.add_argument("--registers")
    p.add_argument("--modbus-silent", action="store_true")
    args = p.parse_args()
    args.clock = [int(x) for x in args.clock.split(",")]
    args.firmware = [int(x) for x in args.firmware.split(",")]
    args.channels = [int(x) for x in args.channels.split(",")][:8]
    powers = {}
    for item in filter(None, args.powers.split(",")):
        contract, rest = item.split(":")
        addr, power = rest.split("=")
        powers.setdefault(int(contract), []).append((int(addr), int(power)))
    args.powers = powers
    meter = Meter(args)
    modbus = ModbusSlave(args, meter.log) if args.modbus else None
    if args.udp:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("127.0.0.1", 0))
        print("PORT %d" % sock.getsockname()[1], flush=True)
        peer = [None]

        def receive():
            data, peer[0] = sock.recvfrom(4096)
            return data

        def send(data):
            sock.sendto(data, peer[0])

    else:
        if not args.port:
            p.error("a serial port or --udp is needed")
        fd = os.open(args.port, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd, termios.TCSANOW)

        def receive():
            return os.read(fd, 512)

        def send(data):
            os.write(fd, data)

    print("READY", flush=True)
    buf = b""
    count = 0
    while True:
        chunk = receive()
        if not chunk and not args.udp:
            return
        buf += chunk
        while buf:
            if modbus and buf[0] == modbus.station:
                n = modbus.length(buf)
                if n == 0:
                    break
                f, buf = buf[:n], buf[n:]
                out = modbus.request(f)
                if out:
                    send(out)
                continue
            if buf[0] == 0x10:
                if len(buf) < 6:
                    break
                f, buf = buf[:6], buf[6:]
            elif buf[0] == 0x68:
                if len(buf) < 2 or len(buf) < buf[1] + 6:
                    break
                n = buf[1] + 6
                f, buf = buf[:n], buf[n:]
            else:
                buf = buf[1:]
                continue
            count += 1
            out = meter.frame(f)
            if out and count not in args.lose:
                send(out)


if __name__ == "__main__":
    try:
        main()
    except (KeyboardInterrupt, OSError):
        sys.exit(0)
