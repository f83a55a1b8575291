#!/usr/bin/python3
"""A device on a serial port (a pty) for the line tests.

--zelbus: answers ASCII bus requests "$<station><command><check>\\n" by
command: VER a version text, BSY/bsy a refusal in upper/lower case, CMD a
text without ACK, ACK an acknowledgement, LEN an answer one byte short, LOW
an answer with lower-case check digits, anything else a bad sum.

--iec: an IEC 870-5-102 meter at link address 1 that prints the control
byte of every request it receives ("C 5b") and confirms it with a fixed
frame, except the request numbers given with --silent-on, which it leaves
unanswered.

--controller: a demand controller at station 1 (--station N) that speaks
Modbus RTU for its registers (functions 3 and 4, from --registers
FIRST=V,V,...) and frames of its own form, 8 bytes each: function 2 with
55 55 FF FF answers its maximum and average demand (--demand MAX,AVG),
function 1 with 00 05 55 55 its relay state byte (--relays N), functions
5, 6 and 8 are echoed (function 14 frames, 10 bytes with a register and
four data bytes, are answered with their first 6 bytes), function 7 is echoed and writes its value to the
register that --map WRITE=READ names (none: the register written). Input
registers (function 4) come from --inputs FIRST=V,V,... where given, else
from --registers. Every request is appended to the --log file, before it is
answered, as "REQ" and its bytes in hex ("REQ 01 05 00 02 ff ff ...");
--silent-write ADDRESS leaves the function-7 writes of that register
unanswered.

--analyser: a MOROD/DILIS analyser that answers one protocol at a time:
Modbus RTU (function 4 reads of --registers, function 6) until a function-6
write of 0 to register 0 switches it to ZelBus, ZelBus ("$", station, text,
sum, LF) until "MBS" switches it back. --start zelbus starts in ZelBus;
--answer CMD=TEXT replaces an answer text, --bad-sum CMD sends that answer
with a wrong sum, --silent-once CMD leaves its first request unanswered. Every request goes to --log: "zel <text>", "read <first>
<count>", "write6 <register> <value>", or "ignored ..." for a request of the
protocol the device is not in.

Prints READY once the port is open.
"""
import argparse
import os
import struct
import sys
import termios
import tty


def zel(text, lower=False):
    s = sum(text.encode()) & 0xFF
    return (text + ("%02x" if lower else "%02X") % s + "\n").encode()


def zelbus(fd):
    buf = b""
    while True:
        chunk = os.read(fd, 256)
        if not chunk:
            return
        buf += chunk
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            command = line[3:-2].decode(errors="replace")
            answers = {
                "VER": zel("$01V1.2"),
                "BSY": zel("$01BUSY"),
                "bsy": zel("$01busy"),
                "CMD": zel("$01NAK"),
                "ACK": zel("$01ACK"),
                "LEN": zel("$01V1."),
                "LOW": zel("$01V1.2", lower=True),
            }
            os.write(fd, answers.get(command, b"$01XX00\n"))


def iec(fd, silent):
    buf = b""
    count = 0
    while True:
        chunk = os.read(fd, 256)
        if not chunk:
            return
        buf += chunk
        while buf:
            if buf[0] == 0x10 and len(buf) >= 6:
                frame, buf = buf[:6], buf[6:]
                control = frame[1]
            elif buf[0] == 0x68 and len(buf) >= 2 and len(buf) >= buf[1] + 6:
                n = buf[1] + 6
                frame, buf = buf[:n], buf[n:]
                control = frame[4]
            elif buf[0] not in (0x10, 0x68):
                buf = buf[1:]
                continue
            else:
                break
            count += 1
            print("C %02x" % control, flush=True)
            if count not in silent:
                os.write(fd, bytes([0x10, 0x00, 0x01, 0x00, 0x01, 0x16]))


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def controller(fd, station, registers, inputs, demand, relays, silent, maps, log):
    buf = b""
    while True:
        chunk = os.read(fd, 256)
        if not chunk:
            return
        buf += chunk
        while len(buf) >= 8:
            # Function 14 frames carry a register and four data bytes.
            size = 10 if buf[1] == 14 else 8
            if len(buf) < size:
                break
            frame = buf[:size]
            if frame[0] != station or crc16(frame[:size - 2]) != frame[size - 2:size]:
                buf = buf[1:]
                continue
            buf = buf[size:]
            if log:
                with open(log, "a") as out:
                    out.write("REQ " + " ".join("%02x" % b for b in frame) + "\n")
            function = frame[1]
            a = (frame[2] << 8) | frame[3]
            b = (frame[4] << 8) | frame[5]
            if function in (3, 4):
                bank = inputs if function == 4 else {}
                data = b"".join(struct.pack(">H", bank.get(a + i, registers.get(a + i, 0))) for i in range(b))
                answer = bytes([station, function, len(data)]) + data
            elif function == 2 and frame[2:6] == bytes([0x55, 0x55, 0xFF, 0xFF]):
                answer = bytes([station, 2, 4]) + struct.pack(">HH", *demand)
            elif function == 1 and frame[2:6] == bytes([0x00, 0x05, 0x55, 0x55]):
                answer = bytes([station, 1, relays])
            elif function == 7:
                if a in silent:
                    continue
                registers[maps.get(a, a)] = b
                answer = frame[:6]
            elif function in (5, 6, 8, 14):
                answer = frame[:6]
            else:
                continue
            os.write(fd, answer + crc16(answer))
ANALYSER_ANSWERS = {
    "VER": "MN0A",
    "RPE": "1521",
    "TAR": "00010",
    "RRT": "00040011000500",
    "RCA": "35000001000000000100000500" + "0" * 24,
    "RCC": "00000000000" + "16000002000",
    "RDA": "0116000000000" + "0008000000010",
    "RFE": "000100000000200000",
    "RWHX3": "".join("%09d%09d" % (1000 + t, 2000 + t) for t in range(3)),
    "RLHX3": "".join("%09d%09d" % (3000 + t, 4000 + t) for t in range(3)),
    "RCHX3": "".join("%09d%09d" % (5000 + t, 6000 + t) for t in range(3)),
    "RWHX0": "%09d%09d" % (1000, 2000),
    "RLHX0": "%09d%09d" % (3000, 4000),
    "RCHX0": "%09d%09d" % (5000, 6000),
    "RRS": "00000" + "9600" + "0000",
}


def analyser(fd, args):
    log = open(args.log, "a", buffering=1) if args.log else None

    def note(text):
        if log:
            log.write(text + "\n")

    answers = dict(ANALYSER_ANSWERS)
    for item in args.answer:
        command, text = item.split("=", 1)
        answers[command] = text
    registers = {}
    for item in args.registers:
        first, values = item.split("=", 1)
        for i, v in enumerate(values.split(",")):
            registers[int(first) + i] = int(v) & 0xFFFF
    zelbus_mode = args.start == "zelbus"
    buf = b""
    while True:
        chunk = os.read(fd, 512)
        if not chunk:
            return
        buf += chunk
        while buf:
            if zelbus_mode and buf[:1] != b"$":
                # A Modbus frame sent to a device in ZelBus is ignored.
                if len(buf) < 8:
                    break
                if crc16(buf[:6]) == buf[6:8]:
                    note("ignored modbus %d" % buf[1])
                    buf = buf[8:]
                else:
                    buf = buf[1:]
                continue
            if zelbus_mode or buf[:1] == b"$":
                if b"\n" not in buf:
                    break
                line, buf = buf.split(b"\n", 1)
                start = line.find(b"$")
                if start < 0:
                    note("ignored bytes")
                    continue
                line = line[start:]
                text = line[3:-2].decode(errors="replace")
                if not zelbus_mode:
                    note("ignored zel " + text)
                    continue
                note("zel " + text)
                station = line[1:3].decode(errors="replace")
                command = text
                for known in ("WRT", "WPE", "WCC", "WCA", "WDA", "WCEX3", "WCeX3", "WCE", "WCe", "WRS"):
                    if text.startswith(known):
                        command = known
                        break
                if command == "INI":
                    os.write(fd, b"\n")
                    continue
                if command in ("CMD", "MBS") or command.startswith("W"):
                    reply = "ACK"
                else:
                    reply = answers.get(command)
                if reply is None:
                    continue
                if command in args.silent_once:
                    args.silent_once.remove(command)
                    continue
                frame = "$" + station + reply
                total = sum(frame.encode()) & 0xFF
                if command in args.bad_sum:
                    total = (total + 1) & 0xFF
                os.write(fd, (frame + "%02X" % total + "\n").encode())
                if command == "MBS":
                    zelbus_mode = False
            else:
                if len(buf) < 8:
                    break
                frame, buf = buf[:8], buf[8:]
                if crc16(frame[:6]) != frame[6:8]:
                    note("ignored bytes")
                    buf = b""
                    continue
                function = frame[1]
                first = frame[2] << 8 | frame[3]
                value = frame[4] << 8 | frame[5]
                if function == 4:
                    note("read %d %d" % (first, value))
                    data = b"".join(
                        (registers.get(first + i, 0)).to_bytes(2, "big") for i in range(value))
                    reply = bytes([frame[0], 4, len(data)]) + data
                    os.write(fd, reply + crc16(reply))
                elif function == 6:
                    note("write6 %d %d" % (first, value))
                    os.write(fd, frame)
                    if first == 0 and value == 0:
                        zelbus_mode = True
                else:
                    note("ignored modbus %d" % function)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port")
    parser.add_argument("--zelbus", action="store_true")
    parser.add_argument("--iec", action="store_true")
    parser.add_argument("--silent-on", type=int, action="append", default=[])
    parser.add_argument("--controller", action="store_true")
    parser.add_argument("--station", type=int, default=1)
    parser.add_argument("--registers", action="append", default=[])
    parser.add_argument("--demand", default="0,0")
    parser.add_argument("--relays", type=lambda v: int(v, 0), default=0)
    parser.add_argument("--silent-write", type=int, action="append", default=[])
    parser.add_argument("--inputs", action="append", default=[])
    parser.add_argument("--map", action="append", default=[])
    parser.add_argument("--log", default="")
    parser.add_argument("--analyser", action="store_true")
    parser.add_argument("--start", default="modbus")
    parser.add_argument("--answer", action="append", default=[])
    parser.add_argument("--bad-sum", action="append", default=[])
    parser.add_argument("--silent-once", action="append", default=[])
    args = parser.parse_args()
    fd = os.open(args.port, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd, termios.TCSANOW)
    print("READY", flush=True)
    if args.controller:
        def table(settings):
            out = {}
            for setting in settings:
                first, values = setting.split("=", 1)
                for i, v in enumerate(values.split(",")):
                    out[int(first, 0) + i] = int(v, 0)
            return out
        maps = {}
        for setting in args.map:
            write, read = setting.split("=", 1)
            maps[int(write, 0)] = int(read, 0)
        demand = [int(v, 0) for v in args.demand.split(",")]
        controller(fd, args.station, table(args.registers), table(args.inputs), demand, args.relays,
                   set(args.silent_write), maps, args.log)
    elif args.analyser:
        analyser(fd, args)
    elif args.zelbus:
        zelbus(fd)
    else:
        iec(fd, set(args.silent_on))


if __name__ == "__main__":
    try:
        main()
    except (KeyboardInterrupt, OSError):
        sys.exit(0)
