#!/usr/bin/python3
"""A simulated three-phase energy meter on Modbus/TCP for the demo.

  demo_meter.py [--period SECONDS] [--silent-others] [--state FILE]
                [--hold-once SAVE_PERIOD] [--clock-offset SECONDS]

Serves station 1 on 127.0.0.1, on a port chosen by the system and printed as
"PORT n". Requests to other stations get an exception answer (gateway
target failed to respond), or with --silent-others no answer at all, as
from a gateway whose device is off. Holding registers (function 3), changed every period (default 3 s):
  0..2   voltages L1..L3 in tenths of a volt (about 2300)
  3..5   currents L1..L3 in hundredths of an ampere
  6..7   total active power in watts, an IEEE 754 float, high word first
  8..9   active energy in watt-hours, a 32-bit counter that keeps rising

The energy starts from 125000 Wh. With --state it is kept in FILE, as a real
meter keeps its reading when its server restarts: a run starts from the
reading FILE holds (125000 Wh without the file, or with a file that holds no
reading, which one line on the error output names), and FILE is replaced
(written beside it, then renamed) with every new reading before the reading
is served, so a later run never starts below a reading a client has seen.

With --hold-once, a meter that once keeps its line busy past the next save
period: the first read of the registers that comes in the last 3 s of a
SAVE_PERIOD of the wall clock, 15 s or more after the first read, is
answered only 12 s after that period's end; "HOLD n" (the period's end, Unix
seconds) is printed as the answer is held. Its wall clock is the host's
moved by --clock-offset (default 0): a test gives it the daemon's test
clock, so that both see the same periods at any instant a run is set to.
"""
import argparse
import asyncio
import math
import os
import struct
import sys
import time


def float_words(value):
    high, low = struct.unpack(">HH", struct.pack(">f", value))
    return [high, low]


def meter_values(t, energy):
    volts = [int(2300 + 40 * math.sin(t / 7.0 + k * 2.1)) for k in range(3)]
    amps = [int(500 + 300 * math.sin(t / 5.0 + k * 1.3) ** 2) for k in range(3)]
    power = sum(v / 10.0 * a / 100.0 for v, a in zip(volts, amps))
    return volts + amps + float_words(power) + [(energy >> 16) & 0xFFFF, energy & 0xFFFF], power


START_ENERGY = 125000


def read_state(path):
    """The reading kept in path; the start reading when there is none."""
    if path is None or not os.path.exists(path):
        return START_ENERGY
    try:
        with open(path, encoding="ascii") as f:
            text = f.read().strip()
        energy = int(text)
        if 0 <= energy <= 0xFFFFFFFF:
            return energy
    except (OSError, ValueError):
        pass
    print("%s holds no reading: the meter starts from %d Wh" % (path, START_ENERGY), file=sys.stderr,
          flush=True)
    return START_ENERGY


def write_state(path, energy):
    """Replaces path with the reading in one step: a stop at any moment
    leaves the last reading or the one before it."""
    if path is None:
        return
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write("%d\n" % energy)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


async def serve(period, silent_others, state, hold_period, clock_offset):
    from pymodbus.datastore import (ModbusSequentialDataBlock,
                                    ModbusServerContext, ModbusSlaveContext)
    from pymodbus.server.async_io import ModbusTcpServer

    class HoldingBlock(ModbusSequentialDataBlock):
        """The registers; with a hold period, one read answered late."""
        first = None
        held = False

        def getValues(self, address, count=1):
            if hold_period and not self.held:
                now = time.time() + clock_offset
                if self.first is None:
                    self.first = now
                end = (math.floor(now / hold_period) + 1) * hold_period
                if end - now <= 3 and now - self.first >= 15:
                    self.held = True
                    print("HOLD %d" % end, flush=True)
                    # The whole server waits: the line's one request is
                    # the one held.
                    time.sleep(max(0.0, end + 12 - (time.time() + clock_offset)))
            return super().getValues(address, count)

    energy = read_state(state)
    write_state(state, energy)
    values, _ = meter_values(0.0, energy)
    block = HoldingBlock(0, values + [0] * 6)
    context = ModbusServerContext(slaves={1: ModbusSlaveContext(zero_mode=True, hr=block)}, single=False)
    server = ModbusTcpServer(context, address=("127.0.0.1", 0), allow_reuse_address=True,
                             ignore_missing_slaves=silent_others)
    task = asyncio.ensure_future(server.serve_forever())
    await server.serving
    print("PORT %d" % server.server.sockets[0].getsockname()[1], flush=True)
    start = time.monotonic()
    while True:
        await asyncio.sleep(period)
        t = time.monotonic() - start
        values, power = meter_values(t, energy)
        energy = (energy + int(power * period / 3600.0) + 1) & 0xFFFFFFFF
        values[8:10] = [(energy >> 16) & 0xFFFF, energy & 0xFFFF]
        write_state(state, energy)
        block.setValues(0, values)
    await task


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--period", type=float, default=3.0)
    parser.add_argument("--silent-others", action="store_true")
    parser.add_argument("--state")
    parser.add_argument("--hold-once", type=int, default=0)
    parser.add_argument("--clock-offset", type=float, default=0.0)
    args = parser.parse_args()
    asyncio.run(serve(args.period, args.silent_others, args.state, args.hold_once, args.clock_offset))


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
