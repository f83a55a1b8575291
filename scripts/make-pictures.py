#!/usr/bin/python3
"""Draws the pictures the views name (lamps in the colours of their states,
levels, switches, tab symbols) as small PNG files into the shared data's
resources folder:

    scripts/make-pictures.py [folder]    (default demo/usr/share/telvaro/resources)

A name is drawn by the words it holds (on, off, alarm, grayed, relay_open,
battery_60, ...); the views test lists every picture a model's documents
name and fails on one that is not installed. Add the name below and run
this again when a view names a new one."""

import os
import re
import struct
import sys
import zlib

NAMES = """
BAGIK-differential BAGIK-relay BAGIK-status_grayed BAGIK-status_off BAGIK-status_on BAGIK-status_on_alarm
BOKOS-relay_off BOKOS-relay_on BOKOS-status_grayed BOKOS-status_green BOKOS-status_red
FINID-status_grayed FINID-status_off FINID-status_on FINID-status_on_alarm FINID-var_protection
GASOL-energy_capacitive GASOL-energy_inductive GASOL-energy_none GASOL-status_disabled GASOL-status_grayed
GASOL-status_on GEPED-status_grayed GEPED-status_green GEPED-status_on GEPEDEOLICO-STATUS_GRAYED
GEPEDEOLICO-STATUS_GREEN GEPEDEOLICO-STATUS_ON HEMUN-selected HEMUN-selected_green JATE-SELECTED
JUBEXENGINE-lock JUBEXENGINE-lock_open KOHOS KOVU-contract KOVU-selected KOVU-selected_green
LIJIS-status_grayed LIJIS-status_off LIJIS-status_on LIJIS-status_on_alarm MEKES-act_off MEKES-act_on
MEKES-cc_off MEKES-cc_on MEKES-state_off MEKES-state_on NURIL-status_grayed NURIL-status_off NURIL-status_on
PANAD-digIn-status_off PANAD-digIn-status_on PEKUN-status_disabled PEKUN-status_on RALON-status_grayed
RALON-status_off RALON-status_on RALON-status_on_alarm REZI-trifasic SOSUALARM-STATUS_GRAYED
SOSUALARM-STATUS_ON SYSTEM-battery_connection SYSTEM-check SYSTEM-cost_16 SYSTEM-events_graph
SYSTEM-relay_close SYSTEM-relay_open SYSTEM-reset SYSTEM-status_green SYSTEM-status_grey SYSTEM-status_red
SYSTEM-uncheck SYSTEM-var_alarm SYSTEM-var_analog_input SYSTEM-var_armonic SYSTEM-var_armonic_current
SYSTEM-var_armonic_voltage SYSTEM-var_digital SYSTEM-var_energy SYSTEM-var_instant SYSTEM-var_maxdemand
SYSTEM-var_maxim SYSTEM-var_minim TAHIKCPP-status_off TAHIKCPP-status_on TITO-status_grayed TITO-status_off
TITO-status_on TITO-status_on_alarm VEBOX-status_grayed VEBOX-status_green VEBOX-status_red VULIN-alarm_off
VULIN-alarm_on VULIN-battery_100 VULIN-battery_20 VULIN-battery_40 VULIN-battery_60 VULIN-battery_80
VULIN-coverage_0 VULIN-coverage_100 VULIN-coverage_20 VULIN-coverage_40 VULIN-coverage_60 VULIN-coverage_80
ZEFOK-status_disabled ZEFOK-status_on
""".split()

GREEN = (0x2C, 0xC5, 0x42)
RED = (0xE0, 0x20, 0x20)
AMBER = (0xFF, 0xB0, 0x20)
BLUE = (0x20, 0x70, 0xD0)
DARK = (0x50, 0x50, 0x50)
GREY = (0xC0, 0xC0, 0xC0)
INK = (0x30, 0x30, 0x30)

# The lamps of the models whose views give them that size.
SIZES = {"RALON": 40}


def png(width, height, pixels):
    """PNG bytes of rows of (r, g, b, a) pixels."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self, size):
        self.size = size
        self.rows = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.rows[y][x] = colour + (255,)

    def disc(self, colour, rim=INK, inner=1.0):
        c = (self.size - 1) / 2.0
        r = self.size / 2.0 - 0.5
        for y in range(self.size):
            for x in range(self.size):
                d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
                if d <= r * inner:
                    self.put(x, y, rim if d > r * inner - 1.2 else colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.rect(x0, y0, x1, y0, colour)
        self.rect(x0, y1, x1, y1, colour)
        self.rect(x0, y0, x0, y1, colour)
        self.rect(x1, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)


def level(canvas, share, colour):
    """A gauge of five steps, the first share of them filled."""
    s = canvas.size
    canvas.frame(1, 3, s - 2, s - 4, INK)
    steps = round(share * 5)
    width = (s - 6) // 5
    for i in range(5):
        x0 = 3 + i * width
        canvas.rect(x0, 5, x0 + width - 2, s - 6, colour if i < steps else GREY)


def switch(canvas, closed, colour=INK):
    s = canvas.size
    y = s // 2
    canvas.rect(0, y, s // 4, y, colour)
    canvas.rect(3 * s // 4, y, s - 1, y, colour)
    canvas.line(s // 4, y, 3 * s // 4, y if closed else y - s // 3, colour)
    canvas.rect(s // 4 - 1, y - 1, s // 4 + 1, y + 1, colour)
    canvas.rect(3 * s // 4 - 1, y - 1, 3 * s // 4 + 1, y + 1, colour)


def symbol(canvas, name):
    """A tab or tool symbol: a framed tile with a small drawing of its kind."""
    s = canvas.size
    canvas.rect(1, 1, s - 2, s - 2, (0xF4, 0xF4, 0xF4))
    canvas.frame(1, 1, s - 2, s - 2, INK)
    if "armonic" in name or "events_graph" in name:
        colour = RED if "voltage" in name else BLUE
        for i, h in enumerate((9, 6, 4, 3, 2)):
            canvas.rect(3 + 2 * i, s - 3 - h, 3 + 2 * i, s - 3, colour)
    elif "maxim" in name or "maxdemand" in name:
        canvas.line(3, s - 4, s // 2, 3, RED)
        canvas.line(s // 2, 3, s - 4, s - 4, RED)
    elif "minim" in name:
        canvas.line(3, 3, s // 2, s - 4, BLUE)
        canvas.line(s // 2, s - 4, s - 4, 3, BLUE)
    elif "energy" in name or "cost" in name:
        canvas.line(s // 2 + 2, 3, 5, s // 2, AMBER)
        canvas.line(5, s // 2, s - 5, s // 2, AMBER)
        canvas.line(s - 5, s // 2, s // 2 - 2, s - 4, AMBER)
    elif "digital" in name:
        canvas.line(3, s - 5, 6, s - 5, INK)
        canvas.line(6, s - 5, 6, 4, INK)
        canvas.line(6, 4, s - 4, 4, INK)
    elif "alarm" in name or "protection" in name:
        canvas.line(s // 2, 3, 3, s - 4, RED)
        canvas.line(s // 2, 3, s - 4, s - 4, RED)
        canvas.line(3, s - 4, s - 4, s - 4, RED)
        canvas.rect(s // 2, 7, s // 2, s - 7, RED)
    elif "reset" in name:
        canvas.frame(4, 4, s - 5, s - 5, GREEN)
        canvas.rect(s - 6, 3, s - 4, 5, GREEN)
    else:
        canvas.line(3, s - 5, 6, 6, GREEN)
        canvas.line(6, 6, 9, s - 7, GREEN)
        canvas.line(9, s - 7, s - 4, 4, GREEN)


def draw(name):
    model, _, rest = name.partition("-")
    word = rest.lower() or model.lower()
    if re.search(r"status|state|selected|alarm_|digin|act_|cc_", word):
        canvas = Canvas(SIZES.get(model, 19))
        if "alarm" in word and "off" not in word or "red" in word:
            canvas.disc(RED)
        elif "grayed" in word or "grey" in word or "disabled" in word:
            canvas.disc(GREY, rim=(0x90, 0x90, 0x90))
        elif "off" in word:
            canvas.disc(DARK)
        elif "selected" in word and "green" not in word:
            canvas.disc(BLUE)
        else:
            canvas.disc(GREEN)
        return canvas
    canvas = Canvas(16)
    m = re.search(r"(battery|coverage)_(\d+)", word)
    if m:
        level(canvas, int(m.group(2)) / 100.0, GREEN if int(m.group(2)) > 20 else RED)
    elif "relay" in word and "differential" not in word:
        switch(canvas, word.endswith(("close", "on", "relay")))
    elif "lock" in word:
        canvas.frame(3, 7, 12, 14, INK)
        canvas.rect(4, 8, 11, 13, AMBER)
        canvas.frame(5, 2, 10, 7 if "open" not in word else 5, INK)
    elif "check" in word:
        canvas.rect(2, 2, 13, 13, (0xFF, 0xFF, 0xFF))
        canvas.frame(2, 2, 13, 13, INK)
        if word == "check":
            canvas.line(4, 8, 7, 11, GREEN)
            canvas.line(7, 11, 12, 4, GREEN)
    elif "energy_" in word:
        canvas.disc({"capacitive": BLUE, "inductive": AMBER}.get(word.split("_")[1], GREY))
    elif "differential" in word:
        canvas.disc((0xFF, 0xFF, 0xFF))
        canvas.line(4, 8, 11, 8, INK)
        canvas.line(8, 4, 8, 11, INK)
    elif "battery_connection" in word:
        canvas.frame(2, 5, 12, 11, INK)
        canvas.rect(13, 7, 14, 9, INK)
        canvas.rect(4, 7, 10, 9, GREEN)
    else:
        symbol(canvas, word)
    return canvas


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "demo", "usr", "share", "telvaro", "resources")
    os.makedirs(folder, exist_ok=True)
    for name in NAMES:
        canvas = draw(name)
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png(canvas.size, canvas.size, canvas.rows))


if __name__ == "__main__":
    main()
