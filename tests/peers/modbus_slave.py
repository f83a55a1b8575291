#!/usr/bin/python3
"""Modbus slave for the line tests.

Serves station 1 (another with "--station N") with holding and input
registers 0..99, register i holding
0x1000 + i, except registers 10 and 11, which hold 16712 and 0 (the float
12.5).

  modbus_slave.py --rtu PATH [--mode MODE]      RTU on a serial device (a pty)
  modbus_slave.py --tcp [--framer rtu] [--mode MODE]
                                                Modbus/TCP (or RTU frames on
                                                TCP) on 127.0.0.1, port chosen
                                                by the system and printed as
                                                "PORT n"
  modbus_slave.py --udp --framer rtu            RTU frames in UDP datagrams,
                                                printed as "PORT n"

In mode "good", "--registers FIRST=V,V,..." puts the values (decimal or
0x hex, 0 to 65535) into the holding and input registers from FIRST on, the
store growing to hold them, and "--bits FIRST=B,B,..." puts 0 or 1 into the
coils and discrete inputs from FIRST on, in a store of 100 bits or as many
as the values need; both may be repeated. Reads outside a store answer
exception 2. "--read-functions 3[,4...]" answers only the listed read
functions (1 to 4) and exception 2 to the other reads; writes are always
served. "--log FILE" appends one line per request to FILE as it is served:
"fc F addr A count N", and for a write also "set F addr A values V,V,...".
"--station N" serves station N as well (its own copy of the
stores; may be repeated), and "--log-writes" prints every register write as
"WRITE station first value,value,..." on standard output. A setting written
"N:FIRST=V,V,..." (registers or bits) applies to station N only, and with
"--log-stations" each request log line starts with "st N ". "--broadcast"
(RTU) serves writes to station 0 on every station without an answer, and
logs "broadcast F" (the function) before such a request's lines. "--inputs
[N:]FIRST=V,V,..." puts values into the input registers only (without
"--one-bank"), after the "--registers" settings. "--absent F:FIRST=COUNT"
makes every read of function F (1 to 4) that touches one of the COUNT
addresses from FIRST answer exception 2, as a device without that register
(writes are still served); it may be repeated. "--refuse F:FIRST=COUNT" does
the same to the writes of function F (5, 6, 15 or 16), as a device that
turns a write of those registers down. "--refuse-once F:FIRST=COUNT" turns
down only the first such write; the later ones are served.

A pointer table stands for a device that shows a long table through two
registers: "--pointer PTR=DATA" makes every write of a value P to the
register PTR (function 6 or 16) set the register DATA, in the holding and
the input registers, to entry P of the table; "--pointed P=V,V,..." puts
the values into the table from entry P on (repeatable; entries never set
read 0). "--pointed-words PTR=V,V,..." gives the pointer register PTR a
table of its own whose entry i is selected by the word ((8 i + 7) << 8) |
0xFF (0x07FF for entry 0), as a relay that shows each table through one
register (PTR=PTR).

A file-record store stands for a device that keeps files read with
function 20 (read file record): "--file-record BASE=PATH@REG" serves the
bytes of the file PATH, read again at every request so that a file that
grows is seen, as 16-bit words: word w is record w mod 10000 of file number
BASE + w div 10000. The input registers REG to REG+2 then read BASE and the
file's length in words (32 bits, high word first). A request past the end
of the file answers exception 2; each is logged "fc 20 file F record R
count N". "--erase-coil C=PATH" empties the file when coil C is written on
(function 5). Both may be repeated.

The pymodbus slave also takes the set-up unlock frame of function 0x28
(a function-16 shaped request: address, count, byte count, values), logs it
as "fc 40 addr A values V,V,..." and answers with its address and count.

With "--one-bank" the holding and input registers are one store, as a
controller whose written registers (function 16) read back through function
4. FIRST may be decimal or 0x hex.

With "--control" (Modbus/TCP, mode "good") a test steers the slave while it
runs, as a meter whose counter moves, goes quiet or is replaced: after the
"PORT n" line it prints "CONTROL m", a second port of 127.0.0.1 that takes one
command a line and answers each with "OK" (or "ERROR <why>") once it holds:
  set N FIRST=V,V,...   puts the values into station N's holding and input
                        registers from FIRST on
  silent N              station N answers nothing from now on
  answer N              station N answers again
  refuse N FIRST COUNT  station N answers exception 2 to every read
                        (functions 1 to 4) that touches one of the COUNT
                        registers from FIRST, as a device that turns a
                        part of its map down; it may be repeated
  accept N              station N serves those reads again
A request to a station the slave does not serve, or to a silent one, then
gets no answer at all (a gateway whose device is off).

"--port N" (Modbus/TCP, mode "good") listens on port N of 127.0.0.1 instead
of one the system chooses: a slave started again on the port its stopped
predecessor printed, as a meter switched off and on again.

Mode "good" (the default) runs pymodbus. Every other mode is a small slave
of our own over the same frames that misbehaves on purpose:
  exception   answers exception 2 (illegal data address)
  delay       answers correctly, but 2 s late
  dribble     answers correctly, one byte every 20 ms
  badcrc      answers with a wrong CRC (RTU framing)
  garbage     answers with bytes that are no Modbus answer
  silence     never answers
  wrongstation answers as station 2
  busyonce    (Modbus/TCP) answers the first request with exception 6
  stale       (Modbus/TCP) sends an answer under an older transaction id
              before the right one
  shortpoll   (own server, registers from --registers) answers every read starting at register 50 in
              full and every other read one data byte short of what its
              byte count announces, framing intact
  badday      a device's whole bad day in one slave: each request chooses
              its misbehaviour by its first address, for reads (functions 3
              and 4) and writes (functions 6 and 16) alike; every other
              address is served correctly, writes echoed and kept, reads
              answered from registers 0..255 (0x1000 + i, or what was
              written). The magic addresses:
                200  exception 2 (illegal data address)
                201  exception 4 (slave device failure)
                202  a short answer: one data byte less than announced
                     (read) or a truncated echo (write), framing intact
                203  no answer at all
                204  the right answer, 2 s late
                205  a wrong CRC (RTU) or a wrong transaction id (TCP)
                206  the answer of another station (2)
                207  garbage bytes instead of an answer
"""
import argparse
import asyncio
import os
import socket
import struct
import sys
import threading
import time

STATION = 1


def register_values():
    values = [0x1000 + i for i in range(100)]
    values[10] = 16712
    values[11] = 0
    return values


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def with_crc(frame):
    return frame + struct.pack("<H", crc16(frame))


# ------------------------------------------------------------------ pymodbus

REGISTER_SETTINGS = []
INPUT_SETTINGS = []
BIT_SETTINGS = []
READ_FUNCTIONS = []
REQUEST_LOG = []
EXTRA_STATIONS = []
LOG_WRITES = [False]
# (function, first, count) of the reads that answer exception 2.
ABSENT_READS = []


def parse_setting(text, limit):
    """[N:]FIRST=V,V,... as (station or None, first, [values]); values within
    0..limit."""
    station = None
    if ":" in text.partition("=")[0]:
        prefix, _, text = text.partition(":")
        station = int(prefix, 0)
    first, _, values = text.partition("=")
    numbers = [int(v, 0) for v in values.split(",") if v.strip()]
    if int(first, 0) < 0 or any(n < 0 or n > limit for n in numbers):
        raise ValueError("value out of range in " + text)
    return station, int(first, 0), numbers


def apply_settings(store, settings, station=None):
    for only, first, numbers in settings:
        if only is not None and only != station:
            continue
        if first + len(numbers) > len(store):
            store.extend([0] * (first + len(numbers) - len(store)))
        store[first:first + len(numbers)] = numbers
    return store


def parse_absent(text):
    """F:FIRST=COUNT as (function, first, count)."""
    function, _, rest = text.partition(":")
    first, _, count = rest.partition("=")
    if int(function) not in (1, 2, 3, 4) or int(first, 0) < 0 or int(count, 0) < 1:
        raise ValueError("bad --absent " + text)
    return int(function), int(first, 0), int(count, 0)


# (function, first, count) of the writes that answer exception 2.
REFUSED_WRITES = []


def parse_refused(text):
    """F:FIRST=COUNT of a write function as (function, first, count)."""
    function, _, rest = text.partition(":")
    first, _, count = rest.partition("=")
    if int(function) not in (5, 6, 15, 16) or int(first, 0) < 0 or int(count, 0) < 1:
        raise ValueError("bad --refuse " + text)
    return int(function), int(first, 0), int(count, 0)


# [function, first, count, used] of the writes turned down once.
REFUSED_ONCE = []


def write_is_refused(function, address, count):
    for entry in REFUSED_ONCE:
        f, first, n, used = entry
        if not used and function == f and address < first + n and first < address + count:
            entry[3] = True
            return True
    return any(function == f and address < first + n and first < address + count
               for f, first, n in REFUSED_WRITES)


def read_is_absent(function, address, count):
    return any(function == f and address < first + n and first < address + count
               for f, first, n in ABSENT_READS)


# Station: [(first, count)] of the reads "--control" refuses.
REFUSED_READS = {}


def read_is_refused(station, function, address, count):
    return function in (1, 2, 3, 4) and any(
        address < first + n and first < address + count
        for first, n in REFUSED_READS.get(station, ()))


def log_request(text):
    if REQUEST_LOG:
        with open(REQUEST_LOG[0], "a") as f:
            f.write(text + "\n")


LOG_STATIONS = [False]

# ------------------------------------------------------------ pointer tables

# (pointer register, data register) pairs and the table's entries.
POINTER_REGISTERS = []
POINTED_ENTRIES = {}
# (pointer register, selecting word) -> value, of "--pointed-words".
POINTED_BY_WORD = {}


def parse_pointer(text):
    """PTR=DATA as (pointer register, data register)."""
    pointer, _, data = text.partition("=")
    if int(pointer, 0) < 0 or int(data, 0) < 0:
        raise ValueError("bad --pointer " + text)
    return int(pointer, 0), int(data, 0)


def add_pointed(text):
    _, first, values = parse_setting(text, 0xFFFF)
    for i, value in enumerate(values):
        POINTED_ENTRIES[first + i] = value


def add_pointed_words(text):
    pointer, _, values = text.partition("=")
    for i, value in enumerate(v for v in values.split(",") if v.strip()):
        word = (((8 * i + 7) & 0xFF) << 8) | 0xFF
        POINTED_BY_WORD[(int(pointer, 0), word)] = int(value, 0)


def follow_pointers(address, values, data_blocks):
    """After a write of values from address: each pointer register written
    selects the entry its data register now reads in every block."""
    shown = values if isinstance(values, list) else [values]
    for pointer, data in POINTER_REGISTERS:
        if address <= pointer < address + len(shown):
            word = int(shown[pointer - address])
            entry = POINTED_BY_WORD.get((pointer, word), POINTED_ENTRIES.get(word, 0))
            for block in data_blocks:
                block.set_plain(data, entry)


# ------------------------------------------------------- file-record store

# (base file number, path, pointer register) of each served file, and
# (coil, path) of the coils that empty a file.
FILE_RECORDS = []
ERASE_COILS = []


def parse_file_record(text):
    base, _, rest = text.partition("=")
    path, _, reg = rest.rpartition("@")
    if not path or int(base, 0) < 0 or int(reg, 0) < 0:
        raise ValueError("bad --file-record " + text)
    return int(base, 0), path, int(reg, 0)


def parse_erase_coil(text):
    coil, _, path = text.partition("=")
    if not path:
        raise ValueError("bad --erase-coil " + text)
    return int(coil, 0), path


def file_bytes(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return b""
    return data if len(data) % 2 == 0 else data + b"\0"


def file_pointer_registers(address, count):
    """The values of the pointer registers in [address, address + count) as
    {register: value}."""
    shown = {}
    for base, path, reg in FILE_RECORDS:
        words = len(file_bytes(path)) // 2
        for k, value in enumerate((base, words >> 16, words & 0xFFFF)):
            if address <= reg + k < address + count:
                shown[reg + k] = value
    return shown


def erase_files(address, values):
    for coil, path in ERASE_COILS:
        if address <= coil < address + len(values) and values[coil - address]:
            open(path, "wb").close()


def file_record_request_class():
    """The request of function 20 with one sub-request, served from the
    file-record store."""
    from pymodbus.pdu import ModbusRequest, ModbusResponse, ModbusExceptions

    class FileRecordResponse(ModbusResponse):
        function_code = 0x14
        _rtu_byte_count_pos = 2

        def __init__(self, data=b"", **kwargs):
            super().__init__(**kwargs)
            self.data = data

        def encode(self):
            return struct.pack(">BBB", len(self.data) + 2, len(self.data) + 1, 6) + self.data

        def decode(self, data):
            self.data = data[3:]

    class FileRecordRequest(ModbusRequest):
        function_code = 0x14
        _rtu_byte_count_pos = 2

        def __init__(self, **kwargs):
            super().__init__(**kwargs)
            self.subs = []

        def encode(self):
            return struct.pack(">B", 7 * len(self.subs)) + b"".join(
                struct.pack(">BHHH", *sub) for sub in self.subs)

        def decode(self, data):
            size = int(data[0])
            self.subs = [struct.unpack(">BHHH", data[1 + i:8 + i]) for i in range(0, size, 7)]

        def execute(self, context):
            if len(self.subs) != 1:
                return self.doException(ModbusExceptions.IllegalValue)
            reference, number, record, length = self.subs[0]
            log_request("fc 20 file %d record %d count %d" % (number, record, length))
            for base, path, _ in FILE_RECORDS:
                data = file_bytes(path)
                first = (number - base) * 10000 + record
                if reference == 6 and number >= base and record < 10000 and \
                        2 * (first + length) <= len(data) and length > 0:
                    return FileRecordResponse(data[2 * first:2 * (first + length)])
            return self.doException(ModbusExceptions.IllegalAddress)

    return FileRecordRequest


def slave_context_class(station=None):
    from pymodbus.datastore import ModbusSlaveContext
    prefix = "st %d " % station if LOG_STATIONS[0] and station is not None else ""

    class LoggingSlaveContext(ModbusSlaveContext):
        """Logs every request and refuses the reads not listed."""

        def validate(self, fc_as_hex, address, count=1):
            log_request(prefix + "fc %d addr %d count %d" % (fc_as_hex, address, count))
            if READ_FUNCTIONS and fc_as_hex in (1, 2, 3, 4) and fc_as_hex not in READ_FUNCTIONS:
                return False
            if read_is_absent(fc_as_hex, address, count):
                return False
            if read_is_refused(station, fc_as_hex, address, count):
                return False
            if write_is_refused(fc_as_hex, address, count):
                return False
            return super().validate(fc_as_hex, address, count)

        def setValues(self, fc_as_hex, address, values):
            log_request(prefix + "set %d addr %d values %s" % (fc_as_hex, address,
                                                      ",".join(str(int(v)) for v in values)))
            if fc_as_hex == 5:
                erase_files(address, values)
            return super().setValues(fc_as_hex, address, values)

        def getValues(self, fc_as_hex, address, count=1):
            values = super().getValues(fc_as_hex, address, count)
            if fc_as_hex == 4 and FILE_RECORDS:
                for reg, value in file_pointer_registers(address, count).items():
                    values[reg - address] = value
            return values

    return LoggingSlaveContext


def station_context(station):
    from pymodbus.datastore import ModbusSequentialDataBlock
    ModbusSlaveContext = slave_context_class(station)

    data_blocks = []

    class PlainRegisters(ModbusSequentialDataBlock):
        def set_plain(self, address, value):
            ModbusSequentialDataBlock.setValues(self, address, [value])

    class LoggedRegisters(PlainRegisters):
        def setValues(self, address, values):
            if LOG_WRITES[0]:
                shown = values if isinstance(values, list) else [values]
                print("WRITE %d %d %s" % (station, address,
                                          ",".join(str(v) for v in shown)),
                      flush=True)
            super().setValues(address, values)
            follow_pointers(address, values, data_blocks)

    values = apply_settings(register_values(), REGISTER_SETTINGS, station)
    holding = LoggedRegisters(0, values)
    blocks = dict(hr=holding,
                  ir=holding if ONE_BANK[0] else PlainRegisters(
                      0, apply_settings(list(values), INPUT_SETTINGS, station)))
    data_blocks.extend({id(b): b for b in (blocks["hr"], blocks["ir"])}.values())
    if BIT_SETTINGS:
        bits = apply_settings([0] * 100, BIT_SETTINGS, station)
        blocks.update(co=ModbusSequentialDataBlock(0, bits),
                      di=ModbusSequentialDataBlock(0, list(bits)))
    return ModbusSlaveContext(zero_mode=True, **blocks)


# The stations "--control" silenced.
SILENT_STATIONS = set()


def pymodbus_context():
    from pymodbus.datastore import ModbusServerContext
    from pymodbus.exceptions import NoSuchSlaveException

    class SteeredServerContext(ModbusServerContext):
        def __getitem__(self, slave):
            if slave in SILENT_STATIONS:
                raise NoSuchSlaveException("station %d is silent" % slave)
            return super().__getitem__(slave)

    slaves = {STATION: station_context(STATION)}
    for station in EXTRA_STATIONS:
        slaves[station] = station_context(station)
    return SteeredServerContext(slaves=slaves, single=False)


def control_command(context, line):
    """One "--control" command applied to the served stations; the answer."""
    words = line.split()
    if len(words) < 2 or words[0] not in ("set", "silent", "answer", "refuse", "accept"):
        return "ERROR unknown command"
    station = int(words[1], 0)
    if station not in context.slaves():
        return "ERROR no station %d" % station
    if words[0] == "silent":
        SILENT_STATIONS.add(station)
    elif words[0] == "answer":
        SILENT_STATIONS.discard(station)
    elif words[0] == "accept":
        REFUSED_READS.pop(station, None)
    elif words[0] == "refuse":
        if len(words) != 4 or int(words[2], 0) < 0 or int(words[3], 0) < 1:
            return "ERROR refuse takes FIRST COUNT"
        REFUSED_READS.setdefault(station, []).append((int(words[2], 0), int(words[3], 0)))
    elif len(words) != 3:
        return "ERROR set takes FIRST=V,V,..."
    else:
        _, first, values = parse_setting(words[2], 0xFFFF)
        slave = context._slaves[station]
        for store in {id(b): b for b in (slave.store["h"], slave.store["i"])}.values():
            for offset, value in enumerate(values):
                store.set_plain(first + offset, value)
    return "OK"


async def serve_control(context):
    """The "--control" port: prints "CONTROL m" and applies each line."""
    async def client(reader, writer):
        while True:
            line = await reader.readline()
            if not line:
                break
            try:
                answer = control_command(context, line.decode("ascii", "replace"))
            except ValueError as error:
                answer = "ERROR %s" % error
            writer.write((answer + "\n").encode("ascii"))
            await writer.drain()
        writer.close()

    server = await asyncio.start_server(client, "127.0.0.1", 0)
    print("CONTROL %d" % server.sockets[0].getsockname()[1], flush=True)
    return server


ONE_BANK = [False]


def framer_class(name, tcp_default):
    from pymodbus.framer.rtu_framer import ModbusRtuFramer
    from pymodbus.framer.socket_framer import ModbusSocketFramer
    if name == "rtu":
        return ModbusRtuFramer
    return ModbusSocketFramer if tcp_default else ModbusRtuFramer


async def pymodbus_tcp(framer, control=False, port=0):
    from pymodbus.server.async_io import ModbusTcpServer
    context = pymodbus_context()
    server = ModbusTcpServer(context, framer=framer,
                             address=("127.0.0.1", port), allow_reuse_address=True,
                             ignore_missing_slaves=control)
    if FILE_RECORDS:
        server.decoder.register(file_record_request_class())
    task = asyncio.ensure_future(server.serve_forever())
    await server.serving
    print("PORT %d" % server.server.sockets[0].getsockname()[1], flush=True)
    if control:
        await serve_control(context)
    await task


async def pymodbus_udp(framer):
    from pymodbus.server.async_io import ModbusUdpServer
    server = ModbusUdpServer(pymodbus_context(), framer=framer,
                             address=("127.0.0.1", 0))
    task = asyncio.ensure_future(server.serve_forever())
    await server.serving
    sock = server.protocol.get_extra_info("socket")
    print("PORT %d" % sock.getsockname()[1], flush=True)
    await task


def unlock_request_class():
    """The request of function 0x28: logged, answered with its address and
    count."""
    from pymodbus.pdu import ModbusRequest, ModbusResponse

    class UnlockResponse(ModbusResponse):
        function_code = 0x28
        _rtu_frame_size = 8

        def __init__(self, address=0, count=0, **kwargs):
            super().__init__(**kwargs)
            self.address = address
            self.count = count

        def encode(self):
            return struct.pack(">HH", self.address, self.count)

        def decode(self, data):
            self.address, self.count = struct.unpack(">HH", data[:4])

    class UnlockRequest(ModbusRequest):
        function_code = 0x28
        _rtu_byte_count_pos = 6

        def __init__(self, **kwargs):
            super().__init__(**kwargs)
            self.address = 0
            self.count = 0
            self.values = []

        def encode(self):
            return struct.pack(">HHB", self.address, self.count, 2 * len(self.values)) + \
                b"".join(struct.pack(">H", v) for v in self.values)

        def decode(self, data):
            self.address, self.count, size = struct.unpack(">HHB", data[:5])
            self.values = [struct.unpack(">H", data[5 + 2 * i:7 + 2 * i])[0]
                           for i in range(size // 2)]

        def execute(self, context):
            log_request("fc 40 addr %d values %s" % (self.address,
                                                   ",".join(str(v) for v in self.values)))
            return UnlockResponse(self.address, self.count)

    return UnlockRequest


def broadcast_handler_class():
    """A request handler that logs the requests to station 0."""
    from pymodbus.server.async_io import ModbusSingleRequestHandler

    class BroadcastLoggingHandler(ModbusSingleRequestHandler):
        def execute(self, request, *addr):
            if not request.unit_id:
                log_request("broadcast %d" % request.function_code)
            return super().execute(request, *addr)

    return BroadcastLoggingHandler


BROADCAST = [False]


async def pymodbus_rtu(path):
    from pymodbus.framer.rtu_framer import ModbusRtuFramer
    from pymodbus.server.async_io import ModbusSerialServer
    extra = {}
    if BROADCAST[0]:
        extra = dict(broadcast_enable=True, handler=broadcast_handler_class())
    server = ModbusSerialServer(pymodbus_context(), framer=ModbusRtuFramer,
                                port=path, baudrate=19200, **extra)
    server.decoder.register(unlock_request_class())
    if FILE_RECORDS:
        server.decoder.register(file_record_request_class())
    await server.start()
    print("READY", flush=True)
    await asyncio.Event().wait()


# -------------------------------------------------------- our own slave

BADDAY_EXCEPTION = 200
BADDAY_FAILURE = 201
BADDAY_SHORT = 202
BADDAY_SILENT = 203
BADDAY_LATE = 204
BADDAY_CORRUPT = 205
BADDAY_OTHER_STATION = 206
BADDAY_GARBAGE = 207

def answer_pdu(pdu, values=None):
    """The answer PDU of a request PDU (reads of functions 3 and 4)."""
    function = pdu[0]
    if function in (3, 4) and len(pdu) >= 5:
        first, count = struct.unpack(">HH", pdu[1:5])
        if values is None:
            values = register_values()
        if first + count > len(values) or count == 0:
            return bytes([function | 0x80, 2])
        data = b"".join(struct.pack(">H", v) for v in values[first:first + count])
        return bytes([function, len(data)]) + data
    return bytes([function | 0x80, 1])


class Misbehaviour:
    def __init__(self, mode):
        self.mode = mode
        self.requests = 0
        # The misbehaviour of the request being answered (mode "badday").
        self.today = None
        self.registers = [0x1000 + i for i in range(256)]

    def choose(self, request_pdu):
        """Mode "badday": the misbehaviour the request's address asks for."""
        self.today = None
        if self.mode == "badday" and len(request_pdu) >= 3:
            address = struct.unpack(">H", request_pdu[1:3])[0]
            if BADDAY_EXCEPTION <= address <= BADDAY_GARBAGE:
                self.today = address

    def badday_pdu(self, request_pdu):
        function = request_pdu[0]
        if self.today == BADDAY_EXCEPTION:
            return bytes([function | 0x80, 2])
        if self.today == BADDAY_FAILURE:
            return bytes([function | 0x80, 4])
        if function in (3, 4) and len(request_pdu) >= 5:
            first, count = struct.unpack(">HH", request_pdu[1:5])
            if count == 0 or first + count > len(self.registers):
                return bytes([function | 0x80, 2])
            data = b"".join(struct.pack(">H", v) for v in self.registers[first:first + count])
            if self.today == BADDAY_SHORT:
                return bytes([function, len(data)]) + data[:-1]
            return bytes([function, len(data)]) + data
        if function == 6 and len(request_pdu) >= 5:
            address, value = struct.unpack(">HH", request_pdu[1:5])
            if address >= len(self.registers):
                return bytes([function | 0x80, 2])
            if self.today is None:
                self.registers[address] = value
            return request_pdu[:5] if self.today != BADDAY_SHORT else request_pdu[:3]
        if function == 16 and len(request_pdu) >= 6:
            first, count = struct.unpack(">HH", request_pdu[1:5])
            values = request_pdu[6:6 + 2 * count]
            if count == 0 or first + count > len(self.registers) or len(values) < 2 * count:
                return bytes([function | 0x80, 2])
            if self.today is None:
                for i in range(count):
                    self.registers[first + i] = struct.unpack(">H", values[2 * i:2 * i + 2])[0]
            return request_pdu[:5] if self.today != BADDAY_SHORT else request_pdu[:3]
        return bytes([function | 0x80, 1])

    def pdu(self, request_pdu):
        self.requests += 1
        if self.mode == "badday":
            return self.badday_pdu(request_pdu)
        if self.mode == "exception":
            return bytes([request_pdu[0] | 0x80, 2])
        if self.mode == "shortpoll":
            answer = answer_pdu(request_pdu, apply_settings(register_values(), REGISTER_SETTINGS))
            first = struct.unpack(">H", request_pdu[1:3])[0] if len(request_pdu) >= 3 else 0
            if request_pdu[0] in (3, 4) and not answer[0] & 0x80 and first != 50:
                return answer[:-1]
            return answer
        if self.mode == "busyonce" and self.requests == 1:
            return bytes([request_pdu[0] | 0x80, 6])
        return answer_pdu(request_pdu)

    def station(self):
        if self.mode == "wrongstation" or self.today == BADDAY_OTHER_STATION:
            return 2
        return STATION

    def garbled(self):
        return self.mode == "garbage" or self.today == BADDAY_GARBAGE

    def corrupt(self, mode):
        return self.mode == mode or self.today == BADDAY_CORRUPT

    def send(self, write, frame):
        """Sends an answer frame the way the mode asks."""
        if self.mode == "silence" or self.today == BADDAY_SILENT:
            return
        if self.mode == "delay" or self.today == BADDAY_LATE:
            time.sleep(2.0)
        if self.mode == "dribble":
            for b in frame:
                write(bytes([b]))
                time.sleep(0.02)
            return
        write(frame)

    def rtu_frame(self, request):
        self.choose(request[1:-2])
        if self.garbled():
            return bytes([0x55, 0xAA] * 12 + [0x55])
        frame = with_crc(bytes([self.station()]) + self.pdu(request[1:-2]))
        if self.corrupt("badcrc"):
            frame = frame[:-1] + bytes([frame[-1] ^ 0xFF])
        return frame


def rtu_request_length(buffer):
    """The length of the RTU request at the start of the buffer, or 0 while
    too little of it has arrived: 8 bytes, or 9 + its byte count for a write
    of several registers or coils (functions 15 and 16)."""
    if len(buffer) >= 2 and buffer[1] in (15, 16):
        return 9 + buffer[6] if len(buffer) >= 7 else 0
    return 8 if len(buffer) >= 8 else 0


def rtu_requests(read):
    """Yields RTU requests from a byte source."""
    buffer = b""
    while True:
        chunk = read()
        if not chunk:
            return
        buffer += chunk
        while True:
            length = rtu_request_length(buffer)
            if not length or len(buffer) < length:
                break
            yield buffer[:length]
            buffer = buffer[length:]


def own_rtu(path, mode):
    import termios
    import tty
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    behaviour = Misbehaviour(mode)
    print("READY", flush=True)

    def write(b):
        os.write(fd, b)
    for request in rtu_requests(lambda: os.read(fd, 256)):
        behaviour.send(write, behaviour.rtu_frame(request))


def own_tcp_client(conn, mode, rtu):
    behaviour = Misbehaviour(mode)
    write = conn.sendall
    try:
        if rtu:
            for request in rtu_requests(lambda: conn.recv(256)):
                behaviour.send(write, behaviour.rtu_frame(request))
            return
        buffer = b""
        while True:
            chunk = conn.recv(512)
            if not chunk:
                return
            buffer += chunk
            while len(buffer) >= 6:
                tid, _, length = struct.unpack(">HHH", buffer[:6])
                if len(buffer) < 6 + length:
                    break
                unit_and_pdu, buffer = buffer[6:6 + length], buffer[6 + length:]
                behaviour.choose(unit_and_pdu[1:])
                pdu = behaviour.pdu(unit_and_pdu[1:])
                body = bytes([behaviour.station()]) + pdu
                if behaviour.garbled():
                    body = bytes([behaviour.station(), 0x03, 0x7F, 0x01])
                if behaviour.today == BADDAY_CORRUPT:
                    tid = (tid + 0x5A5A) & 0xFFFF
                frame = struct.pack(">HHH", tid, 0, len(body)) + body
                if mode == "stale":
                    stale = struct.pack(">HHH", (tid - 1) & 0xFFFF, 0, 5) + \
                        bytes([STATION, 0x03, 0x02, 0xDE, 0xAD])
                    frame = stale + frame
                behaviour.send(write, frame)
    except OSError:
        pass
    finally:
        conn.close()


def own_tcp(mode, rtu):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=own_tcp_client, args=(conn, mode, rtu), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rtu")
    parser.add_argument("--tcp", action="store_true")
    parser.add_argument("--udp", action="store_true")
    parser.add_argument("--framer", default="")
    parser.add_argument("--mode", default="good")
    parser.add_argument("--registers", action="append", default=[])
    parser.add_argument("--bits", action="append", default=[])
    parser.add_argument("--read-functions", default="")
    parser.add_argument("--log", default="")
    parser.add_argument("--station", action="append", type=int, default=[])
    parser.add_argument("--log-writes", action="store_true")
    parser.add_argument("--one-bank", action="store_true")
    parser.add_argument("--log-stations", action="store_true")
    parser.add_argument("--inputs", action="append", default=[])
    parser.add_argument("--absent", action="append", default=[])
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--refuse-once", action="append", default=[])
    parser.add_argument("--pointer", action="append", default=[])
    parser.add_argument("--pointed", action="append", default=[])
    parser.add_argument("--pointed-words", action="append", default=[])
    parser.add_argument("--broadcast", action="store_true")
    parser.add_argument("--file-record", action="append", default=[])
    parser.add_argument("--erase-coil", action="append", default=[])
    parser.add_argument("--control", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    FILE_RECORDS.extend(parse_file_record(t) for t in args.file_record)
    ERASE_COILS.extend(parse_erase_coil(t) for t in args.erase_coil)
    BROADCAST[0] = args.broadcast
    READ_FUNCTIONS.extend(int(f) for f in args.read_functions.split(",") if f.strip())
    if args.log:
        REQUEST_LOG.append(args.log)
    EXTRA_STATIONS.extend(args.station)
    LOG_WRITES[0] = args.log_writes
    ONE_BANK[0] = args.one_bank
    LOG_STATIONS[0] = args.log_stations
    REGISTER_SETTINGS.extend(parse_setting(t, 0xFFFF) for t in args.registers)
    BIT_SETTINGS.extend(parse_setting(t, 1) for t in args.bits)
    INPUT_SETTINGS.extend(parse_setting(t, 0xFFFF) for t in args.inputs)
    ABSENT_READS.extend(parse_absent(t) for t in args.absent)
    REFUSED_WRITES.extend(parse_refused(t) for t in args.refuse)
    REFUSED_ONCE.extend(list(parse_refused(t)) + [False] for t in args.refuse_once)
    POINTER_REGISTERS.extend(parse_pointer(t) for t in args.pointer)
    for text in args.pointed:
        add_pointed(text)
    for text in args.pointed_words:
        add_pointed_words(text)
    if args.mode == "good":
        if args.rtu:
            asyncio.run(pymodbus_rtu(args.rtu))
        elif args.udp:
            asyncio.run(pymodbus_udp(framer_class(args.framer or "rtu", False)))
        else:
            asyncio.run(pymodbus_tcp(framer_class(args.framer, True), args.control, args.port))
    elif args.rtu:
        own_rtu(args.rtu, args.mode)
    else:
        own_tcp(args.mode, args.framer == "rtu")


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
