#!/usr/bin/python3
"""The browser client in a real browser: Debian's chromium, driven by
chromium-driver through python3-selenium, against the daemon on a copy of
the demo configuration with the simulated meter.

  browser_client_test.py DAEMON [--views-test TEST_VIEWS] [EMULATOR...]

One daemon, one meter and one browser session serve every check:
  - the start page shows the meter in the device tree with its status;
  - the device page shows VL1 as the meter's register gives it (within a
    poll) with its unit, and the value changes without a reload; with the
    meter stopped it shows "-" and the status in words, then comes back;
  - the table's hourly energy is the one records.json answers; the graph has
    one point per record of its period, and its axis labels; its line ends
    at a gap in the records and begins again after it, where a dense
    series without one stays one line;
  - no text id, GUID or raw date stamp on any page reached from the start
    page, at desktop and at phone size;
  - a user without the forcing right sees no enabled forcing control, where
    the demo user sees one and forces a register of the meter;
  - a forcing writes what was typed and changed: "1,200" writes 1200, "1,2"
    is refused with its reason, and "1.5" for a register of whole numbers by
    the page and by the server, nothing written; one output changed on the
    I/O module's page is the one register its slave writes, its counters
    counting on; a value the server refuses is said to be refused; a
    command without an answer says so within the client's patience;
  - every indicator of the I/O module and the regulator shows the state
    values.json gives; each selection box is captioned once, "Select all"
    selecting its group;
  - the view-only user is offered no forcing, reset or set-up control; a
    refused forcing or reset leaves the login, the start page and a device
    page as they were, no login asked; a page without a login says in words
    how to sign in, and its button asks again;
  - the events history runs newest first, with the event's group, and an
    ended occurrence shows its end; the relay's channel button says what it
    does;
  - at 390 x 844 no value or unit wraps away from its number, a wide table
    scrolls within its box with its first column in view, a graph's
    tooltip stays inside the screen, and a view's sub-tab stays in the
    address;
  - every view document of the registered models (written by the views
    test program's walk of the model registry) and every view and selection
    document the view and selection tests keep (tests/views/golden,
    tests/selections/golden, among them every widget kind) is drawn by the
    client's renderer without an error and without an unknown kind;
  - with the box set to Spanish, the pages reached from the start page,
    the regulator's pages and the events page show no word of the English
    table;
  - the client as served (deflated) stays within 300 KiB and a live page
    asks for the values once a refresh; the time a page takes to show is
    printed as a figure, not judged.

The browser signs in with Digest credentials of the test driver's URL only;
the client itself relies on the browser's login. The test's second user
is reached under another host name (mapped to 127.0.0.1), so that each
user has the browser's login of its own.
"""
import calendar
import collections
import datetime
import glob
import json
import math
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
PY = "/usr/bin/python3"
FAILS = []
EVENTS_GROUP = "A1A1A1A1-0000-0000-0000-000000000001"
# Two events that wait for an acknowledgement and are recorded, while the
# meter gives its voltage; the demo user may acknowledge them and
# acknowledges the first, the viewer may only see them.
ACK_EVENT = "".join(
    "<event><id>0F0F0F0F-%s-2222-3333-444455556666</id><name>%s</name>"
    "<description>L1 above 200 V, acknowledged by hand</description><condition>[Meter.VL1]&gt;200</condition>"
    "<notify>T</notify><record>T</record>"
    "<eventsGroups><id>%s</id></eventsGroups></event>" % (code, name, EVENTS_GROUP)
    for code, name in (("7777", "Voltage to acknowledge"), ("8888", "Voltage to watch")))

# An event that begins and ends every few seconds with the meter's
# voltage, recorded only: the history holds occurrences that ended.
SWING_EVENT = ("<event><id>0F0F0F0F-9999-2222-3333-444455556666</id><name>Voltage swing</name>"
               "<description>L1 above 230 V</description><condition>[Meter.VL1]&gt;230</condition>"
               "<record>T</record><eventsGroups><id>%s</id></eventsGroups></event>" % EVENTS_GROUP)

# A calculated group over the meter: its page reads its values by the
# name they carry (R$CAL_Site), where its information names it Site.
CALCULATED_GROUP = ("<main><variablesGroup><id>Site</id><name>Site</name><description>Site totals</description>"
                    "<save>T</save><savePeriod>1</savePeriod><variables>"
                    "<variable><name>P</name><title>Site active power</title><value>[Meter.PT]</value><units>#W</units>"
                    "<userDecimals>0</userDecimals><evaluateEmptyValue>F</evaluateEmptyValue><stdCode>2</stdCode></variable>"
                    "</variables></variablesGroup></main>")

TEXT_ID = re.compile(r"IDS_\d+")
# A word of a text: four letters or more (accented letters among them).
WORD = re.compile(r"[^\W\d_]{4,}")
# While a pass in another language runs: the English words its pages must
# not show (lower-cased).
ENGLISH_WORDS = [None]
GUID = re.compile(r"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")
STAMP = re.compile(r"(?<!\d)\d{14}(?!\d)")
# The site's zone, a zone with summer time: the box's (its engine file) and
# the browser's (chromium reads TZ from its environment), and this test's
# own local time, in which it writes what a page must show.
SITE_ZONE = "Europe/Madrid"
# With TELVARO_SCREENSHOTS naming a folder, the regulator's pages and a view
# of each model family are kept there as PNG screenshots at both sizes.
SHOTS = os.environ.get("TELVARO_SCREENSHOTS")


# The case running (case below), named with each of its failed checks.
CASE = [""]


def fail(what):
    if CASE[0]:
        what += " [case %s]" % CASE[0]
    print("FAIL: " + what, flush=True)
    FAILS.append(what)


def case(run_case, *args):
    """Runs one case of the test. A case that stops on an error (a wait that
    ran out, an element that is not there) is one failed check, named with
    the case, and the next case runs: the test still fails at its end. Each
    case's time is printed as a figure (where the test spends its time), not
    judged."""
    CASE[0] = run_case.__name__
    began = time.monotonic()
    try:
        run_case(*args)
    except Exception as e:
        lines = str(e).strip().splitlines()
        fail("the case stopped: %s%s" % (type(e).__name__, ": " + lines[0] if lines else ""))
    finally:
        print("time: case %s took %.1f s" % (CASE[0], time.monotonic() - began), flush=True)
        CASE[0] = ""


# Words added to every check's line while a pass of checks runs under a
# condition of its own (the browser in another zone).
NOTE = [""]


def check(condition, what):
    what += NOTE[0]
    if condition:
        print("ok: " + what, flush=True)
    else:
        fail(what)
    return condition


# The ceiling of a wait for what a daemon comes to show once another or a
# peer has acted (a start, a central's copy of its building, a value read
# through the chain): in two fresh 2-core roots run side by side such a
# wait of 120 s ran out, passing alone. Only a hang reaches it.
CHAIN_CEILING = 240


def wait_for(probe, ceiling, what):
    """Polls probe until it gives a true value; the ceiling is only reached
    by a hang."""
    end = time.monotonic() + ceiling
    last = None
    while time.monotonic() < end:
        try:
            last = probe()
        except Exception as e:  # a page between two states
            last = None
            error = e
        if last:
            return last
        time.sleep(0.1)
    raise AssertionError("no %s within %d s" % (what, ceiling))


def free_port():
    for _ in range(200):
        port = random.randint(20000, 32000)
        s = socket.socket()
        try:
            s.bind(("127.0.0.1", port))
            return port
        except OSError:
            pass
        finally:
            s.close()
    raise AssertionError("no free port")


def regulator_registers():
    """The slave's registers of a BOKOS regulator at station 1 (the driver
    tests' fixture, tests/drivers/regulators/BokosSlaveFixture.h, in
    short): its identity, variant, firmware and clock, VI1 230.12 V, and
    zeros for every other register it reads."""
    r = {0: 0, 1: 23012, 4: 0, 5: 50, 6: 0, 7: 1000, 12304: 235, 12336: ord("B") << 8 | ord("K"),
         12337: ord("x") << 8 | ord("4"), 12338: ord("7") << 8 | ord("4"), 12368: 55, 12720: 0x0001, 12721: 0xFFEF}
    t = time.localtime()
    for i, v in enumerate([t.tm_mday, t.tm_mon, t.tm_year, t.tm_hour, t.tm_min, t.tm_sec]):
        r[12448 + i] = v
    args = []
    for first, last in ((0, 8400), (12300, 12980), (58112, 58117)):
        args += ["--registers", "%d=%s" % (first, ",".join(str(r.get(i, 0)) for i in range(first, last + 1)))]
    return args


def register_args(*blocks):
    """--registers arguments of blocks (first register, values)."""
    args = []
    for first, values in blocks:
        args += ["--registers", "%d=%s" % (first, ",".join(str(v) for v in values))]
    return args


# The I/O module's registers: its four pulse counters (two registers each,
# high word first, from register 0), its digital inputs (register 8192) and
# outputs (register 4096), one bit each.
IO_COUNTERS = 0
IO_OUTPUTS = 4096
IO_INPUTS = 8192
# The register its pulse commands are written to, one bit an output.
IO_PULSES = 5376


def io_module_registers(counters=(100, 200, 300, 400), inputs=0b0101, outputs=0b0101):
    """A VISAL pulse and I/O module at station 1 (the driver tests' fixture,
    tests/drivers/io_modules/PulseConcentratorsAgainstSlaveTest.cpp): its
    identity and version, four running counters, inputs and outputs that
    are 1 and 0 in turn."""
    words = []
    for c in counters:
        words += [c >> 16, c & 0xFFFF]
    return register_args((13568, [0x0056, 0x322E, 0x3100, 0x35D2, 0xD041]), (IO_COUNTERS, words),
                         (IO_OUTPUTS, [outputs]), (IO_INPUTS, [inputs]))


def relay_registers():
    """A BAGIK eight-channel leakage relay at station 1 (the relay tests'
    fixture, tests/drivers/relays/TitoSlaveFixture.h, with a BAGIK's
    serial): leakage currents of 30 and 250 mA on channels 1 and 2, channel
    3 tripped, its common output on."""
    serial = 395000001
    modes = [0, 1, 0, 0, 0, 0, 0, 0] + [0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0] + \
        [0, 1, 0, 0, 0, 0, 0, 0, 7, 35, 0] + [0, 5000, 0, 0, 0, 0, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0]
    return register_args(
        (0, [0, 0, 30, 250, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1500, 0, 0, 0,
             0, 0, 0, 0, 3, 0, 512, 0, 0, 1, 0, 0, 0, 0, 0]),
        (256, [50, 2, 1, 1, 1, 1, 1, 1, 1, 2, 0, 30, 100, 300, 500, 1000, 3000, 3000,
               30, 100, 400, 1000, 3000, 1, 2, 10000, 100, 0, 1, 0, 0, 0, 0, 0, 0]),
        (307, [0x5555, 10, 20, 30, 40, 50, 60, 70, 80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0]),
        (332, [1, 19200, 8, 0, 1]), (520, modes), (1024, [0] * 400), (10000, [serial >> 16, serial & 0xFFFF]))


def analyser_registers():
    """A BABA panel analyser at station 1 (the analyser tests' fixture,
    tests/drivers/panel_analysers/BabaSlaveFixture.h): 230 V, 5 A and
    some kW a phase, two relays, maximum demand on active power."""
    phases = []
    for p in range(3):
        for v in (2300 + 10 * p, 5000, 2000 if p == 1 else 1000 * (p + 1), (-300 & 0xFFFFFFFF) if p == 1 else 200 * (p + 1), 95):
            phases += [v >> 16, v & 0xFFFF]
    serial = 343123456
    args = register_args((0, phases), (60, [0, 12345, 0, 100, 0, 200]), (560, [0] * 30), (1050, [1234, 0x0100]),
                         (1100, [0, 400, 110, 100, 7, 0]), (1150, [0, 500, 0, 100, 30, 0x0C00, 0, 600, 0, 50, 40, 0x0D00]),
                         (1250, [16, 15]), (1400, [ord("5"), ord("2"), ord("0") << 8]), (10000, [serial >> 16, serial & 0xFFFF]))
    bits = [0] * 96
    for capability in (10002, 10003, 10006, 10091):
        k = capability - 10000
        bits[(k // 8) * 8 + 7 - k % 8] = 1
    return args + ["--bits", "10000=" + ",".join(str(b) for b in bits)]


# The devices the site adds beside the meter and the regulator, each on a
# Modbus/TCP line of its own served by a pymodbus slave: (line id, line
# name, device id, driver, device name, slave arguments). The I/O module's
# slave keeps one store for what is written and read (its outputs read back
# as forced) and takes commands, so that its counters run.
MORE_DEVICES = [
    ("IoLine", "IOLine", "Io", "VISAL", "IOModule", ["--one-bank", "--control"] + io_module_registers()),
    ("RelLine", "RelayLine", "Rel", "BAGIK", "Relay", ["--control"] + relay_registers()),
    ("PanLine", "AnalyserLine", "Pan", "BABA", "Analyser", analyser_registers()),
]


class Site:
    """The test's own host root: the demo's files, a forceable register
    with its button in the meter's view, a regulator whose views offer the
    reset of its maxima and minima and its set-up page, and a user without
    the forcing and set-up rights."""

    def __init__(self, daemon, emulator):
        self.root = tempfile.mkdtemp(prefix="telvaro-browser.")
        shutil.copytree(os.path.join(SOURCE, "demo"), self.root, dirs_exist_ok=True)
        self.daemon_cmd = emulator + [daemon]
        self.meter = None
        self.regulator = None
        self.daemon = None
        cfg = os.path.join(self.root, "mnt/f1/Cfg")
        with open(os.path.join(cfg, "default.xcfg"), encoding="utf-8") as f:
            text = f.read()
        setpoint = ("<variable><id>SETP</id><name>Set point</name><type>NUMERIC</type><registers>1</registers>"
                    "<initAddress>12</initAddress><functionCode>3</functionCode><functionWriteCode>6</functionWriteCode>"
                    "<wr>READ_WRITE</wr><units>#W</units><varCode>9</varCode><metadataFamily>PT</metadataFamily>"
                    "<metadataPhase>NONE</metadataPhase><metadataType>INSTANTANEOUS</metadataType></variable>")
        text = text.replace("</variables>", setpoint + "</variables>", 1)
        # The regulator's line, its port set once its slave listens.
        regulator = ("<device><id>RegLine</id><driver>COM_MBTCP</driver><name>RegulatorLine</name>"
                     "<address>127.0.0.1</address><socket>0</socket><socketCfg>30718</socketCfg><childDevices>"
                     "<childDevice><id>Reg</id><driver>BOKOS</driver><name>Regulator</name><stNum>1</stNum>"
                     "</childDevice></childDevices></device>")
        text = text.replace("</commSystem>", regulator + "</commSystem>", 1)
        text = text.replace("<device><id>DemoMeter</id></device>",
                            "<device><id>DemoMeter</id></device><device><id>RegLine</id></device>"
                            "<device><id>Reg</id></device>", 1)
        text = self.more_devices(text)
        with open(os.path.join(cfg, "default.xcfg"), "w", encoding="utf-8") as f:
            f.write(text)
        with open(os.path.join(cfg, "users.xcfg"), encoding="utf-8") as f:
            users = f.read()
        users = users.replace("</users>", "<user><id>3C0C2A4E-8C55-4F0E-9B2A-6B1D2A1C7E10</id><name>viewer</name>"
                              "<password>viewer</password></user></users>", 1)
        # A user of no profile, whom the site refuses every request.
        users = users.replace("</users>", "<user><id>3C0C2A4E-8C55-4F0E-9B2A-6B1D2A1C7E11</id><name>stranger</name>"
                              "<password>stranger</password></user></users>", 1)
        with open(os.path.join(cfg, "users.xcfg"), "w", encoding="utf-8") as f:
            f.write(users)
        # A calculated group over the meter, stored once a minute.
        with open(os.path.join(cfg, "default.xcal"), "w", encoding="utf-8") as f:
            f.write(CALCULATED_GROUP)
        # An event that holds while the meter gives its voltage.
        with open(os.path.join(cfg, "default.xeve"), "w", encoding="utf-8") as f:
            f.write("<main><eventsGroups><eventsGroup><id>%s</id><name>Plant</name></eventsGroup></eventsGroups>"
                    "<events><event><id>0F0F0F0F-1111-2222-3333-444455556666</id><name>Voltage present</name>"
                    "<description>L1 above 200 V</description><condition>[Meter.VL1]&gt;200</condition>"
                    "<eventsGroups><id>%s</id></eventsGroups></event>%s%s</events></main>" % (
                        EVENTS_GROUP, EVENTS_GROUP, ACK_EVENT, SWING_EVENT))
        with open(os.path.join(cfg, "security.xcfg"), encoding="utf-8") as f:
            security = f.read()
        security = security.replace("</resources>", "<resource><id>%s</id><type>EventActived</type></resource>"
                                    "</resources>" % EVENTS_GROUP, 1)
        security = security.replace("</resources>", "<resource><id>Site</id><type>CalculatedVariables</type></resource>"
                                    "</resources>", 1)
        security = security.replace("</resources>", "".join(
            "<resource><id>%s</id><type>%s</type></resource>" % (EVENTS_GROUP, k)
            for k in ("EventNotified", "EventAcknowledge", "EventLogger")) + "</resources>", 1)
        # The records of the site's events, which a central server reading
        # the site as demo asks for by the event's name.
        security = security.replace("</resources>", "".join(
            "<resource><id>%s</id><type>EventVariables</type></resource>" % name
            for name in ("Voltage present", "Voltage to acknowledge", "Voltage to watch", "Voltage swing"))
            + "</resources>", 1)
        security = security.replace("</resources>", "".join(
            "<resource><id>%s</id><type>%s</type></resource>" % (i, k)
            for i, k in (("RegLine", "Device"), ("Reg", "Device"), ("Reg", "DeviceForce"), ("Reg", "DeviceConfig")))
            + "</resources>", 1)
        security = security.replace("</profiles>", "<profile><name>Viewer</name><resources>"
                                    "<resource><id>DemoLine</id><type>Device</type></resource>"
                                    "<resource><id>DemoMeter</id><type>Device</type></resource>"
                                    "<resource><id>RegLine</id><type>Device</type></resource>"
                                    "<resource><id>Reg</id><type>Device</type></resource>"
                                    "<resource><id>%s</id><type>EventActived</type></resource>"
                                    "<resource><id>%s</id><type>EventNotified</type></resource>"
                                    "</resources></profile></profiles>" % (EVENTS_GROUP, EVENTS_GROUP), 1)
        security = security.replace("</users>", "<user><id>3C0C2A4E-8C55-4F0E-9B2A-6B1D2A1C7E10</id><profiles>"
                                    "<profile><name>Viewer</name></profile></profiles></user></users>", 1)
        security = security.replace("</resources>", "".join(
            "<resource><id>%s</id><type>%s</type></resource>" % (i, k)
            for line, _, device, _, _, _ in MORE_DEVICES
            for i, k in ((line, "Device"), (device, "Device"), (device, "DeviceForce"), (device, "DeviceConfig")))
            + "</resources>", 1)
        with open(os.path.join(cfg, "security.xcfg"), "w", encoding="utf-8") as f:
            f.write(security)

        # The box runs in the site's zone, read from the host's zone files.
        engine = os.path.join(self.root, "mnt/f1/engine.xml")
        with open(engine, encoding="utf-8") as f:
            text = f.read()
        with open(engine, "w", encoding="utf-8") as f:
            f.write(re.sub(r"<timezone>[^<]*</timezone>", "<timezone>%s</timezone>" % SITE_ZONE, text))
        os.makedirs(os.path.join(self.root, "usr/share"), exist_ok=True)
        os.symlink("/usr/share/zoneinfo", os.path.join(self.root, "usr/share/zoneinfo"))

        self.seed_history()

    def more_devices(self, text):
        """The configuration with the I/O module, the relay and the panel
        analyser, each on its own line; their ports are set once their
        slaves listen."""
        for line, line_name, device, driver, name, _ in MORE_DEVICES:
            element = ("<device><id>%s</id><driver>COM_MBTCP</driver><name>%s</name>"
                       "<address>127.0.0.1</address><socket>0</socket><socketCfg>30718</socketCfg><childDevices>"
                       "<childDevice><id>%s</id><driver>%s</driver><name>%s</name><stNum>1</stNum>"
                       "</childDevice></childDevices></device>") % (line, line_name, device, driver, name)
            text = text.replace("</commSystem>", element + "</commSystem>", 1)
            text = text.replace("<device><id>DemoMeter</id></device>", "<device><id>DemoMeter</id></device>"
                                "<device><id>%s</id></device><device><id>%s</id></device>" % (line, device), 1)
        return text

    def start_more_devices(self, text):
        """Starts the slaves of the added devices (each with a log of the
        requests it served) and gives their lines their ports."""
        self.slaves = {}
        self.slave_logs = {}
        self.controls = {}
        for line, _, device, _, _, args in MORE_DEVICES:
            log = os.path.join(self.root, device + ".log")
            slave = subprocess.Popen([PY, os.path.join(SOURCE, "tests/peers/modbus_slave.py"), "--tcp", "--log", log]
                                     + args, stdout=subprocess.PIPE,
                                     stderr=open(os.path.join(self.root, device + ".err"), "w"), text=True)
            self.slaves[device] = slave
            self.slave_logs[device] = log
            started = slave.stdout.readline()
            if not started.startswith("PORT "):
                raise AssertionError("the slave of %s did not start: %r" % (device, started))
            if "--control" in args:
                control = slave.stdout.readline()
                if not control.startswith("CONTROL "):
                    raise AssertionError("the slave of %s gave no control port: %r" % (device, control))
                self.controls[device] = int(control.split()[1])
            text = re.sub(r"(<id>%s</id><driver>COM_MBTCP</driver>.*?<socket>)0(</socket>)" % line,
                          r"\g<1>%d\g<2>" % int(started.split()[1]), text, count=1, flags=re.S)
        return text

    def steer(self, device, command):
        """One command to a slave that takes them ("set 1 0=0,5"), once it
        holds."""
        with socket.create_connection(("127.0.0.1", self.controls[device]), timeout=30) as s:
            s.sendall((command + "\n").encode())
            answer = s.makefile().readline().strip()
        if answer != "OK":
            raise AssertionError("the slave of %s did not take %r: %r" % (device, command, answer))

    def writes(self, device):
        """The register writes the device's slave served, in order."""
        try:
            with open(self.slave_logs[device]) as f:
                return [line.strip() for line in f if line.startswith("set ")]
        except FileNotFoundError:
            return []

    def seed_history(self, days=90, step=900):
        """Ninety days of the meter's records before the site's today, one
        every 15 minutes, in the monthly data files the daemon reads
        (written by the peer writer tests/peers/virtual_file.py; a record's
        date and its file's month are UTC): voltages about 230 V, currents,
        a power of some kW and an energy counter that rises with that power
        (1.1 kWh a record, 4.4 kWh an hour) to below the meter's first
        reading. Today's records are the daemon's."""
        midnight = site_midnight(0)
        first = midnight - days * 86400
        count = int((midnight - first) // step)
        energy = 125000.0 - 1100.0 * count - 1100.0
        months = {}
        for i in range(count):
            at = first + i * step
            phase = (at % 86400) / 86400.0 * 6.283185307179586
            energy += 1100.0
            values = [[1, 230.0 + 4.0 * math.sin(phase)], [2, 229.0 + 3.0 * math.cos(phase)],
                      [3, 231.0 - 2.0 * math.sin(phase)], [4, 6.0 + math.sin(phase)], [5, 6.5 + math.cos(phase)],
                      [6, 6.2 - math.sin(phase)], [7, 4400.0 + 900.0 * math.sin(phase)], [8, energy]]
            month = time.strftime("%m-%Y", time.gmtime(at))
            months.setdefault((time.strftime("%Y/%m", time.gmtime(at)), month), []).append([at, values])
        for (folder, month), records in months.items():
            path = os.path.join(self.root, "mnt/f1/Data", folder)
            os.makedirs(path, exist_ok=True)
            spec = json.dumps({"format": "1.0", "period": 10, "name": "Meter", "records": records})
            subprocess.run([PY, os.path.join(SOURCE, "tests/peers/virtual_file.py"), "write",
                            os.path.join(path, "Meter %s.std" % month)], input=spec.encode(), check=True)

    def start(self):
        out = open(os.path.join(self.root, "meter.out"), "w")
        self.meter = subprocess.Popen([PY, os.path.join(SOURCE, "tests/peers/demo_meter.py"), "--period", "1"],
                                      stdout=out, stderr=open(os.path.join(self.root, "meter.err"), "w"))

        def meter_port():
            with open(os.path.join(self.root, "meter.out")) as f:
                m = re.search(r"^PORT (\d+)$", f.read(), re.M)
            if self.meter.poll() is not None:
                raise AssertionError("the meter ended")
            return m and int(m.group(1))
        self.meter_port = wait_for(meter_port, 60, "meter port")
        self.regulator_log = os.path.join(self.root, "regulator.log")
        self.regulator = subprocess.Popen([PY, os.path.join(SOURCE, "tests/peers/modbus_slave.py"), "--tcp",
                                           "--log", self.regulator_log] + regulator_registers(),
                                          stdout=subprocess.PIPE, stderr=open(os.path.join(self.root, "regulator.err"), "w"),
                                          text=True)
        line = self.regulator.stdout.readline()
        if not line.startswith("PORT "):
            raise AssertionError("the regulator's slave did not start: %r" % line)
        self.regulator_port = int(line.split()[1])
        cfg = os.path.join(self.root, "mnt/f1/Cfg/default.xcfg")
        with open(cfg, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"<socket>\d*</socket>", "<socket>%d</socket>" % self.meter_port, text, count=1)
        text = text.replace("<socket>0</socket>", "<socket>%d</socket>" % self.regulator_port, 1)
        text = self.start_more_devices(text)
        with open(cfg, "w", encoding="utf-8") as f:
            f.write(text)
        engine = os.path.join(self.root, "mnt/f1/engine.xml")
        for _ in range(3):
            self.port = free_port()
            with open(engine, encoding="utf-8") as f:
                text = f.read()
            with open(engine, "w", encoding="utf-8") as f:
                f.write(re.sub(r"<port>\d*</port>", "<port>%d</port>" % self.port, text))
            pid_file = os.path.join(self.root, "telvaro.pid")
            if os.path.exists(pid_file):
                os.unlink(pid_file)
            env = dict(os.environ, TELVARO_ROOT=self.root)
            self.daemon = subprocess.Popen(self.daemon_cmd + ["-p" + pid_file], env=env,
                                           stdout=open(os.path.join(self.root, "daemon.out"), "w"),
                                           stderr=open(os.path.join(self.root, "daemon.err"), "w"))
            wait_for(lambda: os.path.exists(pid_file) and os.path.getsize(pid_file) > 0 or self.daemon.poll() is not None,
                     CHAIN_CEILING, "daemon start")
            if self.daemon.poll() is None:
                break
            self.daemon = None
        if self.daemon is None:
            raise AssertionError("the daemon did not start")
        self.base = "http://127.0.0.1:%d" % self.port

    def stop_daemon(self):
        """Stops the daemon (TERM), waiting for it to end."""
        self.daemon.terminate()
        try:
            self.daemon.wait(60)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()

    def start_daemon_again(self):
        """Starts the daemon again on its port and host root, waiting for
        its pid file."""
        pid_file = os.path.join(self.root, "telvaro.pid")
        if os.path.exists(pid_file):
            os.unlink(pid_file)
        env = dict(os.environ, TELVARO_ROOT=self.root)
        self.daemon = subprocess.Popen(self.daemon_cmd + ["-p" + pid_file], env=env,
                                       stdout=open(os.path.join(self.root, "daemon.out"), "a"),
                                       stderr=open(os.path.join(self.root, "daemon.err"), "a"))
        wait_for(lambda: os.path.exists(pid_file) and os.path.getsize(pid_file) > 0 or self.daemon.poll() is not None,
                 CHAIN_CEILING, "daemon start again")
        if self.daemon.poll() is not None:
            raise AssertionError("the daemon did not start again (status %s)" % self.daemon.returncode)

    def stop(self):
        for p in [self.daemon, self.meter, self.regulator] + list(getattr(self, "slaves", {}).values()):
            if p is not None and p.poll() is None:
                if p is self.meter:
                    os.kill(p.pid, signal.SIGCONT)
                p.terminate()
                try:
                    p.wait(30)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.root, ignore_errors=True)


class Api:
    """The services asked with Python's own Digest client: what the page
    shows is compared with what the server answers."""

    def __init__(self, base, user, password):
        manager = urllib.request.HTTPPasswordMgrWithDefaultRealm()
        manager.add_password(None, base, user, password)
        self.opener = urllib.request.build_opener(urllib.request.HTTPDigestAuthHandler(manager))
        self.base = base

    def get(self, path):
        with self.opener.open(self.base + "/services/" + path, timeout=30) as answer:
            return answer.read().decode("utf-8")

    def json(self, path):
        return json.loads(self.get(path))


class LoginCanceller:
    """Answers the browser's login prompts with "cancel", as a user would
    who has no other login, over the browser's DevTools protocol (a small
    WebSocket client of its own). Chrome asks only once its kept login was
    refused; headless, nobody would answer its dialog."""

    def __init__(self, browser, credentials=None):
        import base64
        import threading
        address = browser.capabilities["goog:chromeOptions"]["debuggerAddress"]
        host, port = address.rsplit(":", 1)
        with urllib.request.urlopen("http://127.0.0.1:%s/json" % port, timeout=30) as answer:
            targets = json.loads(answer.read().decode("utf-8"))
        page = [t for t in targets if t.get("type") == "page"][0]
        path = "/" + page["webSocketDebuggerUrl"].split("/", 3)[3]
        self.sock = socket.create_connection(("127.0.0.1", int(port)), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.sock.recv(1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise AssertionError("the DevTools socket refused the upgrade")
        self.sock.settimeout(None)
        self.credentials = credentials
        self.cancelled = 0
        self.next_id = 1
        self.running = True
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()
        self.send("Fetch.enable", {"handleAuthRequests": True, "patterns": [{"urlPattern": "*/services/*"}]})

    def send(self, method, params):
        message = json.dumps({"id": self.next_id, "method": method, "params": params}).encode()
        self.next_id += 1
        mask = os.urandom(4)
        n = len(message)
        head = bytes([0x81]) + (bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + n.to_bytes(2, "big"))
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(message)))

    def read_exact(self, n):
        data = b""
        while len(data) < n:
            part = self.sock.recv(n - len(data))
            if not part:
                raise EOFError
            data += part
        return data

    def loop(self):
        try:
            while self.running:
                first, second = self.read_exact(2)
                n = second & 0x7F
                if n == 126:
                    n = int.from_bytes(self.read_exact(2), "big")
                elif n == 127:
                    n = int.from_bytes(self.read_exact(8), "big")
                payload = self.read_exact(n)
                if first & 0x0F != 1:
                    continue
                event = json.loads(payload.decode("utf-8"))
                method = event.get("method")
                if method == "Fetch.requestPaused":
                    self.send("Fetch.continueRequest", {"requestId": event["params"]["requestId"]})
                elif method == "Fetch.authRequired":
                    self.cancelled += 1
                    answer = {"response": "CancelAuth"}
                    if self.credentials:
                        answer = {"response": "ProvideCredentials", "username": self.credentials[0],
                                  "password": self.credentials[1]}
                    self.send("Fetch.continueWithAuth", {"requestId": event["params"]["requestId"],
                                                         "authChallengeResponse": answer})
        except (OSError, EOFError, ValueError):
            pass

    def close(self):
        self.running = False
        try:
            self.send("Fetch.disable", {})
            self.sock.close()
        except OSError:
            pass


def read_register(port, address):
    """The meter's holding register, read by pymodbus's own client."""
    from pymodbus.client import ModbusTcpClient
    client = ModbusTcpClient("127.0.0.1", port=port, timeout=3)
    try:
        client.connect()
        answer = client.read_holding_registers(address, 1, slave=1)
        return answer.registers[0]
    finally:
        client.close()


def number_of(text):
    """A number as the page shows it (thousands separators and a unit)."""
    m = re.search(r"-?[\d,]+(?:\.\d+)?", text.replace("\u00a0", " "))
    return float(m.group(0).replace(",", "")) if m else None


ENERGY_UNITS = {"Wh": 1.0, "kWh": 1e3, "MWh": 1e6, "GWh": 1e9}


def energy_wh(cell, header):
    """An energy cell of a table in Wh, with the step its decimals show: in
    the unit the cell names, else the one its header names."""
    m = re.search(r"\u00a0(\S+)$", cell) or re.search(r"\((\S+)\)\s*$", header)
    x = number_of(cell)
    if not m or m.group(1) not in ENERGY_UNITS or x is None:
        return None, 0
    decimals = re.search(r"\.(\d+)", cell)
    scale = ENERGY_UNITS[m.group(1)]
    return x * scale, 0.5 * 10 ** -len(decimals.group(1) if decimals else "") * scale + 1e-6


def site_midnight(days):
    """The instant of the site's midnight days after today's (the test runs
    in the site's zone)."""
    today = time.localtime()
    return time.mktime((today.tm_year, today.tm_mon, today.tm_mday + days, 0, 0, 0, 0, 0, -1))


def stamp_of(instant):
    """An instant as the server writes it: ddmmyyyyhhmmss in UTC."""
    return time.strftime("%d%m%Y%H%M%S", time.gmtime(instant))


def instant_of(stamp):
    return calendar.timegm(time.strptime(stamp[:14], "%d%m%Y%H%M%S"))


def local_words(instant):
    """A date as the client draws it in the site's zone (en-US, a date and
    a time with seconds)."""
    return time.strftime("%m/%d/%Y, %I:%M:%S %p", time.localtime(instant))


def main():
    # The test, its daemon and its browser run in the site's zone.
    os.environ["TZ"] = SITE_ZONE
    time.tzset()
    daemon = sys.argv[1]
    rest = sys.argv[2:]
    views_test = None
    if "--views-test" in rest:
        at = rest.index("--views-test")
        views_test = rest[at + 1]
        rest = rest[:at] + rest[at + 2:]
    emulator = rest
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By

    site = Site(daemon, emulator)
    browser = None
    views = ViewsDump(views_test) if views_test else None
    try:
        site.start()
        api = Api(site.base, "demo", "demo")
        options = Options()
        for a in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--lang=en-US",
                  "--window-size=1280,800", "--host-resolver-rules=MAP viewer.test 127.0.0.1,MAP op.test 127.0.0.1",
                  "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
            options.add_argument(a)
        browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            run(browser, site, api, By, views)
        except Exception as e:
            lines = str(e).strip().splitlines()
            fail("the run stopped outside its cases: %s%s" % (type(e).__name__, ": " + lines[0] if lines else ""))
    finally:
        if browser is not None:
            browser.quit()
        site.stop()
        if views is not None:
            views.stop()
    if FAILS:
        print("%d check(s) failed:" % len(FAILS))
        for what in FAILS:
            print("  " + what)
        sys.exit(1)
    print("every check passed")


def sign_in(browser, host, port, user, password):
    # The browser keeps the login of this host for the client's requests.
    browser.get("http://%s:%s@%s:%d/services/html5Api/status.json" % (user, password, host, port))


def show(browser, url):
    """Opens a page of the client and waits until it is drawn."""
    browser.get(url)
    wait_for(lambda: browser.execute_script("return document.body && document.body.dataset.ready") == "T",
             60, "page " + url)


def go_to(browser, hash_):
    browser.execute_script("""document.body.dataset.ready = 'F';
        if (location.hash === arguments[0]) window.dispatchEvent(new HashChangeEvent('hashchange'));
        else location.hash = arguments[0];""", hash_)
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "page " + hash_)


def screen_text(browser):
    return browser.execute_script(
        "return document.body.innerText + ' ' + [...document.querySelectorAll('[title]')].map(e => e.title).join(' ')")


# The words, values and commands of a view drawn across the edge of the box
# that holds them.
OUTSIDE_BOXES = """const out = [];
    for (const e of document.querySelectorAll('main .view :is(.value, .label, button)')) {
        const box = e.textContent.trim() && e.closest('fieldset, .box');
        if (!box || !e.offsetParent) continue;
        const r = e.getBoundingClientRect(), b = box.getBoundingClientRect();
        if (r.right > b.right + .5 || r.left < b.left - .5) out.push(e.textContent.trim());
    }
    return out;"""


def check_inside_boxes(browser, where):
    outside = browser.execute_script(OUTSIDE_BOXES)
    check(not outside, "%s draws every value and header inside its box%s" % (
        where, (": " + ", ".join(repr(o) for o in outside[:5]) + " cross its edge") if outside else ""))


def check_clean(browser, where):
    text = screen_text(browser)
    found = TEXT_ID.findall(text) + GUID.findall(text) + STAMP.findall(text)
    check(not found, "%s shows no text id, GUID or date stamp%s" % (where, (": " + " ".join(found[:5])) if found else ""))
    check_labels(browser, where)
    if ENGLISH_WORDS[0]:
        english = sorted(set(w for w in WORD.findall(text) if w.lower() in ENGLISH_WORDS[0]))
        check(not english, "%s shows no English word%s" % (where, (": " + ", ".join(english[:12])) if english else ""))


def english_words(site):
    """The words (four letters or more) of the English table's texts that
    no text of the Spanish table holds and the site's configuration does not
    name (its devices, events and groups are named as the site names them,
    and a type the program file names in words, not by a text id, as it is
    written), lower-cased."""
    def words_of(path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if path.endswith("program.xcfg"):
            text = " ".join(n for n in re.findall(r"<name>([^<]*)</name>", text) if not TEXT_ID.fullmatch(n.strip()))
        return set(w.lower() for w in WORD.findall(text))
    spanish = table_texts("es")
    words = set()
    for id_, text in table_texts("en").items():
        if spanish.get(id_) != text:
            words |= set(w.lower() for w in WORD.findall(text))
    for text in spanish.values():
        words -= set(w.lower() for w in WORD.findall(text))
    for path in glob.glob(os.path.join(site.root, "mnt/f1/Cfg/*")) + [
            os.path.join(site.root, "usr/share/telvaro/program.xcfg")]:
        if os.path.isfile(path):
            words -= words_of(path)
    return words


def table_texts(code):
    """The texts of a shipped language table by id."""
    with open(os.path.join(SOURCE, "demo/usr/share/telvaro/lng/telvaro.%s.json" % code), encoding="utf-8") as f:
        return {e["id"]: e["text"] for e in json.load(f)["entries"]}


def check_type_names(browser, site, texts, By, where):
    """The start page names each device's type by the text (in the table
    given) of the id the program file names its type by: the demo's
    Modbus/TCP line and its Generic Modbus meter."""
    with open(os.path.join(site.root, "usr/share/telvaro/program.xcfg"), encoding="utf-8") as f:
        ids = {t: int(n) for t, n in re.findall(r"<driver><id>([^<]+)</id><name>IDS_(\d+)</name>", f.read())}
    for device, type_ in (("DemoLine", "COM_MBTCP"), ("DemoMeter", "GMODBUS")):
        wanted = texts.get(ids.get(type_))
        shown = [e.text for e in browser.find_elements(
            By.CSS_SELECTOR, 'li[data-device="%s"] > .noderow .devtype' % device)]
        check(wanted is not None and shown == [wanted],
              "the %s names %s's type %s as %r: %r" % (where, device, type_, wanted, shown))


def spanish_pages(browser, site, api, By):
    """The box set to Spanish (its engine's language "es", the daemon started
    again): the client asks for the Spanish texts, and every page the start
    page's links reach, the table and the graph, the regulator's views, its
    selection and its reset dialog, and the events page show no word of the
    English table (at desktop and at phone size); each page kept as a
    screenshot when screenshots are asked for. The browser is a Spanish
    user's (its locale es-ES), as the client writes dates in the user's
    own form."""
    engine = os.path.join(site.root, "mnt/f1/engine.xml")
    with open(engine, encoding="utf-8") as f:
        text = f.read()
    if site.daemon is not None and site.daemon.poll() is None:
        site.stop_daemon()
    with open(engine, "w", encoding="utf-8") as f:
        f.write(re.sub(r"<language>[^<]*</language>", "<language>es</language>", text))
    site.start_daemon_again()
    try:
        info = json.loads(api.get("html5Api/information.json"))
        current = info["systemInformation"]["languages"]["currentLanguage"]
        if not check(current == "es", "the box set to Spanish says its language is es: %r" % current):
            return
        ENGLISH_WORDS[0] = english_words(site)
        check(len(ENGLISH_WORDS[0]) > 100, "the English table gives words to look for (%d)" % len(ENGLISH_WORDS[0]))
        browser.execute_cdp_cmd("Emulation.setLocaleOverride", {"locale": "es-ES"})
        base = site.base
        sign_in(browser, "127.0.0.1", site.port, "demo", "demo")
        show(browser, base + "/html5/index.html#/")
        check(browser.execute_script("return document.documentElement.lang") == "es",
              "the client draws its pages in Spanish (lang %r)" %
              browser.execute_script("return document.documentElement.lang"))
        wait_for(lambda: browser.find_elements(By.CSS_SELECTOR, 'li[data-device="DemoMeter"] > .noderow .badge'),
                 60, "the meter in the tree")
        check_clean(browser, "Spanish start page")
        check_type_names(browser, site, table_texts("es"), By, "Spanish start page")
        pages = crawl(browser, base, "Spanish")
        check(len(pages) >= 4, "the Spanish crawl reached %d pages from the start page" % len(pages))
        for page in ("#/device/DemoMeter?view=TEXT", "#/device/DemoMeter?view=ANALOG", "#/events",
                     "#/select/DemoMeter", "#/force/DemoMeter"):
            go_to(browser, page)
            check_clean(browser, "Spanish page %s" % page)
        regulator_pages(browser, base, By, SHOTS, "es-1280x800")
        if SHOTS:
            dated_pages(browser, SHOTS, "es-desktop")
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        try:
            show(browser, base + "/html5/index.html#/")
            crawl(browser, base, "Spanish phone")
            if SHOTS:
                dated_pages(browser, SHOTS, "es-phone")
        finally:
            browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    finally:
        ENGLISH_WORDS[0] = None
        browser.execute_cdp_cmd("Emulation.setLocaleOverride", {})


# The labels of a page that name something: tab buttons, box titles, table
# headers and the check boxes of a variable selection must hold words; any
# label or check box that is only a unit in brackets ("(V)") lost its words.
# (A plain label may be blank on purpose: the views space their rows with
# them; so may a check box of a grid, which its row's caption names.)
BAD_LABELS = r"""const unitOnly = /^\(\s*[^()\s]{0,8}\s*\)$/;
    const named = 'button.tab, legend, th, form.selection label.check > span';
    const scope = [...document.querySelectorAll('main, dialog[open]')];
    const bad = [];
    for (const root of scope)
        for (const e of root.querySelectorAll(named + ', .label, label.check > span')) {
            const text = e.textContent.replace(/\s+/g, ' ').trim();
            if (unitOnly.test(text) || (text === '' && e.matches(named)))
                bad.push((e.tagName + '.' + e.className).toLowerCase() + ' "' + text + '"');
        }
    return bad;"""


def check_labels(browser, where):
    bad = browser.execute_script(BAD_LABELS)
    check(not bad, "%s has no blank or unit-only label%s" % (where, (": %d, %s" % (len(bad), "; ".join(bad[:5]))) if bad else ""))


def regulator_pages(browser, base, By, shots=None, size=""):
    """The regulator (a capacitor bank's regulator on Modbus/TCP) read as an
    operator reads it: each of its views, its variable selection, a table of
    its variables and its reset of maxima and minima, every label in words.
    With a folder for screenshots, each page is kept there as a PNG."""
    def shot(name):
        if shots:
            browser.save_screenshot(os.path.join(shots, "regulator-%s-%s.png" % (name, size)))

    go_to(browser, "#/device/Reg")
    views = browser.execute_script(
        "return [...document.querySelectorAll('a[href^=\"#/device/Reg?view=\"]')].map(a => a.getAttribute('href'))")
    check(len(views) >= 2, "the regulator's page offers its views: %s" % views)
    for page in views:
        go_to(browser, page)
        check_clean(browser, "regulator page %s" % page)
        shot(page.split("view=")[1].lower())
    go_to(browser, "#/select/Reg")
    check_clean(browser, "regulator selection")
    shot("selection")
    go_to(browser, "#/table?var=Regulator.VI1&var=Regulator.AI1&var=Regulator.PFI1&groupBy=DAY")
    check_clean(browser, "regulator table")
    shot("table")
    go_to(browser, "#/device/Reg?view=ANALOG")
    reset = browser.find_elements(By.CSS_SELECTOR, 'main button.cmd[data-right="system"]')
    if not check(len(reset) == 1, "the regulator's analog view offers its reset of maxima and minima"):
        return
    reset[0].click()
    boxes = wait_for(lambda: browser.find_elements(By.CSS_SELECTOR, '#command-dialog input[type="checkbox"]'), 30,
                     "reset dialog")
    check(len(boxes) > 0, "the reset dialog offers the maxima and minima (%d)" % len(boxes))
    check_clean(browser, "regulator reset dialog")
    shot("reset")
    browser.find_element(By.ID, "dialog-cancel").click()


def family_views(browser, shots, size):
    """One kept view document of a model of each family (an analyser, a
    meter, a relay, an I/O module) drawn by the client with the shipped
    English texts, kept as screenshots."""
    for family, name in [("analyser", "GepedText"), ("meter", "SukusFuzaText"),
                         ("relay", "RelayViewBagik"), ("io-module", "VisalChannelOne.golden")]:
        with open(os.path.join(SOURCE, "tests/views/golden", name + ".xml"), encoding="utf-8") as f:
            xml = f.read()
        error = browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([import('/html5/js/view.js'), import('/html5/js/lang.js')]).then(async ([{ ViewRenderer }, lang]) => {
                try {
                    const doc = new DOMParser().parseFromString(arguments[0], 'application/xml');
                    await lang.loadTexts(lang.textIdsOf(doc.documentElement));
                    const r = new ViewRenderer({ format: () => '-', statusWords: () => '-', navigate() {}, canAct: false });
                    const node = r.render(doc.documentElement);
                    const main = document.querySelector('main');
                    main.replaceChildren(node);
                    done('');
                } catch (e) { done(String(e && e.stack || e)); }
            }, (e) => done(String(e)));
        """, xml)
        check(not error, "the %s view %s is drawn%s" % (family, name, (": " + error) if error else ""))
        check_clean(browser, "%s view %s" % (family, name))
        browser.save_screenshot(os.path.join(shots, "%s-%s.png" % (family, size)))


def dated_pages(browser, shots, size):
    """The pages whose dates, numbers and units are the site's, kept as
    screenshots: the meter's text and analog views, a day's table, a day's
    graph with a point's values, this month's graph and the events page."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    day = (stamp_of(site_midnight(-1)), stamp_of(site_midnight(0)))
    for name, page in (("view", "#/device/DemoMeter?view=TEXT"), ("analog", "#/device/DemoMeter?view=ANALOG"),
                       ("table", "#/table?var=Meter.VL1&var=Meter.PT&var=Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % day),
                       ("graph-day", "#/graph?var=Meter.VL1&var=Meter.PT&groupBy=DAY&begin=%s&end=%s" % day),
                       ("graph-month", "#/graph?var=Meter.VL1&var=Meter.PT&groupBy=MONTH"), ("events", "#/events")):
        go_to(browser, page)
        if name in ("view", "analog"):
            wait_for(lambda: browser.execute_script(
                "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
                60, "the meter's values")
        if name == "graph-day":
            picture = browser.find_element(By.CSS_SELECTOR, 'svg.graph[data-zone="0"]')
            ActionChains(browser).move_to_element_with_offset(picture, int(picture.size["width"] * 0.1), 0).perform()
        browser.save_screenshot(os.path.join(shots, "%s-%s.png" % (name, size)))


def crawl(browser, start, where):
    """Every page the client's links reach from the start page."""
    seen = set()
    todo = ["#/"]
    while todo and len(seen) < 40:
        page = todo.pop(0)
        if page in seen:
            continue
        seen.add(page)
        go_to(browser, page)
        check_clean(browser, "%s page %s" % (where, page))
        for href in browser.execute_script(
                "return [...document.querySelectorAll('a[href^=\"#/\"]')].map(a => a.getAttribute('href'))"):
            if href not in seen:
                todo.append(href)
    # Pages the client opens by its buttons: the table and the graph.
    for page in ["#/table?var=Meter.VL1&var=Meter.EA&groupBy=DAY", "#/graph?var=Meter.VL1&var=Meter.EA&groupBy=DAY"]:
        go_to(browser, page)
        check_clean(browser, "%s page %s" % (where, page))
    return seen


def run(browser, site, api, By, views):
    base = site.base
    sign_in(browser, "127.0.0.1", site.port, "demo", "demo")
    strings = api.get("system/languageStrings.xml?lng=en&id=IDS_64005&id=IDS_00186&id=IDS_24511&id=IDS_00190")
    words = dict(re.findall(r"<id>IDS_(\d+)</id><text>([^<]*)</text>", strings))
    ok_word = words.get("64005")

    # The start page: the meter in the device tree, with its status.
    show(browser, base + "/")
    check(browser.current_url.endswith("/html5/index.html"), "/ leads to the client's page")
    shown = int(browser.execute_script("return document.body.dataset.shownMs"))
    row = wait_for(lambda: browser.find_element(By.CSS_SELECTOR, 'li[data-device="DemoMeter"] > .noderow'), 10, "meter in the tree")
    check("Meter" in row.text, "the device tree names the meter")
    status = wait_for(lambda: (lambda s: s if s == ok_word else None)(
        row.find_element(By.CSS_SELECTOR, ".badge").text), 60, "meter status in words")
    check(status == ok_word, "the meter's status in the tree, in words: %r" % status)
    # The start page lists the events active when it is drawn. The event
    # becomes active once the meter's first readings are checked (on a slow
    # run after the first drawing): the server is asked until it has it,
    # and the page is drawn again until it lists it.
    wait_for(lambda: "Voltage present" in api.get("html5Api/eventsActived.json"), CHAIN_CEILING, "the event active")
    def active_event():
        found = browser.find_elements(By.CSS_SELECTOR, "#activedEvents li.event")
        if not found:
            go_to(browser, "#/")
        return found[0] if found else None
    event = wait_for(active_event, 60, "active event")
    check("Voltage present" in event.text and "L1 above 200 V" in event.text and
          event.find_element(By.CSS_SELECTOR, ".when").text not in ("", "-"),
          "the start page lists the active event with its description and local date: %r" % event.text)
    show(browser, base + "/")
    check_clean(browser, "start page")
    check_type_names(browser, site, table_texts("en"), By, "start page")

    # The device page: VL1 as the meter gives it, with its unit, live.
    go_to(browser, "#/device/DemoMeter?view=TEXT")
    shown = max(shown, int(browser.execute_script("return document.body.dataset.shownMs")))
    browser.execute_script("window.notReloaded = true;")
    vl1 = '.w-value[data-variable="Meter.VL1"]'
    wait_for(lambda: number_of(browser.find_element(By.CSS_SELECTOR, vl1).text) is not None, 60, "VL1 value")
    check_inside_boxes(browser, "the meter's text view at 1280 x 800")
    # Readings of the register, newest last, over the last few seconds: the
    # page shows one of them, at most a poll and a refresh old.
    readings = []
    matched = None
    end = time.monotonic() + 60
    while time.monotonic() < end and matched is None:
        readings.append((time.monotonic(), read_register(site.meter_port, 0) / 10.0))
        text = browser.find_element(By.CSS_SELECTOR, vl1).text
        recent = [v for t, v in readings if t > time.monotonic() - 15]
        if number_of(text) in recent and text.endswith(" V"):
            matched = text
        time.sleep(0.3)
    check(matched is not None, "VL1 shows a reading of the meter's register with its unit: %s (register gave %s)" % (
        matched or browser.find_element(By.CSS_SELECTOR, vl1).text, [v for _, v in readings[-5:]]))
    first = browser.find_element(By.CSS_SELECTOR, vl1).text
    changed = wait_for(lambda: (lambda s: s if s != first else None)(browser.find_element(By.CSS_SELECTOR, vl1).text),
                       60, "VL1 change")
    check(browser.execute_script("return window.notReloaded === true"),
          "VL1 changed from %s to %s without a reload" % (first, changed))

    # One values request a refresh.
    counters = browser.execute_script("return [window.telvaroCounters.values, window.telvaroCounters.refreshes]")
    time.sleep(6)
    after = browser.execute_script("return [window.telvaroCounters.values, window.telvaroCounters.refreshes]")
    values_per_refresh = (after[0] - counters[0]) / max(1, after[1] - counters[1])
    check(after[1] > counters[1] and values_per_refresh <= 1.0,
          "a live page asks for the values once a refresh (%d requests in %d refreshes)" % (
              after[0] - counters[0], after[1] - counters[1]))

    # The meter stops answering: "-" and the status in words; then back.
    os.kill(site.meter.pid, signal.SIGSTOP)
    try:
        out_words = {words.get("00186"), words.get("24511")}
        wait_for(lambda: browser.find_element(By.CSS_SELECTOR, vl1).text == "-", CHAIN_CEILING, "VL1 '-' with the meter stopped")
        badge = wait_for(lambda: (lambda s: s if s in out_words else None)(
            browser.find_element(By.CSS_SELECTOR, "#device-status .badge").text), 60, "status words")
        check(True, "with the meter stopped VL1 shows '-' and the status says %r" % badge)
        check_clean(browser, "device page with the meter stopped")
        # The site's tree says it too, in its own colour.
        go_to(browser, "#/")
        tree = wait_for(lambda: (lambda e: e if e.text in out_words else None)(browser.find_element(
            By.CSS_SELECTOR, 'li[data-device="DemoMeter"] > .noderow > .badge')), 60, "tree status words")
        check("st-bad" in tree.get_attribute("class"),
              "the device tree shows the stopped meter as %r, in the fault colour" % tree.text)
        check_clean(browser, "start page with the meter stopped")
        go_to(browser, "#/device/DemoMeter?view=TEXT")
    except AssertionError as e:
        fail(str(e))
    finally:
        os.kill(site.meter.pid, signal.SIGCONT)
    try:
        back = wait_for(lambda: number_of(browser.find_element(By.CSS_SELECTOR, vl1).text), CHAIN_CEILING, "VL1 back")
        check(back is not None, "VL1 comes back once the meter answers: %s" % back)
    except AssertionError as e:
        # The simulated meter's own end, when it ended, is the cause to
        # look for: a signal of another program (a pid reused on a busy
        # host) ends it without a word on its error output.
        ended = site.meter.poll()
        fail(str(e) + ("" if ended is None else "; the simulated meter ended (%s)" % (
            "signal %d" % -ended if ended < 0 else "status %d" % ended)))

    # The table's hourly energy is records.json's for the hour. An hour's
    # energy needs two stored readings of the counter: on a fast run the
    # second may still be on its way, so the page is asked again until it
    # has a row (the ceiling only a hang reaches).
    for attempt in range(120):
        go_to(browser, "#/table?var=Meter.EA&groupBy=DAY&period=3600")
        rows = browser.execute_script("""return [...document.querySelectorAll('table.data tbody tr[data-row]')].map(r => [r.dataset.row,
            r.querySelector('td[data-column="Meter.EA"]').textContent])""")
        header = browser.execute_script(
            "return (document.querySelector('table.data th[data-column=\"Meter.EA\"]') || {}).textContent || ''")
        if not rows:
            time.sleep(1)
            continue
        stamp, shown_energy = rows[-1]
        day = stamp[:8]
        begin = day + "000000"
        records = api.json("html5Api/records.json?var=Meter.EA&begin=%s&end=%s&period=3600" % (
            begin, time.strftime("%d%m%Y%H%M%S", time.localtime(time.time() + 86400))))
        answered = {r["dateTime"][:14]: f["value"] for r in records["records"] for f in r["field"]}
        shown_wh, step = energy_wh(shown_energy, header)
        if stamp in answered and shown_wh is not None and abs(answered[stamp] - shown_wh) <= step:
            check(True, "the table's energy of the hour %s is records.json's: %s" % (stamp, shown_energy))
            break
        time.sleep(1)
    else:
        fail("the table's hourly energy %r is not records.json's %r" % (rows[-1] if rows else None, answered if rows else None))
    check_clean(browser, "table page")

    # The graph: one point per record of its period, and its axis labels.
    go_to(browser, "#/graph?var=Meter.VL1&groupBy=DAY&period=10")
    points = browser.execute_script(
        "return document.querySelectorAll('g.subset[data-variable=\"Meter.VL1\"] .point').length")
    today = stamp_of(site_midnight(0))
    tomorrow = stamp_of(site_midnight(1))
    records = api.json("html5Api/records.json?var=Meter.VL1&begin=%s&end=%s&period=10" % (today, tomorrow))
    stored = len(records["records"])
    # A record stored between the two requests is the only allowed gap.
    check(stored > 0 and stored - 1 <= points <= stored,
          "the graph has one point per record of the period (%d points, %d records)" % (points, stored))
    labels = browser.execute_script(
        "return [...document.querySelectorAll('svg.graph text.xlabel, svg.graph text.ylabel')].map(t => t.textContent)")
    titles = browser.execute_script(
        "return [...document.querySelectorAll('svg.graph text.xtitle, svg.graph text.ytitle')].map(t => t.textContent)")
    check(len(labels) >= 4 and all(labels) and "V" in titles,
          "the graph's axes carry labels and titles: %s / %s" % (labels[:4], titles))

    # The views' commands, for the demo user who holds their rights.
    case(view_commands, browser, site, base, By)
    # What the pages draw: zeros, frames, periods, decimals, refusals.
    case(drawn_figures, browser, site, api, By)
    case(broken_lines, browser)
    case(kept_pages, browser, By)
    # Dates in the site's zone; units and digits as a reading holds them.
    case(site_dates, browser, site, api, By)
    case(titled_tables, browser, api)
    case(refused_table, browser, api, By)
    case(units_and_digits, browser, api, By)
    # Once more with the browser in UTC: the dates are still the site's.
    browser.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": "UTC"})
    try:
        show(browser, base + "/html5/index.html#/")
        NOTE[0] = " (the browser in UTC)"
        check(browser.execute_script("return Intl.DateTimeFormat().resolvedOptions().timeZone") == "UTC",
              "the browser's own zone is UTC")
        site_dates(browser, site, api, By)
    finally:
        NOTE[0] = ""
        browser.execute_cdp_cmd("Emulation.setTimezoneOverride", {"timezoneId": ""})
        show(browser, base + "/html5/index.html#/")

    # Forcing: the demo user holds the right and forces the set point.
    go_to(browser, "#/force/DemoMeter")
    enabled = browser.execute_script(
        "return [...document.querySelectorAll('main input, main select, main button')].filter(e => !e.disabled && !e.hidden).length")
    check(enabled > 0, "the demo user sees enabled forcing controls (%d)" % enabled)
    field = browser.find_elements(By.CSS_SELECTOR, 'main input[data-variable$="SETP"]')
    if check(len(field) == 1, "the forcing page offers the set point"):
        field[0].clear()
        field[0].send_keys("77")
        browser.find_element(By.ID, "force-send").click()
        try:
            wait_for(lambda: read_register(site.meter_port, 12) == 77, 60, "forced register")
            check(True, "the forcing reached the meter's register")
        except AssertionError as e:
            fail(str(e))

    # The events page, the regulator's selection, the reports page.
    case(events_page, browser, api, By)
    case(events_history, browser, By)
    case(relay_test_button, browser)
    if SHOTS:
        go_to(browser, "#/device/DemoMeter?view=TEXT")
        wait_for(lambda: browser.execute_script(
            "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60, "values")
        browser.save_screenshot(os.path.join(SHOTS, "meter-text-1280x800.png"))
    case(selections, browser, By)
    case(reports_page, browser)
    # What the forcing writes, the states the indicators show and the words
    # of the selections, on the I/O module, the regulator and the relay.
    case(client_readings, browser)
    case(typed_forcing, browser, site, api, By)
    case(io_module_forcing, browser, site, api, By)
    case(server_refused_forcing, browser, site, By)
    case(whole_number_forcing, browser, site, api, By)
    case(offered_controls, browser, base, By)
    case(silent_server, browser, site, api, By)
    case(indicator_states, browser, api, By)
    case(selection_captions, browser, By)
    case(drawn_widgets, browser, api, By)
    case(relay_state_words, browser, site, api, By)

    # Whole client: desktop pages.
    pages = crawl(browser, base, "desktop")
    check(len(pages) >= 4, "the crawl reached %d pages from the start page" % len(pages))
    case(regulator_pages, browser, base, By, SHOTS, "1280x800")
    if SHOTS:
        family_views(browser, SHOTS, "1280x800")
        command_shots(browser, By, SHOTS, "1280x800")
        dated_pages(browser, SHOTS, "desktop")
    # A figure for the report, not a check: no test judges a wall-clock time.
    print("slowest page shown in %d ms" % shown, flush=True)

    # The same at a phone's size.
    # (A headless window keeps a width of its own: the phone's screen is
    # emulated, as the browser's device mode does.)
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
    show(browser, base + "/html5/index.html#/")
    check(browser.execute_script("return window.innerWidth") == 390, "the page is drawn 390 px wide")
    crawl(browser, base, "phone")
    case(phone_fit, browser, By)
    case(phone_values_and_chips, browser)
    case(phone_columns, browser)
    case(events_history, browser, By)
    case(regulator_pages, browser, base, By, SHOTS, "390x844")
    if SHOTS:
        family_views(browser, SHOTS, "390x844")
        command_shots(browser, By, SHOTS, "390x844")
        dated_pages(browser, SHOTS, "phone")
    for page in ["#/", "#/device/DemoMeter?view=TEXT", "#/device/DemoMeter?view=ANALOG", "#/table?var=Meter.VL1&groupBy=DAY"]:
        go_to(browser, page)
        # Neither the page nor a drawn view needs a sideways scroll.
        width = browser.execute_script("""const v = document.querySelector('.view');
            return [document.documentElement.scrollWidth, window.innerWidth,
                    v ? v.scrollWidth - v.clientWidth : 0]""")
        check(width[0] <= width[1] + 1 and width[2] <= 1,
              "phone page %s fits its width (%d of %d px, the view %d px over)" % (page, width[0], width[1], width[2]))
    browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    # The client as served, deflated.
    total = 0
    for path in glob.glob(os.path.join(SOURCE, "demo/usr/share/telvaro/html5/**/*"), recursive=True):
        if os.path.isfile(path):
            rel = os.path.relpath(path, os.path.join(SOURCE, "demo/usr/share/telvaro"))
            request = urllib.request.Request(base + "/" + rel, headers={"Accept-Encoding": "deflate"})
            with urllib.request.urlopen(request, timeout=30) as answer:
                body = answer.read()
                check(answer.headers.get("Content-Encoding") == "deflate", "%s is served deflated" % rel)
                total += len(body)
    check(total <= 300 * 1024, "the client is %d bytes as served (deflated), at most 300 KiB" % total)

    # The widget renderer on every view document of the registered models.
    case(render_table, browser, views)

    # A user without the forcing right: no enabled forcing control.
    sign_in(browser, "viewer.test", site.port, "viewer", "viewer")
    viewer = "http://viewer.test:%d/html5/index.html" % site.port
    show(browser, viewer + "#/device/DemoMeter")
    check(browser.find_elements(By.CSS_SELECTOR, vl1) != [], "the viewer sees the meter's page")
    canceller = LoginCanceller(browser)
    try:
        go_to(browser, "#/force/DemoMeter")
    finally:
        canceller.close()
    check(canceller.cancelled == 0, "the forcing page, typed in, asks the viewer's browser for no login (%d)" % canceller.cancelled)
    enabled = browser.execute_script(
        "return [...document.querySelectorAll('main input, main select, main button')].filter(e => !e.disabled && !e.hidden).length")
    check(enabled == 0, "a user without the forcing right sees no enabled forcing control (%d)" % enabled)
    refusal = browser.find_element(By.CSS_SELECTOR, "main .message.error").text
    check(refusal != "" and not TEXT_ID.search(refusal), "the refusal is said in words: %r" % refusal)
    case(viewer_commands, browser, site.port, By)
    case(viewer_events, browser, site.port, By)
    case(refused_forcing, browser, site.port, By)
    case(viewer_reset, browser, site.port, By)
    case(sign_in_notice, browser, site.port, By)

    # The client's own files after an upgrade: a changed js/app.js reaches
    # the browser that loaded the old one by a normal reload.
    case(client_upgrade, browser, site)
    # Last: it signs the browser in to another server.
    case(central_server, browser, site, By)
    # Then, signed in here again: the tables', graphs' and pages' edges, the
    # daemon stopped and started again last of all.
    sign_in(browser, "127.0.0.1", site.port, "demo", "demo")
    show(browser, base + "/html5/index.html#/")
    case(truthful_edges, browser, site, api, By)
    # The box in Spanish, after everything else: it starts the daemon again.
    case(spanish_pages, browser, site, api, By)

    print("FIGURES: client %d bytes deflated; slowest page %d ms; %.2f values requests per refresh" % (
        total, shown, values_per_refresh), flush=True)


def unacknowledged(browser):
    return browser.execute_script("""return [...document.querySelectorAll('#events-notified li.event')]
        .filter(li => li.dataset.acknowledged === 'F').map(li => [li.dataset.event, !!li.querySelector('button.ack'),
        li.textContent])""")


def events_page(browser, api, By):
    """The header's count leads to the events page: the active events, the
    events waiting for an acknowledgement, which the demo user acknowledges,
    and the recorded history of the day."""
    go_to(browser, "#/")
    # The header is drawn anew whenever its counts change (an event comes
    # and goes every few seconds): read and follow its link in one step.
    href, words = wait_for(lambda: browser.execute_script(
        "const a = document.getElementById('count-active'); return a ? [a.getAttribute('href') || '', a.textContent] : null"),
        60, "the header's count of active events")
    check(href.endswith("#/events?list=active"), "the header's %r leads to the events page" % words)
    # Its own link to the events page, there whatever is active or waiting.
    link = browser.execute_script(
        "const a = document.getElementById('events-link'); return a ? [a.getAttribute('href'), a.textContent] : null")
    check(link and link[0] == "#/events" and link[1] == text_words(api, 64201)[64201],
          "the header links the events page in words, whatever the counts: %s" % link)
    browser.execute_script("document.body.dataset.ready = 'F'; document.getElementById('count-active').click();")
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "events page")
    check(browser.execute_script("return location.hash") == "#/events?list=active" and
          not browser.find_elements(By.ID, "device-tree"), "#/events is a page of its own, not the home page")
    active = browser.find_element(By.ID, "events-active").text
    check("Voltage present" in active and "Voltage to acknowledge" in active,
          "the events page lists the active events: %r" % active)
    waiting = wait_for(lambda: [w for w in unacknowledged(browser) if "Voltage to acknowledge" in w[2]] or (
        go_to(browser, "#/events") and None), 60, "an event waiting for its acknowledgement")
    event_id, has_button, _ = waiting[0]
    check(has_button, "the demo user is offered the acknowledgement of %s" % event_id)
    before = len(unacknowledged(browser))
    # The history as drawn before the acknowledgement, on a page that is
    # not opened again.
    browser.execute_script("window.historyBefore = document.getElementById('events-history'); window.notReloaded = true;")
    browser.find_element(By.CSS_SELECTOR, '#events-notified li[data-event="%s"] button.ack' % event_id).click()
    wait_for(lambda: event_id not in [w[0] for w in unacknowledged(browser)], 60, "the acknowledged event leaves")
    # The history follows at once: its newest occurrence of the event shows
    # when it was acknowledged, on the same page.
    try:
        acked = wait_for(lambda: browser.execute_script("""const t = document.getElementById('events-history');
            if (!t || t === window.historyBefore) return null;
            const heads = [...t.querySelectorAll('thead th')].map(h => h.dataset.column);
            const row = [...t.querySelectorAll('tbody tr')].find(r => r.dataset.event === 'Voltage to acknowledge');
            return row ? [row.cells[heads.indexOf('acknowledged')].textContent, window.notReloaded === true] : null"""),
            60, "the history drawn anew")
        check(acked[0] not in ("", "-") and acked[1],
              "the events page's history shows the acknowledgement at once, without opening the page again: %r" % acked[0])
    except AssertionError as e:
        fail("the events page's history does not follow the acknowledgement: %s" % e)
    check(len(unacknowledged(browser)) == before - 1,
          "the acknowledged event leaves the events waiting for an acknowledgement")
    counted = browser.execute_script("return document.getElementById('event-count').dataset.waiting")
    check(counted == str(before - 1), "the header counts %s waiting, as the page lists %d" % (counted, before - 1))
    notified = api.json("html5Api/eventsNotified.json")
    items = notified["notifiedEvents"]["event"]
    items = items if isinstance(items, list) else [items]
    check(any(e.get("id") == event_id and e.get("ackDateTime") for e in items),
          "the server keeps the acknowledgement of %s" % event_id)
    message = browser.find_elements(By.CSS_SELECTOR, "main .message.error")
    check(not [m for m in message if m.is_displayed()], "the acknowledgement is not said as refused")
    # The history of today holds the event's activation and acknowledgement.
    go_to(browser, "#/events")
    rows = wait_for(lambda: browser.execute_script("""return [...document.querySelectorAll('#events-history tbody tr')]
        .filter(r => r.dataset.event === 'Voltage to acknowledge').map(r => r.textContent)""") or (
        go_to(browser, "#/events") and None), 60, "the event's history")
    check(any(r for r in rows), "the history of the day shows the event's records (%d)" % len(rows))
    check(browser.find_element(By.ID, "events-period").text not in ("", "-"),
          "the history says its period in words: %r" % browser.find_element(By.ID, "events-period").text)
    # A period chosen with the date inputs stays in the address.
    browser.execute_script("""document.getElementById('events-from').value = '2001-01-01';
        document.getElementById('events-to').value = '2001-01-02';""")
    browser.execute_script("document.body.dataset.ready = 'F';")
    browser.find_element(By.ID, "events-show").click()
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "the chosen period")
    check(browser.execute_script("return location.hash") == "#/events?from=2001-01-01&to=2001-01-02" and
          not browser.find_elements(By.CSS_SELECTOR, "#events-history tbody tr"),
          "the chosen period is kept in the address and has no records")
    check_clean(browser, "events page")


def viewer_events(browser, port, By):
    """The viewer sees the event waiting for its acknowledgement but is not
    offered the acknowledgement."""
    sign_in(browser, "viewer.test", port, "viewer", "viewer")
    show(browser, "http://viewer.test:%d/html5/index.html#/events" % port)
    waiting = wait_for(lambda: unacknowledged(browser) or (go_to(browser, "#/events") and None), 60,
                       "an event waiting for its acknowledgement, for the viewer")
    check(not any(has_button for _, has_button, _ in waiting),
          "a user without the right is not offered the acknowledgement (%d waiting)" % len(waiting))
    # Sent all the same, the server refuses it in words (the login holds).
    manager = urllib.request.HTTPPasswordMgrWithDefaultRealm()
    manager.add_password(None, "http://127.0.0.1:%d" % port, "viewer", "viewer")
    opener = urllib.request.build_opener(urllib.request.HTTPDigestAuthHandler(manager))
    body = json.dumps({"eventsAck": {"ids": [w[0] for w in waiting]}}).encode()
    request = urllib.request.Request("http://127.0.0.1:%d/services/html5Api/eventsAcknowledge.json" % port, data=body,
                                     method="PUT", headers={"Content-Type": "application/json"})
    status, words = 0, ""
    try:
        with opener.open(request, timeout=30) as answer:
            status = answer.status
    except urllib.error.HTTPError as e:
        status, words = e.code, e.read().decode("utf-8", "replace")
    check(status == 403 and "EventAcknowledge" in words and "'viewer'" in words,
          "the viewer's acknowledgement is refused, naming the right: %d %r" % (status, words))
    go_to(browser, "#/events")
    check(sorted(w[0] for w in unacknowledged(browser)) == sorted(w[0] for w in waiting),
          "the viewer's acknowledgement, sent all the same, acknowledges nothing")
    note = browser.find_element(By.CSS_SELECTOR, "#events-notified li.event .note").text
    check(note != "" and not TEXT_ID.search(note), "the viewer is told why: %r" % note)
    # The viewer may not read the events' records: the history says the
    # right is refused, not that no event was recorded.
    refused = wait_for(lambda: browser.find_elements(By.ID, "events-history-refused") or None, 60,
                       "the history's refusal for the viewer")
    history = browser.find_element(By.ID, "events-period").find_element(By.XPATH, "..")
    check(refused[0].text != "" and not TEXT_ID.search(refused[0].text)
          and not history.find_elements(By.CSS_SELECTOR, "p.none"),
          "the viewer's history says the right is refused: %r" % refused[0].text)


# The message boxes of the page drawn with nothing in them.
EMPTY_MESSAGES = """return [...document.querySelectorAll('main .message')]
    .filter(e => e.offsetHeight > 0 && !e.textContent.trim()).length"""


def selections(browser, By):
    """The selection page offers the stored variables of the meter and of
    the regulator, and opens their table; its message box stands only once
    it has something to say (a table asked for with nothing chosen)."""
    for device, variable in (("DemoMeter", "Meter.VL1"), ("Reg", "Regulator.VI1")):
        go_to(browser, "#/select/" + device)
        offered = browser.execute_script(
            "return [...document.querySelectorAll('form.selection input[name=var]')].map(i => i.value)")
        check(variable in offered, "the %s's selection offers %s (%d variables)" % (device, variable, len(offered)))
        check(not browser.find_elements(By.ID, "selection-empty"), "the %s's selection is not said empty" % device)
        empty = browser.execute_script(EMPTY_MESSAGES)
        check(empty == 0, "the %s's selection draws no empty message box (%d)" % (device, empty))
        if device == "DemoMeter":
            browser.find_element(By.ID, "open-table").click()
            said = browser.execute_script(
                "const m = document.querySelector('form.selection .message'); return m && m.offsetHeight > 0 ? m.textContent : ''")
            check(said == "Choose at least one variable.",
                  "a table asked for with nothing chosen says to choose a variable: %r" % said)
        if variable in offered:
            browser.find_element(By.CSS_SELECTOR, 'form.selection input[value="%s"]' % variable).click()
            browser.execute_script("document.body.dataset.ready = 'F';")
            browser.find_element(By.ID, "open-table").click()
            wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "table")
            check(browser.find_elements(By.CSS_SELECTOR, 'table.data th, table.data td[data-column="%s"]' % variable) != [],
                  "the %s's table opens from its selection" % device)


def reports_page(browser):
    """#/reports is a page of its own that says what the server answers."""
    go_to(browser, "#/reports")
    text = browser.execute_script("return document.querySelector('main').innerText")
    check(browser.execute_script("return !document.getElementById('device-tree')") and text.strip() != "",
          "#/reports is its own page: %r" % text[:80])


def client_upgrade(browser, site):
    """The host root's js/app.js changes, as an upgrade changes it: a normal
    reload of a page that loaded the old one runs the new one."""
    browser.execute_script("document.body.dataset.ready = 'F';")
    browser.refresh()
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "page before")
    check(browser.execute_script("return window.telvaroUpgraded === undefined"), "the old app.js runs before")
    path = os.path.join(site.root, "usr/share/telvaro/html5/js/app.js")
    with open(path, "a", encoding="utf-8") as f:
        f.write("\nwindow.telvaroUpgraded = 'upgraded';\n")
    browser.execute_script("document.body.dataset.ready = 'F';")
    browser.refresh()
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "page after")
    check(browser.execute_script("return window.telvaroUpgraded") == "upgraded",
          "a normal reload runs the changed app.js")


def central_server(browser, site, By):
    """The chain example of the README: a central server reading the site's
    daemon as SiteA draws the site's meter as a local device, its view from
    the site's daemon and its values live; its start page, opened before
    the central server first looked at the site's devices, goes down from
    SiteA to the site's meter and leads to its page with live values, and
    lists the site's active event marked with its building."""
    root = tempfile.mkdtemp(prefix="telvaro-central.")
    daemon = None
    site_stopped = False
    try:
        shutil.copytree(os.path.join(SOURCE, "demo"), root, dirs_exist_ok=True)
        for name in ("default.xcfg", "security.xcfg"):
            shutil.copy(os.path.join(SOURCE, "docs/examples/chain", name), os.path.join(root, "mnt/f1/Cfg", name))
        cfg = os.path.join(root, "mnt/f1/Cfg/default.xcfg")
        with open(cfg, encoding="utf-8") as f:
            application = re.sub(r"<socket>\d*</socket>", "<socket>%d</socket>" % site.port, f.read(), count=1)
        # A pause of 1 ms after each copied record: a copy of the site's 60
        # days (5,760 records) lasts some seconds longer than the pages'
        # rounds on any box, so that what a page says while a copy runs can
        # be seen (on a fresh 2-core box the copy was over in two samples).
        application = application.replace("<inactivityDownloadTime>0</inactivityDownloadTime>",
                                          "<inactivityDownloadTime>1</inactivityDownloadTime>")
        central_operator_setup(root, application, site.port)
        with open(cfg, encoding="utf-8") as f:
            application = f.read()
        engine = os.path.join(root, "mnt/f1/engine.xml")
        # The site does not answer while the central server starts and its
        # start page is first drawn: the site's devices come later.
        os.kill(site.daemon.pid, signal.SIGSTOP)
        site_stopped = True
        for _ in range(3):
            port = free_port()
            # The central server's own address, where the site delivers its
            # events.
            with open(cfg, "w", encoding="utf-8") as f:
                f.write(application.replace("<socket>8081</socket>", "<socket>%d</socket>" % port))
            with open(engine, encoding="utf-8") as f:
                text = f.read()
            with open(engine, "w", encoding="utf-8") as f:
                f.write(re.sub(r"<port>\d*</port>", "<port>%d</port>" % port, text))
            daemon = start_central(site, root, "w")
            if daemon.poll() is None:
                break
            daemon = None
        if daemon is None:
            raise AssertionError("the central daemon did not start")
        sign_in(browser, "127.0.0.1", port, "demo", "demo")
        central = "http://127.0.0.1:%d/html5/index.html" % port
        # The start page first, before anything asked the central server for
        # its tree: the site's devices come into it while it is shown.
        show(browser, central + "#/")
        meter_row = 'li[data-device="SiteA"] li[data-device="SiteA.DemoMeter"] > .noderow'
        check(browser.find_elements(By.CSS_SELECTOR, 'li[data-device="SiteA"]') and
              not browser.find_elements(By.CSS_SELECTOR, meter_row),
              "the central server's start page is first drawn before it knows the site's devices")
        browser.execute_script("window.notReloaded = true;")
        os.kill(site.daemon.pid, signal.SIGCONT)
        site_stopped = False
        try:
            row = wait_for(lambda: browser.find_elements(By.CSS_SELECTOR, meter_row), CHAIN_CEILING,
                           "the site's meter in the central server's tree")[0]
            check("Meter" in row.text and row.find_element(By.CSS_SELECTOR, ".badge").text not in ("", "-") and
                  browser.execute_script("return window.notReloaded === true"),
                  "the central server's tree goes down from SiteA to the site's meter with its status, "
                  "without a reload: %r" % row.text)
            # The row is drawn before its link comes: the link is what is
            # clicked, once it is there.
            def open_meter():
                links = browser.find_elements(By.CSS_SELECTOR, meter_row + " a")
                if links:
                    links[0].click()
                return bool(links)
            wait_for(open_meter, 60, "the link of the site's meter in the central server's tree")
            wait_for(lambda: browser.current_url.endswith("#/device/SiteA.DemoMeter") and
                     browser.execute_script("return document.body.dataset.ready") == "T", 60, "the meter's page")
            check(True, "the tree's meter leads to its page on the central server")
        except AssertionError as e:
            fail(str(e))
        # The site's active event, marked with its building.
        go_to(browser, "#/")

        def building_event():
            found = [li for li in browser.find_elements(By.CSS_SELECTOR, "#activedEvents li.event")
                     if "Voltage present" in li.text]
            if not found:
                go_to(browser, "#/")
            return found[0] if found else None
        try:
            event = wait_for(building_event, CHAIN_CEILING, "the site's active event on the central server")
            marks = event.find_elements(By.CSS_SELECTOR, ".building")
            check(marks and marks[0].text == "SiteA" and "L1 above 200 V" in event.text,
                  "the central server lists the site's active event marked with its building: %r" % event.text)
            check_clean(browser, "the central server's start page")
            start_page_follows(browser, By)
        except AssertionError as e:
            fail(str(e))
        go_to(browser, "#/device/SiteA.DemoMeter?view=TEXT")
        vl1 = '.w-value[data-variable="SiteA.Meter.VL1"]'

        seen = {}

        def live():
            # Drawn again until the central server has the site's devices
            # from its first look at the site's tree (before it the device is
            # unknown there).
            heads = browser.find_elements(By.CSS_SELECTOR, ".devhead h2")
            seen["heading"] = heads[0].text if heads else None
            seen["page"] = browser.find_element(By.ID, "main").text[:300]
            if not heads or heads[0].text != "SiteA.Meter":
                go_to(browser, "#/device/SiteA.DemoMeter?view=TEXT")
                return None
            shown = browser.find_elements(By.CSS_SELECTOR, vl1)
            seen["VL1"] = shown[0].text if shown else None
            return shown and number_of(shown[0].text) is not None and shown[0].text
        try:
            value = wait_for(live, CHAIN_CEILING, "the site's VL1 on the central server")
        except AssertionError:
            # What the page showed last, and what the central server said.
            print("central server page: %r" % seen, flush=True)
            with open(os.path.join(root, "daemon.err"), encoding="utf-8", errors="replace") as f:
                err = f.read()
            # A sanitizer's report whole, else the end of what it said.
            start = err.find("ERROR: AddressSanitizer")
            print("central server's error output:\n" + (err[start:start + 12000] if start >= 0 else err[-3000:]),
                  flush=True)
            raise
        check(value.endswith(" V"), "the central server's page shows the site's VL1 with its unit: %r" % value)
        # The page may be drawn anew once the central has the device's
        # information (its heading is then another element): read again
        # until it reads.
        name = wait_for(lambda: browser.find_element(By.CSS_SELECTOR, ".devhead h2").text, 60,
                        "the central server's heading of the meter")
        check(name == "SiteA.Meter", "the central server names the site's meter as its variables are named: %r" % name)
        check_clean(browser, "the site's meter on the central server")
        check_inside_boxes(browser, "the site's meter on the central server at 1280 x 800")
        central_api = Api("http://127.0.0.1:%d" % port, "demo", "demo")
        mirrored_drawing(browser, central_api, By)
        mirrored_table(browser, By)
        mirrored_rights(browser, central_api, By)
        building_added_device(browser, site, central_api, By)
        building_out_of_reach(browser, site, central_api, By)
        central_operator(browser, port, central_api, By)
        if SHOTS:
            # The mirrored meter's text view, and its table and graph of the
            # day, as the central server's operator sees them.
            browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
            go_to(browser, "#/device/SiteA.DemoMeter?view=TEXT")
            browser.save_screenshot(os.path.join(SHOTS, "central-meter-text.png"))
            for kind in ("table", "graph"):
                go_to(browser, "#/%s?var=SiteA.Meter.VL1&var=SiteA.Meter.EA&groupBy=DAY" % kind)
                browser.save_screenshot(os.path.join(SHOTS, "central-meter-%s.png" % kind))
            # The start page, the site's meter and the events, at both sizes.
            for width, height, mobile in ((1280, 800, False), (390, 844, True)):
                browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
                for name, page in (("home", "#/"), ("device", "#/device/SiteA.DemoMeter?view=TEXT"),
                                   ("events", "#/events")):
                    go_to(browser, page)
                    if name == "device":
                        wait_for(lambda: number_of(browser.find_element(By.CSS_SELECTOR, vl1).text) is not None, 60,
                                 "VL1 for the screenshot")
                    browser.save_screenshot(os.path.join(SHOTS, "central-%s-%dx%d.png" % (name, width, height)))
            browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        # Last: they start the central server again.
        daemon = central_restarted_copy(browser, site, root, port, daemon, central_api)
        daemon = central_restarted_table(browser, site, root, port, daemon)
        daemon = central_restarted_refused(browser, site, root, port, daemon, By)
    finally:
        if site_stopped:
            os.kill(site.daemon.pid, signal.SIGCONT)
        if daemon is not None and daemon.poll() is None:
            daemon.terminate()
            try:
                daemon.wait(30)
            except subprocess.TimeoutExpired:
                daemon.kill()
                daemon.wait()
        shutil.rmtree(root, ignore_errors=True)


def start_central(site, root, mode):
    """Starts the central server's daemon on its root, its output written
    (mode "w") or added ("a") to the root's daemon.out and daemon.err; gives
    it once it wrote its pid file, or ended."""
    pid_file = os.path.join(root, "telvaro.pid")
    if os.path.exists(pid_file):
        os.unlink(pid_file)
    daemon = subprocess.Popen(site.daemon_cmd + ["-p" + pid_file], env=dict(os.environ, TELVARO_ROOT=root),
                              stdout=open(os.path.join(root, "daemon.out"), mode),
                              stderr=open(os.path.join(root, "daemon.err"), mode))
    wait_for(lambda: os.path.exists(pid_file) and os.path.getsize(pid_file) > 0 or daemon.poll() is not None,
             CHAIN_CEILING, "central daemon start")
    return daemon


def central_restarted(browser, site, root, port, daemon, page):
    """Starts the central server again while the site is stopped, its copies
    of the site's meter gone, and shows the page given there; the site
    answers again once the page is drawn. Gives the new daemon, None where
    it did not start."""
    os.kill(site.daemon.pid, signal.SIGSTOP)
    try:
        daemon.terminate()
        daemon.wait(60)
        for path in glob.glob(os.path.join(root, "mnt/f1/Data/*/*/SiteA.Meter *")):
            os.unlink(path)
        daemon = start_central(site, root, "a")
        if daemon.poll() is not None:
            fail("the central daemon did not start again")
            return None
        show(browser, "http://127.0.0.1:%d/html5/index.html%s" % (port, page))
        # The page's own asks of the device's state and status from here on,
        # each with its time, how long it took and what it got: where a
        # check of the page fails they say whether the page was told.
        browser.execute_script("""window.notReloaded = true; window.stateAsks = [];
            const real = window.fetch;
            window.fetch = async (...a) => {
                const url = String(a[0] && a[0].url || a[0]).replace(/.*services\//, '');
                const began = Date.now();
                try {
                    const r = await real(...a);
                    if (/deviceState|values\.json\?var/.test(url))
                        r.clone().text().then((text) => window.stateAsks.push(
                            [began, Date.now() - began, url.slice(0, 60), r.status, text.slice(0, 100)]), () => {});
                    return r;
                } catch (e) {
                    window.stateAsks.push([began, Date.now() - began, url.slice(0, 60), String(e)]);
                    throw e;
                }
            };""")
    finally:
        os.kill(site.daemon.pid, signal.SIGCONT)
    return daemon


def central_restarted_refused(browser, site, root, port, daemon, By):
    """The central server started again while the site refuses its login,
    its card of the site holding no view of the meter: the meter's page,
    opened at once, says its view comes when the site answers (never that
    the server knows no such device), and draws the view by itself, with
    its values, once the site takes the login again. Gives the central
    server's new daemon."""
    users_file = os.path.join(site.root, "mnt/f1/Cfg/users.xcfg")
    with open(users_file, encoding="utf-8") as f:
        users = f.read()
    with open(users_file, "w", encoding="utf-8") as f:
        f.write(users.replace("<name>demo</name>", "<name>someone</name>", 1))
    os.kill(site.daemon.pid, signal.SIGUSR1)
    refusing = Api(site.base, "demo", "demo")

    def refuses():
        try:
            refusing.get("html5Api/status.json")
            return False
        except urllib.error.HTTPError as e:
            return e.code == 401
    try:
        wait_for(refuses, 60, "the site's refusal of the central server's login")
        # Away from the meter's page, so that it is drawn anew below.
        go_to(browser, "#/")
        daemon.terminate()
        daemon.wait(60)
        card = os.path.join(root, "mnt/f1/Cfg/SiteA.xaux")
        with open(card, encoding="utf-8") as f:
            text = f.read()
        with open(card, "w", encoding="utf-8") as f:
            f.write(re.sub(r"<views>.*?</views>", "", text, flags=re.S))
        daemon = start_central(site, root, "a")
        if daemon.poll() is not None:
            fail("the central daemon did not start again")
            return None
        go_to(browser, "#/device/SiteA.DemoMeter?view=TEXT")
        browser.execute_script("window.notReloaded = true;")
        pages = []

        def page():
            text = browser.find_element(By.ID, "main").text
            if not pages or pages[-1] != text:
                pages.append(text)
            return text
        # Until the central server has taken the refusal in (the site's
        # status says it refuses, 2050), and the page still waits for the
        # view.
        central_api = Api("http://127.0.0.1:%d" % port, "demo", "demo")
        wait_for(lambda: page() and "<value>2050.000000</value>" in central_api.get("user/values.xml?var=SiteA.STATUS"),
                 120, "the central server's status of the refusing site")
        awaiting = browser.find_elements(By.ID, "view-awaited")
        if SHOTS:
            for width, height, mobile in ((1280, 800, False), (390, 844, True)):
                browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
                browser.save_screenshot(os.path.join(SHOTS, "central-view-awaited-%dx%d.png" % (width, height)))
            browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        check(awaiting and awaiting[0].text != "",
              "the meter's page, opened at the central server's start while the site refuses it and its card "
              "lacks the view, says the view comes: %r" % pages[-1:])
    finally:
        with open(users_file, "w", encoding="utf-8") as f:
            f.write(users)
        os.kill(site.daemon.pid, signal.SIGUSR1)
    vl1 = '.w-value[data-variable="SiteA.Meter.VL1"]'

    def drawn():
        page()
        shown = browser.find_elements(By.CSS_SELECTOR, vl1)
        return shown and number_of(shown[0].text) is not None and shown[0].text
    try:
        value = wait_for(drawn, 120, "the meter's view drawn once the site takes the central server's login")
        check(value.endswith(" V") and browser.execute_script("return window.notReloaded === true"),
              "the page drew the meter's view by itself once the site answered: %r" % value)
    except AssertionError as e:
        fail("%s: %r" % (e, pages[-3:]))
    unknown = [p for p in pages if "knows no such device" in p]
    check(not unknown, "the meter's page never said the server knows no such device: %r" % unknown[:1])
    return daemon


def central_restarted_table(browser, site, root, port, daemon):
    """An hourly table of the site's yesterday, shown by the central server
    started again while the site is stopped: once the site answers, the
    central server copies the meter's history and the table, left open,
    takes its records within seconds, not an hour's period later. Gives the
    central server's new daemon."""
    day = (stamp_of(site_midnight(-1)), stamp_of(site_midnight(0)))
    started = central_restarted(browser, site, root, port, daemon,
                                "#/table?var=SiteA.Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % day)
    if started is None:
        return daemon
    table = []
    # Beside the page, what the central server answers of the same table and
    # of the meter's state: where the check below fails, they say which of
    # the two was untrue.
    api = Api("http://127.0.0.1:%d" % port, "demo", "demo")
    asked = "logger/table.xml?var=SiteA.Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % day
    answers = []

    def answered():
        try:
            body = api.get(asked)
            state = api.get("devices/deviceState.xml?id=SiteA.DemoMeter")
        except (OSError, urllib.error.HTTPError) as e:
            return "%.1f s: %s" % (time.monotonic() - begun, e)
        status = re.search(r"<id>SiteA\.Meter\.STATUS</id>.*?<value>([^<]*)</value>", state, re.S)
        return "%.1f s: %d rows, notCopied %s, historyCopy %s, status %s" % (
            time.monotonic() - begun, body.count("<row>"), "<notCopied>T" in body, "<historyCopy>T" in state,
            status.group(1) if status else None)

    def rows_come():
        table.append(browser.execute_script("""return [document.querySelectorAll('main tbody tr:not(.none)').length,
            (document.getElementById('no-records') || {}).textContent || '', window.notReloaded === true]"""))
        page = "%.1f s: the page shows %d rows, %r" % (time.monotonic() - begun, table[-1][0], table[-1][1][:40])
        if not answers or answers[-1][1] != page.split(": ", 1)[1]:
            answers.append((page, page.split(": ", 1)[1]))
        said = answered()
        if not answers or answers[-1][1] != said.split(": ", 1)[1]:
            answers.append((said, said.split(": ", 1)[1]))
        return table[-1][0] > 0 and table[-1][2]
    begun = time.monotonic()
    try:
        wait_for(rows_come, CHAIN_CEILING, "the rows of the site's yesterday on the open table")
    except AssertionError:
        pass
    if os.environ.get("TELVARO_TRACE_COPY") or not (table and table[-1][0] > 0) or \
            [x for x in table if "No records were stored" in x[1]]:
        print("the page and the central server's answers of the table and the meter's state, as they changed:\n  " +
              "\n  ".join(a[0] for a in answers), flush=True)
    check(table and table[-1][0] > 0 and table[-1][2],
          "the hourly table of the site's yesterday, open while the site was stopped, takes its records once they "
          "are copied: %r" % (table[:1] + table[-1:]))
    # Until its records came, the table said they were not copied yet,
    # never that the period holds none.
    said = sorted(set(x[1] for x in table if x[1]))
    check(not [w for w in said if "No records were stored" in w],
          "the table of the site's yesterday, before its records were copied, never says none were stored: %r" % said)
    return started


def central_restarted_copy(browser, site, root, port, daemon, api):
    """The central server started again while the site is stopped, its
    copies of the site's meter gone: the meter's page, drawn from what the
    central server kept of the site and left open, says the history is
    being copied once the site answers and the central server copies it.
    Gives the central server's new daemon."""
    started = central_restarted(browser, site, root, port, daemon, "#/device/SiteA.DemoMeter?view=TEXT")
    if started is None:
        return daemon
    daemon = started
    # Read beside the page: the central server's state of the meter says a
    # download runs (129) while the copy is behind.
    samples = []
    # What the central server and the page said, each change with its time,
    # the page's copy notices and its refreshes: where the check fails it
    # shows whether the page asked while the copy ran.
    timeline = []
    begun = time.monotonic()

    def copy_over():
        state = api.get("devices/deviceState.xml?id=SiteA.DemoMeter")
        status = re.search(r"<id>SiteA\.Meter\.STATUS</id>.*?<value>([^<]*)</value>", state, re.S)
        page = browser.execute_script("""const c = document.getElementById('history-copy');
            return [c ? c.textContent : null, window.notReloaded === true,
                    document.querySelectorAll('#history-copy').length,
                    window.telvaroCounters ? window.telvaroCounters.refreshes : null]""")
        samples.append((status.group(1) if status else None, page[0], page[1]))
        seen = "status %s, historyCopy %s, page %r (%d notice(s)), refreshes %s" % (
            samples[-1][0], "<historyCopy>T" in state, page[0], page[2], page[3])
        if not timeline or timeline[-1][1] != seen.rsplit(", refreshes", 1)[0]:
            timeline.append(("%.1f s: %s" % (time.monotonic() - begun, seen), seen.rsplit(", refreshes", 1)[0]))
        copying = [x for x in samples if x[0] == "129"]
        said = [x for x in copying if x[1] and x[2]]
        # Over once the page said it during the copy, or the copy ended.
        return said or (copying and samples[-1][0] not in ("129", None))
    try:
        wait_for(copy_over, 180, "the central server's copy of the meter's history")
    except AssertionError:
        pass
    said = [x for x in samples if x[0] == "129" and x[1] and x[2]]
    if not said:
        print("the central server's state of the meter and its page, as they changed:\n  " +
              "\n  ".join(t[0] for t in timeline), flush=True)
        asks = browser.execute_script("return window.stateAsks || []")
        print("the page's asks of the meter's state and status (ms from the first, ms taken, what, answer):\n  " +
              "\n  ".join(repr([x[0] - asks[0][0]] + x[1:]) for x in asks[:60]) if asks else "none", flush=True)
    check(said, "the meter's page, open since the site was stopped, says its history is being copied while the "
          "central server copies it: %r" % (samples[:3] + samples[-3:]))
    return daemon


# ---- a central server's mirror of the site, as its operator sees it ----

def central_operator_setup(root, application, site_port):
    """The central server's own operator op, who may force the site's
    devices through SiteA and through SiteB, a second driver of the site
    that signs in there as the site's viewer (who may see the meter and the
    regulator, but force nothing): the site refuses SiteB's forcings. A
    third driver, SiteC, signs in there as a user the site refuses every
    request, its events list among them."""
    cfg = os.path.join(root, "mnt/f1/Cfg")
    drivers = "".join("<device><id>%s</id><driver>TELVARO</driver><name>%s</name><address>127.0.0.1</address>"
                      "<socket>%d</socket><user>%s</user><password>%s</password><automaticVars>T</automaticVars>"
                      "</device>" % (name, name, site_port, user, user)
                      for name, user in (("SiteB", "viewer"), ("SiteC", "stranger")))
    with open(os.path.join(cfg, "default.xcfg"), "w", encoding="utf-8") as f:
        f.write(application.replace("</commSystem>", drivers + "</commSystem>", 1)
                .replace("<device><id>SiteA</id></device>",
                         "<device><id>SiteA</id></device><device><id>SiteB</id></device>"
                         "<device><id>SiteC</id></device>", 1))
    with open(os.path.join(cfg, "security.xcfg"), encoding="utf-8") as f:
        security = f.read()
    security = security.replace("</profiles>", "<profile><name>Operator</name><resources>" + "".join(
        "<resource><id>%s</id><type>%s</type></resource>" % (i, k)
        for i in ("SiteA", "SiteB", "SiteC") for k in ("Device", "DeviceForce", "RemoteEventActived", "RemoteEventNotified",
                                              "RemoteEventLogger"))
        + "<resource><id>SystemEvents</id><type>Special</type></resource></resources></profile></profiles>", 1)
    security = security.replace("</users>", "<user><id>7E57AB1E-0000-4000-8000-000000000001</id><profiles><profile>"
                                "<name>Operator</name></profile></profiles></user></users>", 1)
    with open(os.path.join(cfg, "security.xcfg"), "w", encoding="utf-8") as f:
        f.write(security)
    with open(os.path.join(cfg, "users.xcfg"), encoding="utf-8") as f:
        users = f.read()
    with open(os.path.join(cfg, "users.xcfg"), "w", encoding="utf-8") as f:
        f.write(users.replace("</users>", "<user><id>7E57AB1E-0000-4000-8000-000000000001</id><name>op</name>"
                              "<password>op</password></user></users>", 1))


# The client's words of a central server's 400 that carries each status of
# the building's refusal, in the central server's words.
BUILDING_REFUSALS = """const done = arguments[arguments.length - 1];
    Promise.all([import('/html5/js/kit.js'), import('/html5/js/api.js')]).then(([kit, api]) => done(arguments[0].map((s) =>
        kit.wordsOf(new api.HttpError(400, 'devices/forceVariables.xml', 'The building server refused the forcing (' + s + ')')))),
        (e) => done('not loaded: ' + e));"""


# The client's words of a central server's answer to a forcing in parts,
# each status with its words: the words themselves, since they say what
# was forced and what not.
BUILDING_PARTS = """const done = arguments[arguments.length - 1];
    Promise.all([import('/html5/js/kit.js'), import('/html5/js/api.js')]).then(([kit, api]) => done(arguments[0].map((a) =>
        kit.wordsOf(new api.HttpError(a[0], 'devices/forceVariables.xml', a[1])))),
        (e) => done('not loaded: ' + e));"""


# A forcing sent as the forcing page sends it, and what the page says of it.
FORCE_SAID = """const done = arguments[arguments.length - 1];
    import('/html5/js/pages/force.js').then(async (page) => {
        const message = document.createElement('div');
        await page.force(arguments[0], [{ name: arguments[1], value: arguments[2] }], message);
        done(message.textContent);
    }, (e) => done('not loaded: ' + e));"""


# The forcing page's words of a forcing whose answer is the status and
# words given, the server's answer stood in for by the page's own fetch.
FORCE_ANSWERED = """const done = arguments[arguments.length - 1];
    const [status, words] = arguments[0];
    import('/html5/js/pages/force.js').then(async (page) => {
        const message = document.createElement('div');
        const real = window.fetch;
        window.fetch = async () => new Response(words + '\\n', { status, headers: { 'Content-Type': 'text/plain; charset=utf-8' } });
        try { await page.force('SiteA.DemoMeter', [{ name: 'SiteA.Meter.SETP', value: 5 }], message); }
        finally { window.fetch = real; }
        done(message.textContent);
    }, (e) => done('not loaded: ' + e));"""

def central_operator(browser, port, api, By):
    """The central server's operator: the forcing page of the site's meter
    names the meter (not the site) in its title, its trail and its sheet's
    tab; a forcing is said refused for what it is: a right the site refuses
    the central server (SiteB), a value the site's device cannot take, the
    chain user's own missing right; the events history gives the site's
    occurrences their group, and names SiteC, whose events the site
    refuses, above the records."""
    texts = text_words(api, 64044, 64045, 64055, 64264, 64005)
    api = Api(api.base, "op", "op")
    sign_in(browser, "op.test", port, "op", "op")
    operator = "http://op.test:%d/html5/index.html" % port
    show(browser, operator + "#/force/SiteA.DemoMeter")
    tabs = [b.text for b in browser.find_elements(By.CSS_SELECTOR, "main button.tab")]
    crumbs = browser.find_element(By.ID, "crumbs").text
    check("SiteA.Meter" in browser.title and crumbs.endswith("SiteA.Meter \u203a " + browser.title.split(" \u2013 ")[0])
          and tabs == ["Meter"], "the forcing page of the site's meter names the meter: title %r, trail %r, tabs %r" % (
              browser.title, crumbs, tabs))
    check_clean(browser, "the forcing page of the site's meter on the central server")
    mirrored_shots(browser, By, "operator", (("force", "#/force/SiteA.DemoMeter"),))

    # The site's viewer, SiteB's login there, sees the meter but may not
    # force it; a text is no value of the set point; the chain's user may
    # force nothing here.
    def said(device, variable, value):
        return browser.execute_async_script(FORCE_SAID, device, variable, value)
    wait_for(lambda: "Meter.SETP" in api.get("html5Api/varInfo.json?id=SiteB.DemoMeter") or None, CHAIN_CEILING,
             "SiteB's meter on the central server")
    for (device, variable, value, text_id, what) in (
            ("SiteB.DemoMeter", "SiteB.Meter.SETP", 5, 64055, "a forcing the site refuses the central server"),
            ("SiteA.DemoMeter", "SiteA.Meter.SETP", "not a number", 64044, "a value the site's meter cannot take")):
        words = said(device, variable, value)
        check(words == texts[64264].replace("%s", texts.get(text_id, "?")), "%s is said as such: %r" % (what, words))
    # The forcing page typed for SiteB's meter, which op may force here and
    # the site refuses SiteB's login: the building's refusal, not op's.
    go_to(browser, "#/force/SiteB.DemoMeter")
    shown = browser.find_element(By.ID, "main").text
    check(texts[64055] in shown and texts[64045] not in shown,
          "the forcing page of a device whose building refuses the central server the forcing says so: %r"
          % shown[:300])
    # The central server's words of a building's refusal, of its login
    # (401) as of its right (403), are the client's words of a right the
    # site refuses the central server.
    refusals = browser.execute_async_script(BUILDING_REFUSALS, [401, 403])
    check(refusals == [texts[64055]] * 2, "a building's 401 and 403 are said as a right it refuses: %r" % refusals)
    parts = [[400, "The building server refused the forcing (403): no; forced: SiteA.Meter.SP;"
                   " not forced: SiteA.Gate.SP"],
             [503, "The building server did not answer: forced: SiteA.Meter.SP; not forced: SiteA.Gate.SP"],
             [504, "The building server did not answer in time: forced: SiteA.Meter.SP; the forcing of"
                   " SiteA.Gate.SP may have been made; its value shows what holds"]]
    said_parts = browser.execute_async_script(BUILDING_PARTS, parts)
    check(said_parts == [p[1] for p in parts],
          "a forcing in parts is said in the central server's words: %r" % said_parts)
    # A page or choice the building refuses to give the central server
    # (403, the building's status in the words) is said as a right the
    # building refuses, not as a right the user lacks.
    pages = [[403, "The building server refused the set-up page (401)"],
             [403, "The building server refused the choice of its device's variables (403)"],
             [403, "The building server refused the report (401)"]]
    # A forcing the building may have made (no answer in time) is said in
    # the words of its unknown outcome, not as refused; one never sent to
    # a building that did not answer or was busy, as not sent.
    texts.update(text_words(api, 64056, 64059))
    texts.update(text_words(api, 64058, 64265))
    unknown = browser.execute_async_script(FORCE_ANSWERED, [504, "The building server did not answer in time: the "
                                                            "forcing may have been made; its value shows what holds"])
    check(unknown == texts[64059], "a forcing of unknown outcome is not said refused: %r" % unknown)
    unsent = browser.execute_async_script(FORCE_ANSWERED, [503, "The building server did not answer: nothing was forced"])
    check(unsent == texts[64265].replace("%s", texts[64056]), "a forcing not sent is said not sent: %r" % unsent)
    busy_unsent = browser.execute_async_script(FORCE_ANSWERED, [503, "The building server is busy with other "
                                                                "requests: nothing was forced"])
    check(busy_unsent == texts[64265].replace("%s", texts[64058]),
          "a forcing a busy building was not sent is said not sent: %r" % busy_unsent)
    # Behind one exchange the building has not answered (a hang's first
    # seconds): not sent, in those words, never a server fault.
    texts.update(text_words(api, 64061))
    held_unsent = browser.execute_async_script(FORCE_ANSWERED, [503, "The building server has not answered the "
                                                                "request before this one: nothing was forced"])
    check(held_unsent == texts[64265].replace("%s", texts[64061]),
          "a forcing behind an exchange the building has not answered is said not sent: %r" % held_unsent)
    # The server's own answer while it reloads its configuration (the
    # words of every request it holds off then).
    texts.update(text_words(api, 64060))
    busy = browser.execute_async_script(FORCE_ANSWERED, [503, "The engine is busy; ask again later"])
    check(busy == texts[64264].replace("%s", texts[64060]),
          "a forcing while the server reloads is said refused for that, not as its fault: %r" % busy)
    said_pages = browser.execute_async_script(BUILDING_PARTS, pages)
    check(said_pages == [texts[64055]] * len(pages),
          "a page the building refuses the central server is said as a right it refuses: %r" % said_pages)
    sign_in(browser, "127.0.0.1", port, "demo", "demo")
    show(browser, "http://127.0.0.1:%d/html5/index.html#/" % port)
    words = said("SiteA.DemoMeter", "SiteA.Meter.SETP", 5)
    check(words == texts[64264].replace("%s", texts[64045]),
          "the chain user's forcing is said refused for the user's own right: %r" % words)

    # The site's relay, whose view the central server feeds with its whole
    # state, while the central server copies its history: its badge says
    # the status its STATUS gives (and the copy is said beside it), not a
    # download.
    sign_in(browser, "op.test", port, "op", "op")
    show(browser, operator + "#/")
    relay = wait_for(lambda: browser.execute_script("""const n = [...document.querySelectorAll('li[data-device^="SiteA."]')]
        .find(li => (li.querySelector(':scope > .noderow .devname') || {}).textContent === 'Relay');
        return n ? n.dataset.device : ''"""), 60, "the site's relay in the central server's tree")
    go_to(browser, "#/device/%s?view=ANALOG" % urllib.parse.quote(relay))
    state = {}
    # The page's own count of its refreshes: its first refresh reads the
    # values, those after it the whole state the relay's lights need.
    refreshes = """const done = arguments[arguments.length - 1];
        import('/html5/js/api.js').then((m) => done(m.counters.refreshes), () => done(-1));"""
    first = browser.execute_async_script(refreshes)

    def badge():
        if browser.execute_async_script(refreshes) < first + 3:
            return None
        found = browser.find_elements(By.CSS_SELECTOR, "#device-status .badge")
        status = api.json("html5Api/values.json?var=SiteA.Relay.STATUS")["values"]["variable"]
        status = status[0] if isinstance(status, list) else status
        state.update(badge=(found[0].get_attribute("data-status"), found[0].text) if found else None,
                     status=status.get("value"), copy=browser.find_element(By.ID, "history-copy").text)
        return found and found[0].get_attribute("data-status") not in ("", "NaN") and state["copy"] != ""
    try:
        wait_for(badge, 60, "the relay's page while its history is copied")
    except AssertionError:
        pass
    print("the relay on the central server: %r" % state, flush=True)
    check(state.get("badge") and state["badge"][0] == "1" and state["badge"][1] == texts[64005] and
          float(state.get("status") or "nan") == 1,
          "the site's relay reads %r on the central server as its STATUS %r gives it, while its history is copied "
          "(%r)" % (state.get("badge"), state.get("status"), state.get("copy")))

    # The events history as the operator reads it.
    show(browser, operator + "#/events")
    seen = {}

    def history():
        seen["rows"] = browser.execute_script("""return [...document.querySelectorAll('#events-history tbody tr')]
            .map(r => [r.dataset.event || '', ...[...r.cells].map(c => c.textContent)])""")
        seen["unread"] = browser.execute_script("""return [...document.querySelectorAll('#events-unread p')]
            .map(p => [p.dataset.building, p.textContent])""")
        ready = [r for r in seen["rows"] if r[0].startswith("SiteA.")] and [u for u in seen["unread"] if u[0] == "SiteC"]
        if not ready:
            go_to(browser, "#/events")
        return ready
    try:
        wait_for(history, CHAIN_CEILING, "the site's occurrences and SiteC's unread history")
    except AssertionError:
        pass
    site_rows = [r for r in seen.get("rows", []) if r[0].startswith("SiteA.")]
    check(site_rows and all(r[3] == "Plant" for r in site_rows),
          "the central server's history gives the site's occurrences the site's group: %r" % site_rows[:3])
    unread = [u for u in seen.get("unread", []) if u[0] == "SiteC"]
    check(unread and not TEXT_ID.search(unread[0][1]),
          "the events page names SiteC, whose events the site refuses the central server: %r" % seen.get("unread"))
    check_clean(browser, "the central server's events page")
    mirrored_shots(browser, By, "operator", (("events", "#/events"),))
    sign_in(browser, "127.0.0.1", port, "demo", "demo")
    show(browser, "http://127.0.0.1:%d/html5/index.html#/" % port)


# The drawn bars of the page: their scale and how full each is.
MIRRORED_BARS = """return [...document.querySelectorAll('main .w-bar')].map(b => {
    const fill = b.querySelector('.fill');
    return [b.dataset.variable || '', b.dataset.scale || '', fill ? fill.style.width : '',
            (b.querySelector('.bartext') || {}).textContent || ''];
})"""


# The start page's lists of events and the header's counts, read at once:
# the header's active and waiting counts, the events each list draws, and
# whether the site's swinging event is listed as active.
EVENT_COUNTS = """const h = document.getElementById('event-count');
    const n = (sel) => document.querySelectorAll(sel).length;
    const main = document.getElementById('main');
    // Without the header's counts or the list: what the look found instead.
    const missing = { seen: false, header: !!h, list: !!document.getElementById('activedEvents'),
        ready: document.body.dataset.ready, main: main ? main.textContent.slice(0, 120) : null, page: location.hash };
    return h && document.getElementById('activedEvents') ? { seen: true,
        active: Number(h.dataset.active || 0), waiting: Number(h.dataset.waiting || 0),
        listed: n('#activedEvents li.event'), listedWaiting: n('#notifiedEvents li.event[data-acknowledged="F"]'),
        swing: [...document.querySelectorAll('#activedEvents li.event')].some(li => li.textContent.includes('Voltage swing')),
        building: n('#activedEvents li.event .building'),
        page: location.hash } : missing"""


def swing_changes(samples):
    swings = [x["swing"] for x in samples if x["seen"]]
    return sum(1 for a, b in zip(swings, swings[1:]) if a != b)


def watch_event_counts(browser, seconds, until=None, ceiling=0):
    """Samples the start page, left as it is, for that long (and then, with
    until, until it holds of the samples, within the ceiling): each sample,
    and the samples where the header's counts and the lists disagreed two
    looks in a row (a round draws the header and the lists a moment
    apart)."""
    samples, disagreed, before = [], [], None
    start = time.monotonic()
    while time.monotonic() < start + seconds or (
            until is not None and not until(samples) and time.monotonic() < start + ceiling):
        now = browser.execute_script(EVENT_COUNTS)
        samples.append(now)
        off = not now["seen"] or (now["active"], now["waiting"]) != (now["listed"], now["listedWaiting"])
        if off and before:
            disagreed.append(now)
        before = off
        time.sleep(0.5)
    return samples, disagreed


def start_page_follows(browser, By):
    """The central server's start page, left open, draws its lists of
    events anew with the header's counts: the site's swinging event comes
    and goes in the list without a reload, and the counts are those of the
    lists at every look, at desktop and at phone size."""
    for width, height, mobile in ((1280, 800, False), (390, 844, True)):
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        go_to(browser, "#/")
        samples, disagreed = watch_event_counts(browser, 25, lambda seen: swing_changes(seen) > 0, 180)
        changes = swing_changes(samples)
        # The first look that found no header count or no events list (None),
        # or another page, and what it found.
        odd = [(i + 1, x) for i, x in enumerate(samples) if not x["seen"] or x["page"] not in ("", "#/")][:1]
        check(changes > 0 and not odd,
              "at %dx%d the start page left open follows the site's swinging event (%d change(s) in %d looks%s)" % (
                  width, height, changes, len(samples),
                  "; look %d found %r" % odd[0] if odd else ""))
        check(not disagreed, "at %dx%d the header's counts are those of the start page's lists%s" % (
            width, height, (": %r" % disagreed[:3]) if disagreed else ""))
    browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def mirrored_shots(browser, By, name, pages):
    """With TELVARO_SCREENSHOTS, the central server's pages at both sizes:
    central-<name>-<page>-<size>.png."""
    if not SHOTS:
        return
    for width, height, mobile in ((1280, 800, False), (390, 844, True)):
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        for page, address in pages:
            go_to(browser, address)
            # A page the new size draws again comes back to ready.
            wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T" and
                     not browser.find_element(By.ID, "main").text.startswith("Loading"), 60, "page " + address)
            browser.save_screenshot(os.path.join(SHOTS, "central-%s-%s-%dx%d.png" % (name, page, width, height)))
    browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def mirrored_drawing(browser, api, By):
    """A mirrored device is drawn as the local one: the I/O module's
    indicators in the words of their options (not "0"/"1"), the regulator's
    bars on the range its building gives (none of +-3.4e38, which leaves a
    value of 0 at 40 %), each filled by its value."""
    go_to(browser, "#/device/SiteA.Io?view=TEXT")
    shown = []

    def worded():
        shown[:] = browser.execute_script(INDICATORS)
        known = [words for _, words, _ in shown if words not in ("", "-")]
        return known and all(not re.fullmatch(r"-?\d+([.,]\d+)?", words) for words in known)
    try:
        wait_for(worded, 60, "the mirrored I/O module's indicators in words")
        check(True, "the mirrored I/O module's %d indicators show their states in words" % len(shown))
    except AssertionError:
        fail("the mirrored I/O module's indicators show bare numbers: %r" % shown[:8])
    go_to(browser, "#/device/SiteA.Reg?view=ANALOG")
    bars = []

    def filled():
        bars[:] = browser.execute_script(MIRRORED_BARS)
        values = live_values(api, "SiteA.Reg")
        return bars and all(b[0] in values for b in bars)
    try:
        wait_for(filled, 60, "the mirrored regulator's bars with their values")
    except AssertionError:
        pass
    values = live_values(api, "SiteA.Reg")
    wrong = []
    for variable, scale, width, _ in bars:
        low, _, high = scale.partition("..")
        if not low:
            # No range from the building and nothing yet to grow one from
            # (a current of 0): an empty bar, never a full one.
            if width not in ("0%", ""):
                wrong.append("%s filled %s on no scale" % (variable, width))
        elif abs(float(low)) > 1e30 or abs(float(high)) > 1e30:
            wrong.append("%s on %s" % (variable, scale))
        elif values.get(variable) == 0 and float(low) == 0 and width not in ("0%", ""):
            wrong.append("%s = 0 filled %s" % (variable, width))
    check(bars and not wrong, "the mirrored regulator's %d bars stand on the building's ranges, each filled by its "
          "value%s" % (len(bars), (": " + "; ".join(wrong[:4])) if wrong else ""))
    mirrored_shots(browser, By, "mirrored", (("io-module", "#/device/SiteA.Io?view=TEXT"),
                                         ("regulator", "#/device/SiteA.Reg?view=ANALOG")))


def mirrored_table(browser, By):
    """A mirrored meter's table names its device as the central server's
    other pages do ("SiteA.Meter", never the building alone), in its trail
    and in the tab's title."""
    go_to(browser, "#/table?var=SiteA.Meter.EA&var=SiteA.Meter.VL1&groupBy=DAY")
    crumbs = browser.find_element(By.ID, "crumbs").text
    check(crumbs.endswith("\u203a SiteA.Meter \u203a Table") and " \u2013 SiteA.Meter \u2013 " in browser.title,
          "the mirrored meter's table names its device: trail %r, title %r" % (crumbs, browser.title))


def mirrored_rights(browser, api, By):
    """The central server offers a mirrored device's forcing only where its
    user may force it here and the building lets the central server force
    it: the chain's user, without a forcing right of its own, is offered no
    forcing of the mirrored I/O module, and a forcing sent anyway is refused
    (403, which keeps the login) with nothing sent to the building."""
    info = browser.execute_async_script("""const done = arguments[arguments.length - 1];
        fetch('/services/html5Api/devicesInfo.json?id=SiteA.Io', {credentials: 'same-origin'})
            .then(a => a.json()).then(d => done(d.devices.device), () => done(null));""")
    check(info and info.get("canForce") == "F" and info.get("canSetup") == "F",
          "the central server's user without a forcing right is told it may not force or set up the "
          "mirrored I/O module: %r" % ({k: info.get(k) for k in ("canForce", "canSetup")} if info else info))
    go_to(browser, "#/device/SiteA.Io?view=TEXT")
    tabs = [a.text for a in browser.find_elements(By.CSS_SELECTOR, ".viewtabs a")]
    check(tabs and all("Forc" not in t for t in tabs),
          "the mirrored I/O module's page offers no forcing: %r" % tabs)
    body = json.dumps({"forceVariables": {"type": "DEVICE", "resource": "SiteA.Io",
                                          "variables": [{"name": "SiteA.IOModule.DO1", "value": 1}]}})
    request = urllib.request.Request(api.base + "/services/html5Api/forceVariables.json", data=body.encode(),
                                     method="PUT", headers={"Content-Type": "application/json"})
    try:
        with api.opener.open(request, timeout=30) as answer:
            status = answer.status
    except urllib.error.HTTPError as e:
        status = e.code
    # A signed-in user lacking a right is refused 403, which leaves the
    # browser's login as it was.
    check(status == 403, "a forcing of the mirrored I/O module sent anyway is refused: %r" % status)


def building_added_device(browser, site, api, By):
    """A device the building adds by a reload is mirrored after the
    building's next answer: in the central server's tree with its link, and
    its page with values."""
    cfg = os.path.join(site.root, "mnt/f1/Cfg")
    with open(os.path.join(cfg, "default.xcfg"), encoding="utf-8") as f:
        text = f.read()
    meter = re.search(r"<childDevice>\s*<id>DemoMeter</id>.*?</childDevice>", text, re.S).group(0)
    added = meter.replace("<id>DemoMeter</id>", "<id>DemoMeter2</id>").replace("<name>Meter</name>",
                                                                              "<name>Meter2</name>")
    text = text.replace(meter, meter + added, 1)
    text = text.replace("<device><id>DemoMeter</id></device>",
                        "<device><id>DemoMeter</id></device><device><id>DemoMeter2</id></device>", 1)
    with open(os.path.join(cfg, "default.xcfg"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(cfg, "security.xcfg"), encoding="utf-8") as f:
        security = f.read()
    security = security.replace("</resources>", "<resource><id>DemoMeter2</id><type>Device</type></resource>"
                                "</resources>", 1)
    with open(os.path.join(cfg, "security.xcfg"), "w", encoding="utf-8") as f:
        f.write(security)
    os.kill(site.daemon.pid, signal.SIGUSR1)
    row = 'li[data-device="SiteA.DemoMeter2"] > .noderow a'
    go_to(browser, "#/")

    def linked():
        found = browser.find_elements(By.CSS_SELECTOR, row)
        if not found:
            go_to(browser, "#/")
        return found
    try:
        wait_for(linked, CHAIN_CEILING, "the building's added meter in the central server's tree")
        check(True, "the building's added meter is in the central server's tree with its link")
    except AssertionError:
        fail("the building's added meter is not in the central server's tree with a link: %r" %
             browser.find_element(By.ID, "main").text[:300])
        return
    go_to(browser, "#/device/SiteA.DemoMeter2?view=TEXT")
    vl1 = '.w-value[data-variable="SiteA.Meter2.VL1"]'

    def valued():
        # Drawn again while the central server mirrors the new device's
        # variables (its page may come first from the tree alone).
        shown = browser.find_elements(By.CSS_SELECTOR, vl1)
        if not shown:
            go_to(browser, "#/device/SiteA.DemoMeter2?view=TEXT")
            return None
        return number_of(shown[0].text) is not None and shown[0].text
    try:
        value = wait_for(valued, 60, "the added meter's VL1 on the central server")
        check(value.endswith(" V"), "the building's added meter shows its values on the central server: %r" % value)
        mirrored_shots(browser, By, "building-added", (("meter", "#/device/SiteA.DemoMeter2?view=TEXT"),))
    except AssertionError:
        fail("the building's added meter shows no values on the central server")


def building_out_of_reach(browser, site, api, By):
    """A building that stops answering is told within its status period:
    the tree marks the building and its devices out of reach, the events
    page its occurrences beside its status, and a
    mirrored device's page says so in words, its values '-'; a view the
    building never gave is said to come once it answers, not an unknown
    device; once the building answers again they come back."""
    go_to(browser, "#/device/SiteA.DemoMeter?view=TEXT")
    wait_for(lambda: browser.execute_script(
        "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60,
        "the mirrored meter's status before the building stops")
    # The central server's copy of the meter has reached the present before
    # the building stops: what the pages say of a day while it is away is
    # then that the day could not be read, not that a copy is under way (a
    # slow box may still be copying the site's 60 days here).
    wait_for(lambda: "<historyCopy>T" not in api.get("devices/deviceState.xml?id=SiteA.DemoMeter"), CHAIN_CEILING,
             "the central server's copy of the meter before the building stops")
    vl1 = '.w-value[data-variable="SiteA.Meter.VL1"]'
    os.kill(site.daemon.pid, signal.SIGSTOP)
    try:
        def told():
            badge = browser.find_elements(By.CSS_SELECTOR, "#device-status .badge")
            status = badge[0].get_attribute("data-status") if badge else ""
            shown = browser.find_elements(By.CSS_SELECTOR, vl1)
            return status not in ("", "1", "NaN", "129") and shown and shown[0].text == "-" and (
                badge[0].text, shown[0].text)
        try:
            words, value = wait_for(told, 60, "the mirrored meter out of reach")
            check(words not in ("", "-"), "the stopped building's meter says in words that it is out of reach "
                  "(%r), its values %r" % (words, value))
        except AssertionError:
            badge = browser.find_elements(By.CSS_SELECTOR, "#device-status .badge")
            fail("the stopped building's meter is not told out of reach: %r" % (badge[0].text if badge else None))
        go_to(browser, "#/")

        def marked():
            marks = browser.execute_script(
                "return [...document.querySelectorAll('li[data-device^=\"SiteA\"] > .noderow .badge')]"
                ".map(b => b.dataset.status)")
            if not marks or any(m in ("STATUS_OK", "") for m in marks):
                go_to(browser, "#/")
                return None
            return marks
        try:
            marks = wait_for(marked, 60, "the tree's marks of the stopped building")
            check(True, "the central server's tree marks the stopped building and its %d devices %s" % (
                len(marks), sorted(set(marks))))
        except AssertionError:
            fail("the central server's tree still marks the stopped building's devices OK")
        # The events page lists its occurrences as last known, each beside
        # the building's status in words.
        go_to(browser, "#/events")

        def reach_marked():
            found = browser.execute_script(
                "return [...document.querySelectorAll('#events-active li.event')]"
                ".filter(li => li.querySelector('.building')).map(li => {"
                " const b = li.querySelector('.building-reach'); return b ? [b.dataset.status, b.textContent] : null; })")
            if not found or any(f is None for f in found):
                go_to(browser, "#/events")
                return None
            return found
        try:
            marks = wait_for(reach_marked, 60, "the stopped building's events marked with its status")
            check(all(m[0] == "34" and m[1] not in ("", "-") for m in marks),
                  "the events page marks the stopped building's %d active events with its status: %r" % (
                      len(marks), marks))
        except AssertionError:
            fail("the events page does not mark the stopped building's events with its status")
        go_to(browser, "#/")
        # Its events stay listed while it is away, and the header counts
        # what the lists show over two rounds of the header.
        samples, disagreed = watch_event_counts(browser, 25)
        check(not disagreed and all(x["seen"] and x["building"] > 0 for x in samples),
              "while the building is stopped, its events stay on the start page and the header counts the lists%s" % (
                  (": %r" % (disagreed or samples)[:3]) if disagreed or not samples else ""))
        mirrored_shots(browser, By, "building-out-of-reach", (("home", "#/"),
                                                          ("meter", "#/device/SiteA.DemoMeter?view=TEXT")))
        # A mirrored table and graph of a day the central server holds no
        # record of: the building could not be read, never "No records
        # were stored" (the building may hold them).
        unread = text_words(api, 64501, 64504)
        empty = (stamp_of(site_midnight(-120)), stamp_of(site_midnight(-119)))
        go_to(browser, "#/table?var=SiteA.Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % empty)
        said = browser.execute_script("return (document.getElementById('no-records') || {}).textContent || ''")
        check(said == unread[64504], "a mirrored day's table while its building is stopped says it could not "
              "be read: %r" % said)
        go_to(browser, "#/graph?var=SiteA.Meter.VL1&groupBy=DAY&begin=%s&end=%s" % empty)
        graph = browser.execute_script(
            "return [...document.querySelectorAll('.zonebox .no-records')].map(p => p.textContent)")
        check(graph and all(w == unread[64504] for w in graph),
              "a mirrored day's graph while its building is stopped says it could not be read: %r" % graph)
        # The relay's view, never asked of the central server before: it
        # cannot come while the building is stopped. The relay as the
        # central server's tree names it.
        texts = text_words(api, 64402, 64046)
        go_to(browser, "#/")
        relay = browser.execute_script("""const n = [...document.querySelectorAll('li[data-device^="SiteA"]')]
            .find(li => (li.querySelector(':scope > .noderow .devname') || {}).textContent === 'Relay');
            return n ? n.dataset.device : ''""")
        go_to(browser, "#/device/%s?view=ANALOG" % urllib.parse.quote(relay))
        said = browser.execute_script("const m = document.getElementById('view-awaited'); return m ? m.textContent : ''")
        shown = screen_text(browser)
        check(relay and said == texts[64402] and texts[64046] not in shown,
              "a mirrored view the stopped building never gave (%s) is said to come once it answers: %r" % (
                  relay, said or shown[:200]))
    finally:
        os.kill(site.daemon.pid, signal.SIGCONT)
    # Once the building answers, the awaited view is drawn by itself.
    try:
        wait_for(lambda: browser.execute_script(
            "return !document.getElementById('view-awaited') && document.querySelectorAll('main .w-bar').length"), CHAIN_CEILING,
            "the relay's view once the building answers again")
        check(True, "the awaited mirrored view is drawn once the building answers again")
    except AssertionError:
        fail("the awaited mirrored view is not drawn once the building answers again")
    go_to(browser, "#/device/SiteA.DemoMeter?view=TEXT")
    try:
        wait_for(lambda: number_of(browser.find_element(By.CSS_SELECTOR, vl1).text) is not None, CHAIN_CEILING,
                 "the mirrored meter's values once the building answers again")
        check(True, "the mirrored meter's values come back once the building answers again")
    except AssertionError:
        fail("the mirrored meter's values do not come back once the building answers again")


ENABLED_COMMANDS = """return [...document.querySelectorAll('main button.cmd')].filter(b => !b.disabled)
    .map(b => b.dataset.right)"""

# Keeps the bodies of the client's PUT requests, to compare with what the
# page offered.
RECORD_PUTS = """window.sentBodies = [];
    const plain = window.fetch;
    window.fetch = (url, options = {}) => {
        if (options.method === 'PUT') window.sentBodies.push([String(url), String(options.body)]);
        return plain(url, options);
    };"""


# Points drawn outside the frame their value axis spans: between its first
# and last grid lines, over the width of them.
POINTS_OUTSIDE = """const out = [];
    let points = 0;
    for (const g of document.querySelectorAll('svg.graph')) {
        const grid = [...g.querySelectorAll('line.grid')];
        const ys = grid.map((l) => +l.getAttribute('y1'));
        const [x0, x1] = [Math.min(...grid.map((l) => +l.getAttribute('x1'))), Math.max(...grid.map((l) => +l.getAttribute('x2')))];
        const [y0, y1] = [Math.min(...ys), Math.max(...ys)];
        for (const p of g.querySelectorAll('.point')) {
            points++;
            const box = p.tagName === 'circle' ? [+p.getAttribute('cx'), +p.getAttribute('cy'), 0]
                : [+p.getAttribute('x') + +p.getAttribute('width') / 2, +p.getAttribute('y'), +p.getAttribute('height')];
            if (box[0] < x0 - .5 || box[0] > x1 + .5 || box[1] < y0 - .5 || box[1] + box[2] > y1 + .5) out.push(box);
        }
    }
    return [points, out.length];"""


def drawn_figures(browser, site, api, By):
    """A 0 is drawn as 0 and "-" only where the server has no value; every
    point of a day's and a month's graph lies inside its frame; the graph
    and the table say their period in words; a view's value has the
    decimals its document gives; a forcing of a text or of a value its
    register cannot hold is refused in the page, with the reason; an
    unknown device is said to be unknown."""
    strings = api.get("system/languageStrings.xml?lng=en&id=IDS_64046&id=IDS_64043")
    words = dict(re.findall(r"<id>IDS_(\d+)</id><text>([^<]*)</text>", strings))
    # The regulator: most of its registers are 0.
    go_to(browser, "#/device/Reg?view=ANALOG")
    answered = {v["id"]: v.get("value", v.get("textValue")) for v in api.json("html5Api/values.json?id=Reg")["values"]["variable"]}
    # Once the first values came the status badge holds the device's code.
    wait_for(lambda: browser.execute_script(
        "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
        60, "the regulator's values")
    drawn = browser.execute_script(
        "return [...document.querySelectorAll('.w-value[data-variable]')].map(e => [e.dataset.variable, e.textContent])")
    zeros = [(v, t) for v, t in drawn if answered.get(v) not in (None, "-") and float(answered[v]) == 0.0]
    wrong_zero = [(v, t) for v, t in zeros if number_of(t) != 0.0]
    wrong_dash = [(v, t) for v, t in drawn if t == "-" and answered.get(v) not in (None, "-")]
    check(zeros and not wrong_zero and not wrong_dash,
          "the regulator's %d zeros are drawn as 0, '-' only where the server has no value (%s %s)" % (
              len(zeros), wrong_zero[:3], wrong_dash[:3]))
    # A view's decimals: the document's for the meter's voltage (its
    # variable information has fewer).
    view = api.get("devices/varsViewer.xml?id=DemoMeter&type=TEXT&cxDpi=96&cyDpi=96&fontHeight=13")
    decimals = int(re.search(r"<id>Meter.VL1</id>(?:<[^/][^>]*>[^<]*</[^>]+>)*?<decimals>(\d+)</decimals>", view).group(1))
    go_to(browser, "#/device/DemoMeter?view=TEXT")
    vl1 = wait_for(lambda: (lambda t: t if t and t != "-" else None)(browser.find_element(
        By.CSS_SELECTOR, '.w-value[data-variable="Meter.VL1"]').text), 60, "the meter's voltage")
    m = re.search(r"\d(?:\.(\d+))?\s*V$", vl1.replace("\u00a0", " "))
    check(m and len(m.group(1) or "") == decimals, "the meter's voltage %r has the %d decimals of its view" % (vl1, decimals))
    # Graphs of a seeded day and of this month: every point inside the
    # frame, the period in words.
    yesterday = time.localtime(site_midnight(-1))
    day = (stamp_of(site_midnight(-1)), stamp_of(site_midnight(0)))
    period_text = "return (document.getElementById('period-words') || {}).textContent || ''"
    # Each period's words hold its own year (yesterday's is the year before
    # on the first of January).
    for page, what, first, year in (
            ("#/graph?var=Meter.VL1&var=Meter.PT&groupBy=DAY&begin=%s&end=%s" % day, "day",
             time.strftime("%B ", yesterday) + str(yesterday.tm_mday), time.strftime("%Y", yesterday)),
            ("#/graph?var=Meter.VL1&var=Meter.PT&groupBy=MONTH", "month", time.strftime("%B 1"), time.strftime("%Y")),
            ("#/table?var=Meter.VL1&var=Meter.EA&groupBy=DAY&period=3600", "day's table",
             time.strftime("%B ") + str(time.localtime().tm_mday), time.strftime("%Y"))):
        go_to(browser, page)
        if "graph" in page:
            points, outside = browser.execute_script(POINTS_OUTSIDE)
            check(points > 0 and outside == 0, "the %s graph draws its %d points inside its frame (%d outside)" % (
                what, points, outside))
        if what == "day":
            # A point's values under the pointer; a series hidden from the legend.
            from selenium.webdriver.common.action_chains import ActionChains
            picture = browser.find_element(By.CSS_SELECTOR, 'svg.graph[data-zone="0"]')
            ActionChains(browser).move_to_element_with_offset(picture, 40, 0).perform()
            tip = browser.execute_script("const t = document.querySelector('.graphtip'); return t && !t.hidden ? t.textContent : ''")
            check(re.search(r"Voltage L1: \d+\.\d+\u00a0V", tip) is not None, "the day graph shows a point's values: %r" % tip)
            entry = browser.find_elements(By.CSS_SELECTOR, '.legenditem[data-variable="Meter.VL1"]')
            if entry:
                entry[0].click()
            hidden = browser.execute_script("return document.querySelectorAll('g.subset[data-variable=\"Meter.VL1\"]').length")
            check(entry and hidden == 0, "a series of the legend can be hidden")
        period = browser.execute_script(period_text)
        check(year in period and first in period and not STAMP.search(period),
              "the %s says its period in words: %r" % (what, period))
    # Today's graph takes the records stored after it was drawn.
    go_to(browser, "#/graph?var=Meter.VL1&groupBy=DAY&period=10")
    count = "return document.querySelectorAll('svg.graph .point').length"
    before = browser.execute_script(count)
    browser.execute_script("window.notReloaded = true;")
    try:
        after = wait_for(lambda: (lambda n: n if n > before else None)(browser.execute_script(count)), 90,
                         "a new record on today's graph")
        check(browser.execute_script("return window.notReloaded === true"),
              "today's graph takes new records as they are stored (%d, then %d points)" % (before, after))
    except AssertionError as e:
        fail(str(e))
    # A day the meter stored nothing for totals nothing, where a seeded day
    # totals its records: the server's 0 over no records is no measured 0.
    foot = "const f = document.querySelector('table.data tfoot td'); return f ? f.textContent : null"
    for days, what in ((-120, "a day without records"), (-2, "a seeded day")):
        go_to(browser, "#/table?var=Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % (
            stamp_of(site_midnight(days)), stamp_of(site_midnight(days + 1))))
        try:
            total = wait_for(lambda: browser.execute_script(foot), 60, "the total of %s" % what)
        except AssertionError as e:
            fail(str(e))
            continue
        if days == -120:
            check(total.strip() == "-", "the table of %s totals no value: %r" % (what, total))
        else:
            check(re.match(r"^[\d,.]+\u00a0k?Wh$", total.strip()) is not None and number_of(total) > 0,
                  "the table of %s totals its records: %r" % (what, total))
    # An unknown device: said as unknown, the trail reset.
    go_to(browser, "#/device/NoSuchDevice")
    said = browser.find_element(By.CSS_SELECTOR, "main .message.error").text
    crumbs = browser.find_element(By.ID, "crumbs").text
    check(said.startswith(words["64046"]) and crumbs == browser.execute_script("return document.title"),
          "an unknown device is said to be unknown: %r, trail %r" % (said, crumbs))
    # Forcing refused in the page, before anything is sent.
    go_to(browser, "#/force/DemoMeter")
    browser.execute_script(RECORD_PUTS)
    field = browser.find_element(By.CSS_SELECTOR, 'main input[data-variable$="SETP"]')
    setp = [v.get("value") for v in api.json("html5Api/values.json?id=DemoMeter")["values"]["variable"]
            if v["id"] == "Meter.SETP"]
    start = field.get_attribute("value")
    check(setp and (start == "" if setp[0] == "-" else start != "" and float(start) == float(setp[0])),
          "the set point's field starts with its value: %r (the server's %r)" % (start, setp))
    for typed, reason in (("abc", words["64043"]), ("99999999", "65,535")):
        field.clear()
        field.send_keys(typed)
        browser.find_element(By.ID, "force-send").click()
        message = browser.find_element(By.CSS_SELECTOR, "main .message.error").text
        sent = browser.execute_script("return window.sentBodies.length")
        check(reason in message and sent == 0 and field.get_attribute("aria-invalid") == "true",
              "a forcing of %r is refused in the page with its reason: %r (%d sent)" % (typed, message, sent))


# A graph of one series drawn by the client from a document in the
# server's form: records from the site's midnight of 1 December 2026 at the
# step given (seconds) over the spans of hours given, its period as the
# server writes it. For each, its lines and marks, and each span's first
# and last x.
GAPPED_GRAPH = r"""
const cases = arguments[0];
const done = arguments[arguments.length - 1];
Promise.all([import('/html5/js/lang.js'), import('/html5/js/logger.js')]).then(([lang, logger]) => done(cases.map(([period, step, spans]) => {
    const begin = lang.siteMidnight(2026, 12, 1);
    const at = (hours) => begin + hours * 3600e3;
    const values = [];
    for (const [from, to] of spans)
        for (let t = at(from); t <= at(to); t += step * 1000)
            values.push(`<value><x>${lang.stampOf(new Date(t))}</x><y>${(230 + 5 * Math.sin(t / 5e6)).toFixed(6)}</y></value>`);
    const [first, last] = [at(spans[0][0]), at(spans[spans.length - 1][1])];
    const text = `<graph><graphInfo><hasTooltip>T</hasTooltip></graphInfo><zone><axis><xInfo><min>${lang.stampOf(new Date(first))}</min>
        <max>${lang.stampOf(new Date(last))}</max></xInfo><yInfo><title><text><textStr>V</textStr></text></title></yInfo>
        <subset><id>Meter.VL1</id><yDecimals>1</yDecimals><period>${period}</period>${values.join('')}</subset></axis></zone></graph>`;
    const box = logger.drawGraph(logger.readGraph(text, 'test'), 1200);
    const frame = box.querySelector('rect.frame');
    const X = (t) => Number(frame.getAttribute('x')) + ((t - first) / (last - first)) * Number(frame.getAttribute('width'));
    return {
        records: values.length,
        lines: [...box.querySelectorAll('g.subset polyline')].map((l) => l.getAttribute('points').trim().split(/\s+/).map((p) => p.split(',').map(Number))),
        marks: [...box.querySelectorAll('g.subset circle.point')].map((c) => [Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))]),
        spans: spans.map(([from, to]) => [X(at(from)), X(at(to))]),
    };
}))).catch((e) => done({ error: String(e) }));
"""


def broken_lines(browser):
    """A graph's line is not drawn across a gap in the records: it ends at
    the last record before it and begins again at the first after, through
    every mark; a record missing here and there is no gap, nor is anything
    in a series of no period (the server's 0.005), and a dense series (its
    points each pixel column's lowest and highest) without a gap is one
    line however far apart its drawn points stand."""
    # What, the period the server writes, the records' step (s), the spans
    # of hours holding records, and whether each span is a line of its own
    # (else one line across them all).
    cases = [
        ("a night without records", "900", 900, [[0, 3], [24, 48]], True),
        ("three nights without records", "900", 900, [[0, 3], [24, 27], [48, 51], [72, 75]], True),
        ("one record missing", "900", 900, [[0, 10], [10.5, 24]], False),
        ("no period and a night without records", "0.005", 900, [[0, 3], [24, 48]], False),
        ("a dense day", "10", 10, [[0, 24]], False),
        ("dense days and a night without records", "10", 10, [[0, 27], [48, 72]], True),
    ]
    drawn = browser.execute_async_script(GAPPED_GRAPH, [[p, step, spans] for _, p, step, spans, _ in cases])
    if isinstance(drawn, dict):
        fail("the graphs of gaps in the records are not drawn: %s" % drawn.get("error"))
        return
    for (what, period, step, spans, apart), got in zip(cases, drawn):
        lines, marks = got["lines"], got["marks"]
        # The span each line lies in (None: across spans), in time order,
        # the lines together through every mark; a mark on every record
        # unless thinned.
        inside = [next((k for k, (a, b) in enumerate(got["spans"]) if a - 0.5 <= line[0][0] and line[-1][0] <= b + 0.5), None)
                  for line in lines]
        wanted = list(range(len(spans))) if apart else [None if len(spans) > 1 else 0]
        through = [p for line in lines for p in line] == marks
        thinned = len(marks) < got["records"]
        check(inside == wanted and through and (thinned or len(marks) == got["records"]),
              "%s (period %s s): %d line(s)%s, %d marks of %d records; each line in the span %s%s (wanted %s)" % (
                  what, period, len(lines), "" if through else " not through the marks", len(marks), got["records"],
                  inside[:6], " ..." if len(inside) > 6 else "", wanted))
        if "dense" in what:
            check(thinned, "%s is drawn thinned: %d marks of %d records" % (what, len(marks), got["records"]))


def event_items(api, service, key):
    items = api.json("html5Api/%s" % service).get(key, {}).get("event", [])
    return [e for e in (items if isinstance(items, list) else [items]) if isinstance(e, dict)]


def site_dates(browser, site, api, By):
    """Dates in the site's zone (the box and the browser in Madrid): a day's
    graph and table run from the site's midnight to the next and are titled
    with that day; a record's row and its tooltip say its local time; the
    Day field asks the site's day; an event's time is the same on every
    page and is the server's instant in local time; the last reading is
    the meter's clock, now."""
    from selenium.webdriver.common.action_chains import ActionChains
    begin, end = site_midnight(-3), site_midnight(-2)
    day = time.localtime(begin)
    title = time.strftime("%A, %B ", day) + str(day.tm_mday) + time.strftime(", %Y", day)
    period_text = "return (document.getElementById('period-words') || {}).textContent || ''"
    # The day's table of hourly rows: the first at the site's midnight, the
    # last an hour before the next one, each row at its local hour.
    go_to(browser, "#/table?var=Meter.VL1&groupBy=DAY&period=3600&begin=%s&end=%s" % (stamp_of(begin), stamp_of(end)))
    rows = browser.execute_script("""return [...document.querySelectorAll('table.data tbody tr')].map(r => [r.dataset.row,
        r.querySelector('td').textContent])""")
    check(browser.execute_script(period_text) == title, "the day's table is titled with its day: %r (%r)" % (
        browser.execute_script(period_text), title))
    stamps = [r[0][:14] for r in rows]
    check(stamps and stamps[0] == stamp_of(begin) and stamps[-1] == stamp_of(end - 3600) and len(rows) == 24,
          "the day's table runs from the site's midnight to the next: %d rows, %s to %s (%s to %s)" % (
              len(rows), stamps[:1], stamps[-1:], stamp_of(begin), stamp_of(end - 3600)))
    wrong = [(r, t) for r, t in rows if not re.search(time.strftime("%I:%M(:00)? %p", time.localtime(instant_of(r))), t)]
    check(rows and not wrong, "each row of the day's table shows its record's local time (%s)" % wrong[:3])
    # A day of a change of summer time among the seeded ones (23 or 25
    # hours) has as many hourly rows as the site's day has hours.
    changed = [k for k in range(2, 89) if site_midnight(-k + 1) - site_midnight(-k) != 86400]
    if changed:
        b, e = site_midnight(-changed[0]), site_midnight(-changed[0] + 1)
        go_to(browser, "#/table?var=Meter.VL1&groupBy=DAY&period=3600&begin=%s&end=%s" % (stamp_of(b), stamp_of(e)))
        hours = browser.execute_script("return [...document.querySelectorAll('table.data tbody tr')].map(r => r.dataset.row)")
        check(len(hours) == (e - b) // 3600 and hours[0][:14] == stamp_of(b) and hours[-1][:14] == stamp_of(e - 3600),
              "the table of %s, a day of %d hours, has a row for each: %d rows, %s to %s" % (
                  time.strftime("%B %d", time.localtime(b)), (e - b) // 3600, len(hours), hours[:1], hours[-1:]))
    else:
        print("no change of summer time in the seeded days", flush=True)
    # Three days typed in the address of a weekly table: named as typed,
    # and its rows are of those days, not of the week that holds them.
    first, after = site_midnight(-5), site_midnight(-2)
    typed = "%s to %s" % tuple(time.strftime("%B ", time.localtime(x)) + str(time.localtime(x).tm_mday) +
                                time.strftime(", %Y", time.localtime(x)) for x in (first, after - 1))
    go_to(browser, "#/table?var=Meter.VL1&groupBy=WEEK&period=3600&begin=%s&end=%s" % (stamp_of(first), stamp_of(after)))
    named = browser.execute_script(period_text)
    typed_rows = browser.execute_script("return [...document.querySelectorAll('table.data tbody tr')].map(r => r.dataset.row)")
    check(named == typed and browser.title.find(typed) >= 0,
          "a weekly table of three typed days is named as typed: %r, titled %r (%r)" % (named, browser.title, typed))
    check(typed_rows and all(first <= instant_of(r[:14]) < after for r in typed_rows),
          "the weekly table of three typed days shows the rows of those days: %s to %s" % (typed_rows[:1], typed_rows[-1:]))
    # The same day's graph: its title, its axis from midnight to midnight.
    go_to(browser, "#/graph?var=Meter.VL1&groupBy=DAY&begin=%s&end=%s" % (stamp_of(begin), stamp_of(end)))
    check(browser.execute_script(period_text) == title, "the day's graph is titled with its day: %r (%r)" % (
        browser.execute_script(period_text), title))
    ticks = browser.execute_script("""return [...document.querySelectorAll('svg.graph[data-zone="0"] text.xlabel')]
        .map(t => [Number(t.dataset.time) / 1000, t.textContent])""")
    check(ticks and ticks[0][0] == begin and ticks[-1][0] <= end and ticks[0][1] == "12:00 AM" and
          all(time.strftime("%I:%M %p", time.localtime(t)) == words for t, words in ticks),
          "the day's graph's time axis starts at the site's midnight, each tick at its local time: %s" % ticks)
    day_field = browser.find_element(By.ID, "period-day").get_attribute("value")
    check(day_field == time.strftime("%Y-%m-%d", day), "the Day field holds the day shown: %r" % day_field)
    # A point's tooltip: the local time of a record and its value.
    records = api.json("html5Api/records.json?var=Meter.VL1&begin=%s&end=%s&period=900" % (stamp_of(begin), stamp_of(end)))
    answered = {instant_of(r["dateTime"]): f["value"] for r in records["records"] for f in r["field"]}
    picture = browser.find_element(By.CSS_SELECTOR, 'svg.graph[data-zone="0"]')
    width = picture.size["width"]
    tips = []
    for share in (0.1, 0.5, 0.9):
        ActionChains(browser).move_to_element_with_offset(picture, int(width * (share - 0.5)), 0).perform()
        tips.append(browser.execute_script("const t = document.querySelector('.graphtip'); return t && !t.hidden ? t.textContent : ''"))
    bad = []
    for tip in tips:
        lines = tip.split("\n")
        try:
            at = time.mktime(time.strptime(lines[0], "%m/%d/%Y, %I:%M:%S %p"))
        except (ValueError, IndexError):
            bad.append(tip)
            continue
        figure = lines[1].rsplit(": ", 1)[-1] if len(lines) > 1 else ""
        value = number_of(figure)
        shown_decimals = re.search(r"\.(\d+)", figure)
        tolerance = 0.5 * 10 ** -len(shown_decimals.group(1) if shown_decimals else "") + 1e-9
        if at not in answered or value is None or abs(answered[at] - value) > tolerance:
            bad.append((tip, answered.get(at)))
    check(tips and not bad, "the graph's tooltips show a record's local time and its value: %s%s" % (
        [t.replace("\n", " | ") for t in tips], (" wrong: %s" % bad) if bad else ""))
    # The Day field asks the site's day of the grouping.
    chosen = time.localtime(site_midnight(-5))
    browser.execute_script("document.body.dataset.ready = 'F';")
    browser.execute_script("""const i = document.getElementById('period-day'); i.value = arguments[0];
        i.dispatchEvent(new Event('change'));""", time.strftime("%Y-%m-%d", chosen))
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "the chosen day")
    asked = browser.execute_script("return location.hash")
    check("begin=%s" % stamp_of(site_midnight(-5)) in asked and "end=%s" % stamp_of(site_midnight(-4)) in asked,
          "the Day field asks the site's day in UTC: %s" % asked)

    # An event's time: the server's instant in local time, alike on the
    # start page, the events page and in the history.
    active = [e for e in event_items(api, "eventsActived.json", "activedEvents") if e.get("name") == "Voltage present"]
    notified = [e for e in event_items(api, "eventsNotified.json", "notifiedEvents") if e.get("dateTime")]
    go_to(browser, "#/")
    home = browser.execute_script("""return Object.fromEntries(['activedEvents', 'notifiedEvents'].map(k => [k,
        [...document.querySelectorAll('#' + k + ' li.event')].map(li => [li.querySelector('strong').textContent,
        (li.querySelector('.when') || {}).textContent])]))""")
    go_to(browser, "#/events")
    page = browser.execute_script("""return Object.fromEntries(['events-active', 'events-notified'].map(k => [k,
        [...document.querySelectorAll('#' + k + ' li.event')].map(li => [li.querySelector('strong').textContent,
        [...li.querySelectorAll('time')].map(t => t.textContent)])]))""")
    if check(active and notified, "the server answers the active and notified events (%d, %d)" % (len(active), len(notified))):
        since = local_words(instant_of(active[0]["dateTime"]))
        check(["Voltage present", since] in home["activedEvents"],
              "the start page's active event began at the server's instant, local: %s (%s)" % (since, home["activedEvents"]))
        check(any(n == "Voltage present" and w[:1] == [since] for n, w in page["events-active"]),
              "the events page's active event began at the same time: %s (%s)" % (since, page["events-active"]))
        for e in notified:
            on = local_words(instant_of(e["dateTime"]))
            times = [on] + [local_words(instant_of(e[k])) for k in ("disableDateTime", "ackDateTime") if e.get(k)]
            check([e["name"], on] in home["notifiedEvents"] and any(
                n == e["name"] and w == times for n, w in page["events-notified"]),
                "the notified %r says %s on the start page and the events page (%s / %s)" % (
                    e["name"], times, home["notifiedEvents"], page["events-notified"]))
    history = browser.execute_script("""return [...document.querySelectorAll('#events-history tbody tr')]
        .map(r => [r.dataset.event, r.querySelector('td').textContent])""")
    records = api.json("html5Api/eventsRecords.json?begin=%s&end=%s" % (stamp_of(site_midnight(0)), stamp_of(site_midnight(1))))
    recorded = sorted({(r.get("id"), local_words(instant_of(g["date"]))) for g in records.get("localEvents", [])
                       for r in (g["records"] if isinstance(g["records"], list) else [g["records"]])})
    check(history and set(tuple(h) for h in history) <= set(recorded),
          "the history's rows are the server's records at their local times: %s (%s)" % (history[:3], recorded[:3]))

    # The last reading: the meter's clock as the server gives it, local.
    go_to(browser, "#/device/DemoMeter?view=TEXT")
    shown = wait_for(lambda: browser.find_element(By.ID, "last-reading").text, 60, "the last reading")
    values = {v["id"]: v for v in api.json("html5Api/values.json?id=DemoMeter")["values"]["variable"]}
    stamp = values.get("Meter.VDTTM", {}).get("value")
    at = None
    try:
        at = time.mktime(time.strptime(shown.split(": ", 1)[1], "%m/%d/%Y, %I:%M:%S %p"))
    except (ValueError, IndexError):
        pass
    check(at is not None and stamp and abs(at - instant_of(str(stamp))) <= 30 and abs(at - time.time()) <= 60,
          "the last reading %r is the server's %s in local time, now" % (shown, stamp))


def titled_tables(browser, api):
    """A week's and a year's table are titled with the words of the
    server's date patterns, each date in the user's form ("Week 53,
    December 28, 2026 - January 3, 2027", "Year 2026"), never the bare
    dates; the energy and power columns of every grouping name their
    unit."""
    words = text_words(api, 755, 432)
    today = datetime.date.fromtimestamp(time.time())
    monday = today - datetime.timedelta(days=today.weekday())
    day = lambda d: "%s %d, %d" % (d.strftime("%B"), d.day, d.year)
    titles = {"WEEK": "%s %d, %s - %s" % (words[755], monday.isocalendar()[1], day(monday), day(monday + datetime.timedelta(days=6))),
              "YEAR": "%s %d" % (words[432], today.year)}
    for group in ("DAY", "WEEK", "MONTH", "3MONTH", "YEAR"):
        go_to(browser, "#/table?var=Meter.EA&var=Meter.PT&groupBy=%s" % group)
        heads = browser.execute_script("""return [[...document.querySelectorAll('.tablebox h3:not(#period-words)')].map(h => h.textContent),
            ['Meter.EA', 'Meter.PT'].map(c => (document.querySelector('table.data th[data-column="' + c + '"]') || {}).textContent || '')]""")
        if group in titles:
            check(heads[0] == [titles[group]], "the %s table is titled %r (%s)" % (group.lower(), titles[group], heads[0]))
        check(re.search(r"\((k|M)?Wh\)$", heads[1][0]) and re.search(r"\((k|M)?W\)$", heads[1][1]),
              "the %s table's energy and power columns name their unit: %s" % (group.lower(), heads[1]))


# The page's refusal and its toolbar: the refusal's words and whether it
# stands above the toolbar, the record period's choices, and the table's
# rows.
REFUSED_PAGE = """const box = document.querySelector('main .message.error');
    const bar = document.querySelector('main .toolbar');
    return { words: box ? box.textContent : null, above: !!(box && bar && (box.compareDocumentPosition(bar) & 4)),
             choices: [...document.querySelectorAll('main .toolbar select')].map(s => [...s.options].map(o => o.text)),
             rows: document.querySelectorAll('main table.data tbody tr').length,
             crumbs: document.getElementById('crumbs').textContent }"""


def refused_table(browser, api, By):
    """A table the server refuses as too long (60 days of the meter's
    records at its 10 s record period) is said in the client's words above
    the page's own toolbar, the trail kept; a longer record period chosen
    in that toolbar draws the table."""
    words = text_words(api, 64057, 762)
    columns = "&".join("var=Meter.%s" % v for v in ("VL1", "VL2", "VL3", "IL1", "IL2", "IL3", "PT", "EA"))
    go_to(browser, "#/table?%s&groupBy=USER&period=10&begin=%s&end=%s" % (
        columns, stamp_of(site_midnight(-60)), stamp_of(site_midnight(0))))
    page = browser.execute_script(REFUSED_PAGE)
    hourly = [i for i, choice in enumerate(page["choices"]) if words[762] in choice]
    check(page["words"] == words[64057] and page["above"] and hourly and page["rows"] == 0 and
          page["crumbs"].endswith("Meter \u203a Table"),
          "a table too long is said in words above the page's toolbar, with its record periods and trail: %r" % page)
    if not hourly:
        return
    from selenium.webdriver.support.ui import Select
    select = browser.find_elements(By.CSS_SELECTOR, "main .toolbar select")[hourly[0]]
    browser.execute_script("document.body.dataset.ready = 'F';")
    Select(select).select_by_visible_text(words[762])
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T" and
             "period=3600" in browser.current_url, 60, "the table at the hour's record period")
    page = browser.execute_script(REFUSED_PAGE)
    check(not page["words"] and page["rows"] > 0,
          "the hour's record period chosen there draws the table: %d rows, %r" % (page["rows"], page["words"]))


# A label's unit and its value's: the units a page's values show, and the
# labels whose brackets name one of their units with another prefix.
UNIT_CLASH = r"""const prefixes = ['k', 'M', 'G', 'm', '\u00b5'];
    const known = new Set(['V', 'A', 'VA', 'W', 'var', 'varL', 'varC', 'Hz', '%', 'Wh', 'varh', 'varLh', 'varCh', 'VAh',
        's', 'h', 'Ah', 'Wa']);
    const base = (u) => known.has(u) ? u : (u.length > 1 && prefixes.includes(u[0]) && known.has(u.slice(1)) ? u.slice(1) : null);
    const shown = new Map();
    for (const e of document.querySelectorAll('main .w-value, main .w-bar .bartext')) {
        const m = /\u00a0(\S+)$/.exec(e.textContent);
        if (m && base(m[1])) (shown.get(base(m[1])) || shown.set(base(m[1]), new Set()).get(base(m[1]))).add(m[1]);
    }
    const clash = [];
    for (const e of document.querySelectorAll('main .w-label, main legend')) {
        const m = /\(\s*([^()\s]+)\s*\)\s*$/.exec(e.textContent);
        const b = m && base(m[1]);
        if (b && shown.has(b) && [...shown.get(b)].some((u) => u !== m[1]))
            clash.push(e.textContent.trim() + ' / ' + [...shown.get(b)].join(' '));
    }
    return [clash, [...shown.values()].map((s) => [...s]).flat()];"""


def units_and_digits(browser, api, By):
    """No label names its value's unit with another prefix; a reading shows
    at most 7 significant digits, in the view, the table and the tooltips;
    power and energy of 1,000 or more are drawn in k or M."""
    for page, device in (("#/device/DemoMeter?view=TEXT", "DemoMeter"), ("#/device/DemoMeter?view=ANALOG", "DemoMeter"),
                         ("#/device/Reg?view=TEXT", "Reg"), ("#/device/Reg?view=ANALOG", "Reg")):
        go_to(browser, page)
        wait_for(lambda: browser.execute_script(
            "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
            60, "the values of %s" % page)
        clash, units = browser.execute_script(UNIT_CLASH)
        check(units and not clash, "%s: no label's unit differs from its value's (%d: %s; values in %s)" % (
            page, len(clash), clash[:4], sorted(set(units))))
    # A value in the unit it names: the regulator's (its registers stay
    # put), converted to the unit without prefix, is the server's value in
    # the variable's own units (a current kept in mA shown in A, a power
    # kept in W shown in kW), to the decimals drawn.
    scale = {"k": 1e3, "M": 1e6, "G": 1e9, "m": 1e-3, "\u00b5": 1e-6}
    factors = {v["idEx"]: int(v.get("unitsFactor") or 0)
               for v in api.json("html5Api/varInfo.json?id=Reg")["varInfo"] if isinstance(v, dict) and "idEx" in v}
    answered = {v["id"]: v.get("value") for v in api.json("html5Api/values.json?id=Reg")["values"]["variable"]}
    untrue = []
    compared = 0
    # The unit a view document shows a value in: its factor, a power of ten
    # against the variable's own units (a power kept in W shown in kW).
    shown_in = {}
    for kind in ("TEXT", "ANALOG"):
        document = api.get("devices/varsViewer.xml?id=Reg&type=%s&cxDpi=96&cyDpi=96&fontHeight=13" % kind)
        for variable, factor in re.findall(r"<id>([^<]+)</id>\s*<isSelectionable>[TF]</isSelectionable>\s*<factor>(-?\d+)</factor>",
                                           document):
            shown_in.setdefault(variable, set()).add(int(factor))
    other_unit = []
    with_factor = 0
    for page in ("#/device/Reg?view=TEXT", "#/device/Reg?view=ANALOG"):
        go_to(browser, page)
        wait_for(lambda: browser.execute_script(
            "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
            60, "the values of %s" % page)
        for variable, text in browser.execute_script(
                "return [...document.querySelectorAll('main .w-value[data-variable]')].map(e => [e.dataset.variable, e.textContent])"):
            m = re.match(r"^(-?[\d,]+(?:\.(\d+))?)\u00a0(\S+)$", text)
            server = answered.get(variable)
            if not m or server in (None, "-") or variable not in factors:
                continue
            unit = m.group(3)
            prefix = scale.get(unit[0], 1.0) if len(unit) > 1 and unit[1:] in ("A", "V", "W", "VA", "varC", "varL", "Wh",
                                                                                 "varCh", "varLh", "VAh", "Hz") else 1.0
            shown_base = float(m.group(1).replace(",", "")) * prefix
            server_base = float(server) * 10 ** factors[variable]
            compared += 1
            # In the document's unit, or (power and energy) a larger prefix.
            factor = next(iter(shown_in.get(variable, {0}))) if len(shown_in.get(variable, {0})) == 1 else None
            if factor:
                with_factor += 1
                wanted = 10.0 ** (factors[variable] - factor)
                grows = unit[1:] not in ("A", "V", "Hz")
                if not (prefix == wanted or (grows and prefix > wanted)):
                    other_unit.append((variable, text, "10^%d" % (factors[variable] - factor)))
            if abs(shown_base - server_base) > 0.5 * 10 ** -len(m.group(2) or "") * prefix + 1e-9:
                untrue.append((variable, text, server, factors[variable]))
    check(compared > 0 and not untrue, "the regulator's %d values are the server's in the unit they name (%s)" % (
        compared, untrue[:4]))
    check(with_factor > 0 and not other_unit,
          "the regulator's %d values its views show in other units are drawn in those units (%d apart: %s)" % (
              with_factor, len(other_unit), other_unit[:4]))
    # The meter's float power: its view, its table and its tooltip.
    def digits(text):
        m = re.search(r"-?[\d,]+(?:\.\d+)?", text.replace("\u00a0", " "))
        return len(m.group(0).replace(",", "").replace("-", "").replace(".", "").lstrip("0")) if m else 0
    go_to(browser, "#/device/DemoMeter?view=TEXT")
    power = wait_for(lambda: (lambda t: t if t and t != "-" else None)(browser.find_element(
        By.CSS_SELECTOR, '.w-value[data-variable="Meter.PT"]').text), 60, "the meter's power")
    answered = [v.get("value") for v in api.json("html5Api/values.json?id=DemoMeter")["values"]["variable"] if v["id"] == "Meter.PT"]
    big = answered and answered[0] not in (None, "-") and abs(float(answered[0])) >= 1000
    check(digits(power) <= 7 and (not big or power.endswith("kW")),
          "the meter's power %r has at most 7 significant digits, in kW from 1,000 W (the server's %r)" % (power, answered))
    go_to(browser, "#/table?var=Meter.PT&var=Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % (
        stamp_of(site_midnight(-2)), stamp_of(site_midnight(-1))))
    cells = browser.execute_script("return [...document.querySelectorAll('table.data td[data-column]')].map(c => c.textContent)")
    heads = browser.execute_script("return [...document.querySelectorAll('table.data th')].map(c => c.textContent)")
    long = [c for c in cells if digits(c) > 7]
    check(cells and not long and any("kW" in h for h in heads),
          "the table's power and energy have at most 7 significant digits, power in kW (%s; %s)" % (heads, long[:3]))
    go_to(browser, "#/graph?var=Meter.PT&groupBy=DAY&begin=%s&end=%s" % (stamp_of(site_midnight(-2)), stamp_of(site_midnight(-1))))
    from selenium.webdriver.common.action_chains import ActionChains
    picture = browser.find_element(By.CSS_SELECTOR, 'svg.graph[data-zone="0"]')
    ActionChains(browser).move_to_element_with_offset(picture, 0, 0).perform()
    tip = browser.execute_script("const t = document.querySelector('.graphtip'); return t && !t.hidden ? t.textContent : ''")
    value = tip.split("\n")[1].rsplit(": ", 1)[-1] if "\n" in tip else ""
    check(value.endswith("kW") and digits(value) <= 7 and not re.search(r"\(\s*k?W\s*\)", value),
          "the power's tooltip says %r: at most 7 significant digits, in kW, one unit" % value)


def kept_pages(browser, By):
    """The tab's title names the page and the device; the variables chosen
    survive Back; a long table's header stays on top of its scrolled box;
    the meter's analog bars are drawn against its variables' range; the
    wheel zooms a graph whose document allows it."""
    go_to(browser, "#/device/DemoMeter?view=ANALOG")
    wait_for(lambda: browser.execute_script(
        "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60, "meter values")
    title = browser.execute_script("return document.title")
    check("Meter" in title and "Analog" in title, "the tab's title names the view and the device: %r" % title)
    bars = browser.execute_script("""return [...document.querySelectorAll('.w-bar')].map(b => [b.dataset.variable,
        !b.querySelector('.track').hidden, parseFloat(b.querySelector('.fill').style.width) || 0])""")
    check(bars and all(shown for _, shown, _ in bars) and any(width > 0 for _, _, width in bars),
          "the meter's analog bars are drawn against a scale: %s" % bars[:3])
    go_to(browser, "#/select/DemoMeter")
    for box in browser.find_elements(By.CSS_SELECTOR, 'input[name=var]')[:2]:
        box.click()
    chosen = browser.execute_script("return [...document.querySelectorAll('input[name=var]:checked')].map(i => i.value)")
    go_to(browser, "#/")
    browser.back()
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T" and
             browser.execute_script("return location.hash").startswith("#/select/"), 60, "the selection again")
    again = browser.execute_script("return [...document.querySelectorAll('input[name=var]:checked')].map(i => i.value)")
    check(len(chosen) == 2 and again == chosen, "the variables chosen survive Back: %s, then %s" % (chosen, again))
    # Last month's hourly records, seeded whole: this month's are few in its
    # first hours.
    now = time.localtime()
    month = (stamp_of(time.mktime((now.tm_year, now.tm_mon - 1, 1, 0, 0, 0, 0, 0, -1))),
             stamp_of(time.mktime((now.tm_year, now.tm_mon, 1, 0, 0, 0, 0, 0, -1))))
    go_to(browser, "#/table?var=Meter.VL1&groupBy=MONTH&period=3600&begin=%s&end=%s" % month)
    offset = browser.execute_script("""const s = document.querySelector('.scroll');
        s.scrollTop = s.scrollHeight;
        return [s.scrollTop, document.querySelector('table.data thead th').getBoundingClientRect().top - s.getBoundingClientRect().top]""")
    check(offset[0] > 0 and abs(offset[1]) <= 1, "a long table's header stays on top of its scrolled box (%d px scrolled, "
          "header at %d px)" % tuple(offset))
    go_to(browser, "#/graph?var=Meter.VL1&groupBy=MONTH")
    labels = "return [...document.querySelectorAll('svg.graph text.xlabel')].map(t => t.textContent).join('|')"
    before = browser.execute_script(labels)
    browser.execute_script("""const g = document.querySelector('svg.graph'), r = g.getBoundingClientRect();
        for (let i = 0; i < 6; i++) g.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: r.left + r.width * .7,
            clientY: r.top + r.height / 2, bubbles: true, cancelable: true }));""")
    after = browser.execute_script(labels)
    check(after != before and browser.execute_script(
        "return [...document.querySelectorAll('.zonebox button.tool')].some(b => !b.hidden)"),
        "the wheel zooms the month's graph (%s, then %s)" % (before[:40], after[:40]))


def truthful_edges(browser, site, api, By):
    """The pages at their edges: a month table's hourly energy in the prefix
    of its own magnitude, its total in its own; "Go to" leads to a chosen
    day; a calculated group's page shows its values; a period without
    records says so on its table and graph; the repeated hour of the day
    summer time ends is told apart; a device page whose server stops says
    so within seconds, with its commands held, and comes back by itself
    once the server answers again. Last, as it stops the daemon."""
    strings = api.get("system/languageStrings.xml?lng=en&id=IDS_64501&id=IDS_64008")
    words = dict(re.findall(r"<id>IDS_(\d+)</id><text>([^<]*)</text>", strings))
    rows_of = """return [...document.querySelectorAll('table.data tbody tr[data-row]')].map(r => [r.dataset.row,
        [...r.querySelectorAll('td')].map(c => c.textContent)])"""
    # Last month's table of hourly rows: each hour's 4.4 kWh in kWh and as
    # records.json answers it, the month's total in MWh.
    today = time.localtime()
    first = time.mktime((today.tm_year, today.tm_mon - 1, 1, 0, 0, 0, 0, 0, -1))
    last = time.mktime((today.tm_year, today.tm_mon, 1, 0, 0, 0, 0, 0, -1))
    go_to(browser, "#/table?var=Meter.EA&groupBy=MONTH&period=3600&begin=%s&end=%s" % (stamp_of(first), stamp_of(last)))
    rows = browser.execute_script(rows_of)
    header = browser.execute_script("return document.querySelector('table.data th[data-column=\"Meter.EA\"]').textContent")
    total = browser.execute_script("return (document.querySelector('table.data tfoot td[data-column=\"Meter.EA\"]') || {}).textContent")
    middle = rows[len(rows) // 2] if rows else ("", ["", ""])
    records = api.json("html5Api/records.json?var=Meter.EA&begin=%s&end=%s&period=3600" % (
        middle[0][:14], stamp_of(instant_of(middle[0][:14]) + 3600))) if rows else {"records": []}
    answered = [f["value"] for r in records["records"] for f in r["field"]]
    shown, step = energy_wh(middle[1][1], header)
    check(answered and shown is not None and abs(shown - answered[0]) <= step and
          re.search(r"\bkWh\)?$", middle[1][1].strip() + " " + header.strip()) is not None and
          (total or "").endswith("\u00a0MWh"),
          "a month table's hourly energy is in kWh, as records.json answers it (%r under %r; %s Wh), its total in MWh (%r)" % (
              middle[1][1], header, answered[:1], total))
    # "Go to": the first and the last day chosen, here one day five days
    # back; the page asks that day and is titled once with it.
    go_to(browser, "#/table?var=Meter.VL1&groupBy=DAY&period=3600")
    chosen = time.localtime(site_midnight(-5))
    browser.find_element(By.CSS_SELECTOR, 'button[data-kind="BGOTO"]').click()
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "the go-to choice")
    browser.execute_script("""document.body.dataset.ready = 'F';
        const [a, b, show] = ['goto-from', 'goto-to', 'goto-show'].map((id) => document.getElementById(id));
        if (a && b && show) { a.value = b.value = arguments[0]; show.click(); } else document.body.dataset.ready = 'T';""",
        time.strftime("%Y-%m-%d", chosen))
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "the chosen day's table")
    asked = browser.execute_script("return location.hash")
    titles = browser.execute_script("return [...document.querySelectorAll('.tablebox h3')].map(h => h.textContent)")
    day_title = time.strftime("%A, %B ", chosen) + str(chosen.tm_mday) + time.strftime(", %Y", chosen)
    hours = browser.execute_script(rows_of)
    check("begin=%s" % stamp_of(site_midnight(-5)) in asked and "end=%s" % stamp_of(site_midnight(-4)) in asked and
          titles == [day_title] and hours and hours[0][0][:14] == stamp_of(site_midnight(-5)) and
          browser.find_element(By.ID, "period-day").get_attribute("value") == time.strftime("%Y-%m-%d", chosen),
          "Go to leads to the day chosen, titled once: %s, %s, %d rows" % (asked, titles, len(hours)))
    # The calculated group: in the tree, and its page with its values.
    go_to(browser, "#/")
    entry = browser.find_elements(By.CSS_SELECTOR, 'li[data-device="R$CAL_Site"] a.devname')
    check(entry and entry[0].get_attribute("href").endswith("#/device/R%24CAL_Site") and entry[0].text == "Site",
          "the device tree holds the calculated group Site (%s)" % [e.text for e in entry])
    go_to(browser, "#/device/R$CAL_Site")
    try:
        power = wait_for(lambda: (lambda t: t if number_of(t or "-") is not None else None)(browser.execute_script(
            "const v = document.querySelector('.w-value[data-variable=\"R$CAL_Site.P\"]'); return v && v.textContent")),
            60, "the group's power")
        badge = browser.execute_script("return document.querySelector('#device-status .badge').dataset.status")
        check(badge == "1", "the calculated group's page shows its values: power %r, status %s" % (power, badge))
    except AssertionError as e:
        fail("the calculated group's page shows no values: %s" % e)
    # Its records are stored once a minute: the period lists say "1
    # minute", as a person says it.
    for kind in ("graph", "table"):
        go_to(browser, "#/%s?var=R$CAL_Site.P&groupBy=DAY" % kind)
        periods = browser.execute_script("return [...document.querySelectorAll('.toolbar select option')].map(o => o.textContent)")
        check("1 minute" in periods and "1 minutes" not in periods,
              "the group's %s offers its store period as '1 minute': %s" % (kind, periods))
        # Its title and trail name it as the tree does, not by the name its
        # values carry.
        named = browser.execute_script(
            "return [document.title, document.getElementById('crumbs') ? document.getElementById('crumbs').textContent : '']")
        check(all("Site" in n and "R$CAL" not in n for n in named),
              "the group's %s is titled by its name: %s" % (kind, named))
    # A day without records, in words, on its table and its graph.
    empty = (stamp_of(site_midnight(-120)), stamp_of(site_midnight(-119)))
    go_to(browser, "#/table?var=Meter.EA&groupBy=DAY&period=3600&begin=%s&end=%s" % empty)
    said = browser.execute_script("return (document.getElementById('no-records') || {}).textContent || ''")
    check(said == words["64501"], "a day's table without records says so: %r" % said)
    go_to(browser, "#/graph?var=Meter.VL1&var=Meter.EA&groupBy=DAY&begin=%s&end=%s" % empty)
    graph = browser.execute_script("""return [[...document.querySelectorAll('.zonebox .no-records')].map(p => p.textContent),
        document.querySelectorAll('svg.graph').length]""")
    check(graph[0] and all(w == words["64501"] for w in graph[0]) and graph[1] == 0,
          "a day's graph without records says so in words, with no empty frame: %s" % graph)
    # The day summer time ends: its repeated hour told apart by its offset.
    longer = [k for k in range(2, 89) if site_midnight(-k + 1) - site_midnight(-k) > 86400]
    if longer:
        b, e = site_midnight(-longer[0]), site_midnight(-longer[0] + 1)
        go_to(browser, "#/table?var=Meter.VL1&groupBy=DAY&period=3600&begin=%s&end=%s" % (stamp_of(b), stamp_of(e)))
        dates = [r[1][0] for r in browser.execute_script(rows_of)]
        check(len(dates) == 25 and len(set(dates)) == 25 and sum("UTC+" in d for d in dates) == 2,
              "the day of 25 hours tells its repeated hour apart: %s" % [d for d in dates if "UTC" in d])
    else:
        print("no day of 25 hours among the seeded days", flush=True)
    # The home page's notified events say which still wait for an
    # acknowledgement, as the server answers them; an events address whose
    # first day follows its last says so.
    # One of them acknowledged, should the checks before have left none so
    # (a reload of the site raises its events anew).
    items = event_items(api, "eventsNotified.json", "notifiedEvents")
    if items and not any(e.get("ackDateTime") for e in items):
        waiting = [e["id"] for e in items if e.get("canAcknowledge") == "T" and e.get("id")][:1]
        if waiting:
            body = json.dumps({"eventsAck": {"ids": waiting}}).encode()
            api.opener.open(urllib.request.Request(api.base + "/services/html5Api/eventsAcknowledge.json", data=body,
                                                   method="PUT", headers={"Content-Type": "application/json"}),
                            timeout=30).close()
            wait_for(lambda: any(e.get("ackDateTime") for e in event_items(api, "eventsNotified.json", "notifiedEvents")),
                     30, "the acknowledged event among the notified ones")
    notified = {e["name"]: bool(e.get("ackDateTime")) for e in event_items(api, "eventsNotified.json", "notifiedEvents")}
    go_to(browser, "#/")
    home = browser.execute_script("""return [...document.querySelectorAll('#notifiedEvents li.event')].map(li =>
        [li.querySelector('strong').textContent, li.dataset.acknowledged, (li.querySelector('.ackstate') || {}).textContent])""")
    check(home and any(a == "T" for _, a, _ in home) and all((a == "T") == notified.get(n) and w for n, a, w in home),
          "the home page's notified events say which wait for an acknowledgement: %s (the server's %s)" % (home, notified))
    go_to(browser, "#/events?from=%s&to=%s" % (time.strftime("%Y-%m-%d"), time.strftime("%Y-%m-%d", time.localtime(site_midnight(-1)))))
    said = browser.execute_script("return (document.getElementById('events-bad-period') || {}).textContent || ''")
    period = browser.execute_script("return document.getElementById('events-period').textContent")
    check(said and not period and not browser.find_elements(By.CSS_SELECTOR, "#events-history"),
          "an events address whose first day follows its last says so (%r) and shows no period (%r)" % (said, period))
    # The relay's set-up page: its lists' captions name their units (the
    # thresholds in A, the delays in s), and nothing is said to be written
    # before a write.
    strings = api.get("system/languageStrings.xml?lng=en&id=IDS_32141&id=IDS_32139&id=IDS_00326")
    captions = dict(re.findall(r"<id>IDS_(\d+)</id><text>([^<]*)</text>", strings))
    go_to(browser, "#/setup/Relay?ch=1")
    text = screen_text(browser)
    check(captions["32141"] + " (A)" in text and captions["32139"] + " (s)" in text and captions["00326"] not in text,
          "the relay's set-up names its lists' units and says nothing written before a write: %r" % text[:300])
    # The server stops while a device page is open: said within seconds,
    # with the time of its last answer, its commands held and the header's
    # counts gone; once it answers again the page comes back by itself.
    go_to(browser, "#/device/DemoMeter?view=TEXT")
    wait_for(lambda: browser.execute_script(
        "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60, "meter values")
    browser.execute_script("window.notReloaded = true;")
    site.stop_daemon()
    try:
        said = wait_for(lambda: browser.execute_script(
            "const s = document.getElementById('server-silent'); return s && !s.hidden ? s.textContent : null"), 30,
            "the page's word for a silent server")
        held = browser.execute_script("""return [[...document.querySelectorAll('main button:not(.tab), main input, main select')]
            .filter(c => !c.disabled).length, [...document.querySelectorAll('nav.viewtabs a')].every(a => a.getAttribute('aria-disabled') === 'true'),
            [...document.querySelectorAll('#event-count a')].map(a => a.id)]""")
        check(said.startswith(words["64008"]) and re.search(r"\d{1,2}:\d{2}:\d{2}", said) and held[0] == 0 and held[1] and
              held[2] == ["events-link"], "with the server stopped the device page says %r, holds its commands (%d enabled, "
              "links held %s) and keeps no counts, only its link to the events page (%r)" % (said, held[0], held[1], held[2]))
    except AssertionError as e:
        fail(str(e))
    finally:
        site.start_daemon_again()
    try:
        wait_for(lambda: browser.execute_script("""const s = document.getElementById('server-silent'),
            b = document.querySelector('#device-status .badge');
            return s && s.hidden && b && b.dataset.status === '1'"""), CHAIN_CEILING, "the page back")
        check(browser.execute_script("return window.notReloaded === true"),
              "the device page comes back by itself once the server answers again")
    except AssertionError as e:
        fail(str(e))


def command_message(browser):
    return wait_for(lambda: browser.execute_script(
        "const m = document.getElementById('command-message') || document.querySelector('main .message.ok, main .message.error');"
        "return m && !m.hidden && m.textContent ? [m.className, m.textContent] : null"), 60, "the command's answer")


def view_commands(browser, site, base, By):
    """The demo user runs the commands the views offer: the meter's forcing
    button (after asking for the rights), the regulator's reset of its
    maxima and minima (which needs the right to force it, as the demo user
    does) and its set-up page, whose write reaches the regulator's
    registers."""
    from selenium.webdriver.support.ui import Select
    # A new load: the device information says the user may force the meter.
    show(browser, base + "/html5/index.html#/device/DemoMeter?view=TEXT")
    force = 'main button.cmd[data-right="force"]'
    buttons = browser.find_elements(By.CSS_SELECTOR, force)
    if not check(len(buttons) == 1 and buttons[0].is_displayed() and buttons[0].is_enabled(),
                 "the meter's view offers the demo user its forcing button at once (%d)" % len(buttons)):
        return
    check(browser.find_elements(By.CSS_SELECTOR, 'nav.viewtabs a[href="#/force/DemoMeter"]') != [],
          "the demo user, who may force the meter, is offered its forcing page")
    browser.find_element(By.CSS_SELECTOR, force).click()
    field = wait_for(lambda: browser.find_element(By.CSS_SELECTOR, '#command-dialog input[data-variable="Meter.SETP"]'),
                     30, "forcing dialog")
    field.clear()
    field.send_keys("66")
    browser.find_element(By.ID, "dialog-ok").click()
    answer = command_message(browser)
    check("ok" in answer[0], "the view's forcing is answered: %r" % answer[1])
    try:
        wait_for(lambda: read_register(site.meter_port, 12) == 66, 60, "register forced from the view")
        check(True, "the value the operator gave in the view's forcing dialog reached the meter's register")
    except AssertionError as e:
        fail(str(e))

    # The regulator: the reset needs the right to force it.
    go_to(browser, "#/device/Reg?view=ANALOG")
    browser.execute_script(RECORD_PUTS)
    enabled = browser.execute_script(ENABLED_COMMANDS)
    check(sorted(enabled) == ["setup", "system"], "the regulator's reset and set-up are enabled at once: %s" % enabled)
    browser.find_element(By.CSS_SELECTOR, 'main button.cmd[data-right="system"]').click()
    boxes = wait_for(lambda: browser.find_elements(By.CSS_SELECTOR, '#command-dialog input[type="checkbox"]'), 30,
                     "reset dialog")
    offered = set(" ".join(b.get_attribute("value") for b in boxes).split())
    check("Regulator.VMX1" in offered and all(b.is_selected() for b in boxes),
          "the reset offers the regulator's own maxima and minima, all chosen (%d boxes, %d variables)" % (
              len(boxes), len(offered)))
    # A row's box leaves out the row: the boxes of its variables follow it.
    row = [b for b in boxes if len(b.get_attribute("value").split()) > 1][0]
    left_out = set(row.get_attribute("value").split())
    row.click()
    browser.find_element(By.ID, "dialog-ok").click()
    answer = command_message(browser)
    sent = browser.execute_script("return window.sentBodies")
    reset = [b for u, b in sent if u.endswith("/services/values/resetValues.xml")]
    ids = set(re.findall(r"<id>([^<]*)</id>", reset[0])) if reset else set()
    check("ok" in answer[0] and ids == offered - left_out and left_out,
          "the reset of the chosen maxima and minima, %d of %d with a row left out, is accepted by the server: %r" % (
              len(ids), len(offered), answer[1]))

    # Its set-up: the page, then the write.
    setup = 'main button.cmd[data-right="setup"]'
    wait_for(lambda: browser.find_element(By.CSS_SELECTOR, setup).is_enabled(), 60, "set-up button enabled")
    browser.find_element(By.CSS_SELECTOR, setup).click()
    step = '#main select[data-variable="capacitor3:Regulator.status"]'
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T" and
             browser.find_element(By.CSS_SELECTOR, step), 60, "set-up page")
    lists = browser.find_elements(By.CSS_SELECTOR, "#main select[data-variable]")
    check(len(lists) == 14 and Select(browser.find_element(By.CSS_SELECTOR, step)).first_selected_option.text == "AUTO",
          "the set-up page shows the regulator's 14 steps as it holds them (%d lists)" % len(lists))
    check_clean(browser, "set-up page")
    Select(browser.find_element(By.CSS_SELECTOR, step)).select_by_visible_text("ON")
    browser.find_element(By.ID, "setup-write").click()
    answer = command_message(browser)
    with open(site.regulator_log) as f:
        log = f.read()
    # Step 0 was on and step 4 off; step 3 is now on too.
    check("ok" in answer[0] and "set 16 addr 12720 values 9,65519" in log,
          "the set-up write reached the regulator's step registers: %r" % answer[1])


def viewer_commands(browser, port, By):
    """A user without the forcing and set-up rights: no forcing, reset (which
    changes what the device holds, as a forcing does) or set-up control is
    drawn, and nothing offers to ask for those rights."""
    viewer = "http://viewer.test:%d/html5/index.html" % port
    sign_in(browser, "viewer.test", port, "viewer", "viewer")
    for page in ("#/device/Reg?view=ANALOG", "#/device/Reg?view=TEXT", "#/device/DemoMeter?view=TEXT"):
        show(browser, viewer + page)
        offered = browser.execute_script("""return [...document.querySelectorAll('main button.cmd')]
            .filter(b => !b.hidden).map(b => b.dataset.right)""")
        tabs = browser.find_elements(By.CSS_SELECTOR, 'a[href^="#/force/"], a[href^="#/setup/"]')
        check(not offered and not tabs and not browser.find_elements(By.ID, "enable-commands"),
              "the viewer is offered no forcing, reset or set-up control on %s (offered: %s, %d links)" % (
                  page, offered, len(tabs)))
    if SHOTS:
        browser.save_screenshot(os.path.join(SHOTS, "meter-viewer-1280x800.png"))
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        show(browser, viewer + "#/device/DemoMeter?view=TEXT")
        browser.save_screenshot(os.path.join(SHOTS, "meter-viewer-390x844.png"))
        browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def refused_forcing(browser, port, By):
    """A refused forcing leaves the session whole. The viewer who opens the
    forcing page by its address is told the refusal on that page, and the
    start page and a device page read as before, with no login asked. A
    forcing the server refuses all the same (sent as the page would send
    it; the client itself sends none) is said in words, and the login
    holds: no login asked, no sign-in notice, the pages read as before."""
    viewer = "http://viewer.test:%d/html5/index.html" % port
    sign_in(browser, "viewer.test", port, "viewer", "viewer")
    show(browser, viewer + "#/device/DemoMeter?view=TEXT")
    canceller = LoginCanceller(browser)
    try:
        go_to(browser, "#/force/DemoMeter")
        refusal = [e.text for e in browser.find_elements(By.CSS_SELECTOR, "main .message.error")]
        check(refusal and not TEXT_ID.search(refusal[0]), "the forcing page says the viewer's refusal: %r" % refusal)
        for page, what, probe in (("#/", "start page", "#device-tree li"),
                                  ("#/device/Reg?view=TEXT", "regulator's page", ".w-value")):
            go_to(browser, page)
            readable = browser.find_elements(By.CSS_SELECTOR, probe)
            errors = [e.text for e in browser.find_elements(By.CSS_SELECTOR, "main .message.error") if e.is_displayed()]
            check(readable and not errors and not browser.find_element(By.ID, "signin").is_displayed(),
                  "after a refused forcing the %s reads as before (%d items, errors %s)" % (what, len(readable), errors))
        check(canceller.cancelled == 0, "the refused forcing and the pages after it ask for no login (%d)" % canceller.cancelled)
        said = browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([import('/html5/js/api.js'), import('/html5/js/kit.js')]).then(async ([api, kit]) => {
                try {
                    await api.putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE',
                        resource: 'DemoMeter', variables: [{ name: 'Meter.SETP', value: 5 }] } });
                    done('sent');
                } catch (e) { done(kit.wordsOf(e)); }
            });""")
        prompts = canceller.cancelled
        check(said not in ("", "sent") and not TEXT_ID.search(said),
              "a forcing the server refuses is said in words: %r" % said)
        go_to(browser, "#/")
        go_to(browser, "#/device/Reg?view=TEXT")
        signin = browser.find_element(By.ID, "signin")
        readable = browser.find_elements(By.CSS_SELECTOR, "main .w-value")
        check(canceller.cancelled == prompts == 0 and readable and not signin.is_displayed(),
              "after the refused forcing the login holds: %d login prompts, the page reads as before (%d values), "
              "no sign-in notice" % (canceller.cancelled, len(readable)))
    finally:
        canceller.close()


def sign_in_notice(browser, port, By):
    """A page without a login says in words that a sign-in is needed and
    asks for the login once; its button asks again, and a login given then
    opens the site."""
    page = "http://localhost:%d/html5/index.html#/" % port
    canceller = LoginCanceller(browser)
    try:
        browser.get(page)
        notice = wait_for(lambda: (lambda e: e if e.is_displayed() else None)(browser.find_element(By.ID, "signin")), 60,
                          "the sign-in notice")
        words = notice.text
        check("Sign in" in words and not TEXT_ID.search(words) and not browser.find_element(By.ID, "main").is_displayed(),
              "a page without a login says in words how to sign in: %r" % words)
        asked = canceller.cancelled
        check(1 <= asked <= 2, "the page without a login asked for it once (%d)" % asked)
        if SHOTS:
            browser.save_screenshot(os.path.join(SHOTS, "sign-in-1280x800.png"))
        browser.find_element(By.ID, "signin-again").click()
        wait_for(lambda: canceller.cancelled > asked and browser.find_element(By.ID, "signin").is_displayed(), 60,
                 "the login asked again")
        check(True, "the sign-in button asks for the login again (%d)" % (canceller.cancelled - asked))
    finally:
        canceller.close()
    giver = LoginCanceller(browser, ("demo", "demo"))
    try:
        browser.find_element(By.ID, "signin-again").click()
        tree = wait_for(lambda: browser.find_elements(By.CSS_SELECTOR, "#device-tree li"), 60, "the site after signing in")
        check(tree and not browser.find_element(By.ID, "signin").is_displayed(),
              "a login given after the sign-in button opens the site")
    finally:
        giver.close()


def events_history(browser, By):
    """The events history serves a shift: newest first, each occurrence with
    its event's group, and an occurrence that ended shows when."""
    def ended():
        go_to(browser, "#/events")
        rows = browser.execute_script("""return [...document.querySelectorAll('#events-history tbody tr')].map(r =>
            [r.dataset.event, +r.dataset.began || 0, r.dataset.ended ? +r.dataset.ended : null,
             [...r.cells].map(c => c.textContent)])""")
        return rows if any(r[0] == "Voltage swing" and r[2] for r in rows) else None
    try:
        rows = wait_for(ended, 180, "an ended occurrence in the history")
    except AssertionError as e:
        fail(str(e))
        return
    heads = browser.execute_script(
        "return [...document.querySelectorAll('#events-history thead th')].map(h => h.dataset.column)")
    began = [r[1] for r in rows]
    check(len(rows) >= 2 and began == sorted(began, reverse=True), "the history runs newest first (%d rows)" % len(rows))
    done = [r for r in rows if r[0] == "Voltage swing" and r[2]][0]
    cells = dict(zip(heads, done[3]))
    check(done[2] >= done[1] and cells.get("ended") not in (None, "", "-") and cells.get("began") not in (None, "", "-"),
          "an ended occurrence shows when it began and when it ended: %s" % cells)
    check(cells.get("group") == "Plant", "each occurrence names its event's group: %r" % cells.get("group"))
    if SHOTS:
        browser.save_screenshot(os.path.join(SHOTS, "events-%s.png" % (
            "390x844" if browser.execute_script("return window.innerWidth") < 700 else "1280x800")))


# The values and units of the page whose text runs over more than one line
# (a unit broken from its number), the table cells whose text is cut by
# their cell, and the values whose text runs into another value's.
BROKEN_VALUES = """const out = [];
    const texts = [];
    for (const e of document.querySelectorAll('main .value, main .bartext, main table.data td')) {
        if (!e.offsetParent || !e.textContent.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(e);
        const rects = [...range.getClientRects()].filter(r => r.width > 0);
        // Boxes on one line overlap in height (a chip's border beside its
        // text, a lamp beside its words); a text run onto another line
        // starts below the bottom of the line before it.
        rects.sort((a, b) => a.top - b.top);
        let lines = rects.length ? 1 : 0;
        let bottom = rects.length ? rects[0].bottom : 0;
        for (const r of rects) {
            if (r.top >= bottom - 1) { lines++; bottom = r.bottom; } else bottom = Math.max(bottom, r.bottom);
        }
        const text = range.getBoundingClientRect();
        const box = e.getBoundingClientRect();
        if (lines > 1) out.push('wraps: ' + e.textContent);
        else if (e.tagName === 'TD' && (text.left < box.left - 1 || text.right > box.right + 1)) out.push('cut: ' + e.textContent);
        else if (e.tagName !== 'TD') {
            // A view clips what stands out of it.
            const view = e.closest('.view');
            const clip = view ? view.getBoundingClientRect() : null;
            if (clip && (text.left < clip.left - 1 || text.right > clip.right + 1)) out.push('cut: ' + e.textContent);
            texts.push([e.textContent, text]);
        }
    }
    for (let i = 0; i < texts.length; i++)
        for (let j = i + 1; j < texts.length; j++) {
            const [a, r] = texts[i], [b, q] = texts[j];
            if (r.left < q.right - 1 && q.left < r.right - 1 && r.top < q.bottom - 1 && q.top < r.bottom - 1)
                out.push('overlap: ' + a + ' / ' + b);
        }
    return out;"""


# What a view draws outside its place: a value whose text leaves its
# column (the header above it in a row of the same columns: "L1", "III"),
# a word or value at the frame of its box, a word broken over two lines.
OUT_OF_PLACE = r"""const out = [];
const pct = (e) => /%$/.test(e.dataset.size || '');
const textRect = (e) => { const r = document.createRange(); r.selectNodeContents(e); return r.getBoundingClientRect(); };
const rows = [...document.querySelectorAll('main .view .layout.row')];
const sig = (r) => [...r.children].filter(pct).map((c) => c.dataset.size).join(',');
for (const v of document.querySelectorAll('main .view .w-value')) {
    if (!v.offsetParent || !v.textContent.trim()) continue;
    const row = v.parentElement;
    if (!row.matches('.layout.row')) continue;
    const k = [...row.children].filter(pct).indexOf(v);
    if (k < 0) continue;
    const s = sig(row);
    const at = rows.indexOf(row);
    let head = null;
    for (let i = at - 1; i >= 0 && !head; i--) {
        const h = rows[i];
        if (h.closest('.view') !== row.closest('.view') || sig(h) !== s) continue;
        const cell = [...h.children].filter(pct)[k];
        if (cell && cell.matches('.w-label') && cell.textContent.trim()) head = cell;
    }
    const t = textRect(v);
    if (head) {
        const c = textRect(head).width ? head.getBoundingClientRect() : null;
        if (c && (t.left < c.left - 1 || t.right > c.right + 1))
            out.push('outside its column: ' + v.textContent + ' under ' + head.textContent.trim() + ' (' + Math.round(t.left) + '-' + Math.round(t.right) + ' of ' + Math.round(c.left) + '-' + Math.round(c.right) + ')');
    }
}
// Words and values that touch or cross the frame of their box.
for (const e of document.querySelectorAll('main .view :is(.w-label, .w-value)')) {
    if (!e.offsetParent || !e.textContent.trim()) continue;
    const box = e.closest('.box');
    if (!box) continue;
    const b = box.getBoundingClientRect();
    const st = getComputedStyle(box);
    const inner = { left: b.left + parseFloat(st.borderLeftWidth), right: b.right - parseFloat(st.borderRightWidth) };
    const t = textRect(e);
    if (t.left < inner.left + 2 || t.right > inner.right - 2)
        out.push('at its frame: ' + e.textContent.trim() + ' (' + Math.round(t.left) + '-' + Math.round(t.right) + ' in ' + Math.round(inner.left) + '-' + Math.round(inner.right) + ')');
}
// A word broken over two lines.
for (const e of document.querySelectorAll('main :is(.label, .value, legend, th, td, button, .condtext, .barcaption, .bartext)')) {
    if (!e.offsetParent) continue;
    const walker = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
        for (const m of n.textContent.matchAll(/\S+/g)) {
            const r = document.createRange();
            r.setStart(n, m.index);
            r.setEnd(n, m.index + m[0].length);
            const tops = new Set([...r.getClientRects()].filter((x) => x.width > 0).map((x) => Math.round(x.top)));
            if (tops.size > 1) out.push('broken word: ' + m[0]);
        }
    }
}
return out;"""


def phone_columns(browser):
    """At 390 x 844 every value of the analyser's and the regulator's views,
    on each of their sheets, stands under its column's header, none at the
    frame of its box, no word broken."""
    pages = ["#/device/Pan?view=TEXT", "#/device/Pan?view=ANALOG", "#/device/Reg?view=ANALOG"] + [
        "#/device/Reg?view=TEXT&sheet=%d" % s for s in range(8)] + ["#/device/Reg?view=TEXT&sheet=6%2C1"]
    for page in pages:
        go_to(browser, page)
        try:
            wait_for(lambda: browser.execute_script(
                "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
                60, "values of " + page)
        except AssertionError as e:
            fail(str(e))
            continue
        found = browser.execute_script(OUT_OF_PLACE)
        check(not found, "at 390 x 844 every value of %s stands in its place: %d out (%s)" % (page, len(found), found[:4]))


def phone_fit(browser, By):
    """At 390 x 844: no value or unit wraps away from its number on the
    meter's views and the month's table; the month's table scrolls within
    its box with its first column kept in view; a graph's tooltip stays
    inside the screen; a sub-tab chosen in a view stays in the address."""
    for page in ("#/device/DemoMeter?view=TEXT", "#/device/DemoMeter?view=ANALOG", "#/device/Reg?view=TEXT",
                 "#/table?var=Meter.VL1&var=Meter.EA&var=Meter.PT&groupBy=MONTH&period=3600"):
        go_to(browser, page)
        if "device" in page:
            wait_for(lambda: browser.execute_script(
                "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
                60, "values of " + page)
        broken = browser.execute_script(BROKEN_VALUES)
        check(not broken, "at 390 x 844 no value or unit of %s wraps or is cut: %s" % (page, broken[:4]))
        if SHOTS and page.startswith("#/table"):
            browser.save_screenshot(os.path.join(SHOTS, "month-table-390x844.png"))
        if SHOTS and page.endswith("TEXT") and "DemoMeter" in page:
            browser.save_screenshot(os.path.join(SHOTS, "meter-text-390x844.png"))
    kept = browser.execute_script("""const s = document.querySelector('.scroll');
        const first = () => s.querySelector('tbody td').getBoundingClientRect().left - s.getBoundingClientRect().left;
        const before = first();
        s.scrollLeft = s.scrollWidth;
        return [s.scrollWidth > s.clientWidth, s.scrollLeft, before, first(),
                document.documentElement.scrollWidth <= window.innerWidth + 1]""")
    check(kept[0] and kept[1] > 0 and abs(kept[3] - kept[2]) <= 1 and kept[4],
          "the month's table scrolls within its box (%d px) with its first column kept in view (%d, then %d px)" % (
              kept[1], kept[2], kept[3]))
    go_to(browser, "#/graph?var=Meter.VL1&var=Meter.PT&groupBy=MONTH")
    # The pointer across the whole graph, as a finger or a mouse moves.
    shown, outside = browser.execute_script("""let shown = 0;
        const outside = [];
        for (const g of document.querySelectorAll('svg.graph')) {
        const r = g.getBoundingClientRect();
        for (let i = 0; i <= 40; i++) {
            const x = r.left + 2 + (r.width - 4) * i / 40;
            g.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: r.top + r.height / 2, pointerId: 1,
                pointerType: 'mouse', bubbles: true }));
            const t = g.parentElement.querySelector('.graphtip');
            if (!t || t.hidden) continue;
            shown++;
            // Inside the graph's box, which the page keeps on the screen.
            const b = t.getBoundingClientRect();
            const box = g.parentElement.getBoundingClientRect();
            if (b.left < box.left - 1 || b.right > box.right + 1 || b.right > window.innerWidth + 1)
                outside.push([Math.round(x), Math.round(b.left), Math.round(b.right)]);
        }
        }
        return [shown, outside];""")
    check(shown > 10 and not outside, "a graph's tooltip stays inside its box and the screen wherever the pointer is (%d shown): %s" % (
        shown, outside[:3]))
    # "Go to" opens its choice of days: its fields and its button within
    # the screen, none pushed past its right edge.
    browser.find_element(By.CSS_SELECTOR, 'button[data-kind="BGOTO"]').click()
    beyond = browser.execute_script("""return [...document.querySelectorAll('#goto-choice label, #goto-choice button')]
        .filter(e => e.offsetParent && e.getBoundingClientRect().right > document.documentElement.clientWidth + 1)
        .map(e => e.textContent.trim() || e.id)""")
    check(browser.find_elements(By.ID, "goto-show") and not beyond,
          "at 390 x 844 the go-to choice fits the screen%s" % (": %s past its edge" % beyond if beyond else ""))
    # A sub-tab of a view: the regulator's text view has more than one.
    go_to(browser, "#/device/Reg?view=TEXT")
    tabs = browser.find_elements(By.CSS_SELECTOR, "main .tabbar button.tab")
    if not check(len(tabs) >= 2, "the regulator's text view has sub-tabs (%d)" % len(tabs)):
        return
    browser.execute_script("arguments[0].scrollIntoView(); arguments[0].click();", tabs[1])
    address = browser.execute_script("return location.hash")
    browser.execute_script("document.body.dataset.ready = 'F';")
    browser.refresh()
    wait_for(lambda: browser.execute_script("return document.body.dataset.ready") == "T", 60, "page after reload")
    chosen = browser.execute_script("""return [...document.querySelector('main .tabbar').children]
        .findIndex(b => b.getAttribute('aria-selected') === 'true')""")
    check("sheet=1" in address and chosen == 1, "a sub-tab chosen is kept in the address (%s) and shown after a reload" % address)


def relay_test_button(browser):
    """The relay's channel button opens the channel's set-up, as its view
    document's command says: its caption says so, and no button that says
    "Test" does anything else than a test (no relay's view names one); the
    button that trips a channel says its command, not the state the channel
    is then in."""
    with open(os.path.join(SOURCE, "tests/views/golden/RelayViewBagik.xml"), encoding="utf-8") as f:
        xml = f.read()
    drawn = browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        Promise.all([import('/html5/js/view.js'), import('/html5/js/lang.js')]).then(async ([{ ViewRenderer }, lang]) => {
            const doc = new DOMParser().parseFromString(arguments[0], 'application/xml');
            await lang.loadTexts([...lang.textIdsOf(doc.documentElement), lang.W.setup, 32179, 32180, 32181]);
            const r = new ViewRenderer({ format: () => '-', statusWords: () => '-', navigate() {}, canAct: false });
            r.render(doc.documentElement);
            done({ setup: lang.t(lang.W.setup), states: [lang.t(32179), lang.t(32180)], trip: lang.t(32181),
                commands: r.commands.map((c) => [c.right, c.control.textContent.trim()]) });
        });""", xml)
    setups = [text for right, text in drawn["commands"] if right == "setup"]
    tests = [right for right, text in drawn["commands"] if text.lower() == "test"]
    check(setups and all(t == drawn["setup"] for t in setups) and not tests,
          "the relay's channel buttons say what they do (%s), none says Test: %s" % (drawn["setup"], drawn["commands"][:4]))
    forcing = [text for right, text in drawn["commands"] if right == "force"]
    check(forcing.count(drawn["trip"]) == 7 and not set(forcing) & set(drawn["states"]),
          "each channel's trip button says its command (%r), no command button a state (%s): %s" % (
              drawn["trip"], drawn["states"], sorted(set(forcing))))


def text_words(api, *ids):
    """The English texts of the text ids, as the server answers them."""
    answer = api.get("system/languageStrings.xml?lng=en&" + "&".join("id=IDS_%05d" % i for i in ids))
    return {int(k): v for k, v in re.findall(r"<id>IDS_(\d+)</id><text>([^<]*)</text>", answer)}


def live_values(api, device):
    """A device's values.json as {variable: number or None}."""
    out = {}
    for v in api.json("html5Api/values.json?id=" + device)["values"]["variable"]:
        try:
            out[v["id"]] = float(v["value"]) if "value" in v else None
        except ValueError:
            out[v["id"]] = None
    return out


# A typed text and how the page (in English, which writes "65,535.5")
# reads it: its number, or why it cannot send it.
TYPED = [("1,200", 1200), ("1200", 1200), ("1,234,567.25", 1234567.25), (" -3 ", -3), ("1.5", 1.5), (".5", 0.5),
         ("1e3", 1000), ("1,2", "ambiguous"), ("12,34", "ambiguous"), ("1.200,5", "ambiguous"), ("1,2,3", "ambiguous"),
         ("abc", "notANumber"), ("1 200", "notANumber"), ("", "empty")]
# The parts of a selection box's words (row caption, own text, column
# caption) and the words drawn.
CAPTIONS = [(["Active energy", "Active energy"], "Active energy"),
            (["Phase voltage", "Voltage L1", "L1"], "Phase voltage L1"),
            (["Channel 1", "Leakage currents Channel 1"], "Leakage currents Channel 1"),
            (["Step 1", "Harmonic 1"], "Step 1 Harmonic 1"),
            (["", "Frequency", ""], "Frequency"), (["", "", ""], "HZI")]


def client_readings(browser):
    """The client's reading of a typed number and its joining of a box's
    words, over tables of cases, as the page's modules do them."""
    got = browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        Promise.all([import('/html5/js/kit.js'), import('/html5/js/pages/select.js')]).then(([kit, select]) => done({
            typed: arguments[0].map(([text]) => { const r = kit.readTyped(text); return r.problem || r.value; }),
            captions: arguments[1].map(([parts]) => select.captionOf(parts, 'HZI')),
        }), (e) => done({ error: String(e) }));
    """, TYPED, CAPTIONS)
    wrong = [(t, want, was) for (t, want), was in zip(TYPED, got.get("typed", [])) if want != was]
    check(not got.get("error") and not wrong, "typed numbers are read as the page writes them: %s" % (
        wrong or got.get("error") or "all %d cases" % len(TYPED)))
    wrong = [(p, want, was) for (p, want), was in zip(CAPTIONS, got.get("captions", [])) if want != was]
    check(not got.get("error") and not wrong, "a box's words are joined without saying a word twice: %s" % (
        wrong or "all %d cases" % len(CAPTIONS)))


def typed_forcing(browser, site, api, By):
    """A number typed in the forcing page is read as the page writes numbers:
    "1,200" (the form of its "65,535") writes 1200, never 1; a text that could
    mean two numbers is refused in the page with its reason, nothing sent."""
    go_to(browser, "#/force/DemoMeter")
    field = browser.find_element(By.CSS_SELECTOR, 'main input[data-variable$="SETP"]')
    field.clear()
    field.send_keys("1,200")
    browser.find_element(By.ID, "force-send").click()
    answer = command_message(browser)
    try:
        wait_for(lambda: read_register(site.meter_port, 12) in (1200, 1), 60, "the forced set point")
        # A wrong reading would write at once; the register is asked once
        # more after the page's answer.
        register = read_register(site.meter_port, 12)
        check(register == 1200 and "ok" in answer[0],
              "a forcing of '1,200' writes 1200 into the meter's register: %d (%r)" % (register, answer[1]))
    except AssertionError as e:
        fail(str(e))
    go_to(browser, "#/force/DemoMeter")
    browser.execute_script(RECORD_PUTS)
    field = browser.find_element(By.CSS_SELECTOR, 'main input[data-variable$="SETP"]')
    field.clear()
    field.send_keys("1,2")
    browser.find_element(By.ID, "force-send").click()
    message = browser.find_element(By.CSS_SELECTOR, "main .message").text
    sent = browser.execute_script("return window.sentBodies.length")
    check("error" in browser.find_element(By.CSS_SELECTOR, "main .message").get_attribute("class") and
          "1,2" in message and "1,234.5" in message and sent == 0 and field.get_attribute("aria-invalid") == "true",
          "'1,2' could mean two numbers: refused in the page with its reason, nothing sent: %r (%d sent)" % (message, sent))


def io_module_forcing(browser, site, api, By):
    """Changing one digital output on the I/O module's forcing page writes
    that one register at its Modbus slave (its request log) and leaves the
    pulse counters, which count on meanwhile, as they count; a page with
    nothing changed sends nothing; each field's name stands once."""
    from selenium.webdriver.support.ui import Select
    wait_for(lambda: live_values(api, "Io").get("IOModule.C1") is not None, 60, "the I/O module's counters")
    go_to(browser, "#/force/Io")
    drawn = browser.execute_script("""return [...document.querySelectorAll('main .label, main label.input > span')]
        .map(e => e.textContent.trim()).filter(Boolean)""")
    twice = [a for a, b in zip(drawn, drawn[1:]) if a == b]
    check(drawn and not twice, "each field of the I/O module's forcing page is named once: %s" % (twice[:3] or drawn[:4]))
    # Pulses counted since the page was drawn.
    counts = [int(live_values(api, "Io")["IOModule.C%d" % n]) for n in range(1, 5)]
    moved = [c + 37 for c in counts]
    site.steer("Io", "set 1 %d=%s" % (IO_COUNTERS, ",".join("%d,%d" % (c >> 16, c & 0xFFFF) for c in moved)))
    wait_for(lambda: live_values(api, "Io").get("IOModule.C1") == moved[0], 60, "the counters counted")
    outputs = live_values(api, "Io")
    off = [n for n in range(1, 5) if outputs.get("IOModule.DO%d" % n) == 0][0]
    before = len(site.writes("Io"))
    Select(browser.find_element(By.CSS_SELECTOR, 'main select[data-variable="IOModule.DO%d"]' % off)).select_by_value("1.000")
    browser.find_element(By.ID, "force-send").click()
    answer = command_message(browser)
    try:
        wait_for(lambda: live_values(api, "Io").get("IOModule.DO%d" % off) == 1, 60, "the output forced on")
        written = site.writes("Io")[before:]
        counters = [int(live_values(api, "Io")["IOModule.C%d" % n]) for n in range(1, 5)]
        check("ok" in answer[0] and len(written) == 1 and " addr %d " % IO_OUTPUTS in written[0] and counters == moved,
              "one output changed writes one register at the slave (%s) and the counters keep their count (%s, "
              "they counted to %s): %r" % (written, counters, moved, answer[1]))
    except AssertionError as e:
        fail(str(e))
    # They count on: the forcing left them to the device.
    site.steer("Io", "set 1 %d=0,%d" % (IO_COUNTERS, moved[0] + 5))
    try:
        wait_for(lambda: live_values(api, "Io").get("IOModule.C1") == moved[0] + 5, 60, "the counter counting on")
        check(True, "after the forcing the I/O module's counter counts on: %d" % (moved[0] + 5))
    except AssertionError as e:
        fail(str(e))
    # Nothing changed since: nothing sent.
    browser.execute_script(RECORD_PUTS)
    before = len(site.writes("Io"))
    browser.find_element(By.ID, "force-send").click()
    message = browser.find_element(By.CSS_SELECTOR, "main .message").text
    check(browser.execute_script("return window.sentBodies.length") == 0 and len(site.writes("Io")) == before,
          "the forcing page with nothing changed sends nothing: %r" % message)
    # A pulse is a command given once: sent, its list goes back to "No
    # change", and it can be given again.
    pulse = 'main select[data-variable="IOModule.DOP1"]'
    for attempt in (1, 2):
        before = len(site.writes("Io"))
        Select(browser.find_element(By.CSS_SELECTOR, pulse)).select_by_value("1.000")
        browser.find_element(By.ID, "force-send").click()
        try:
            wait_for(lambda: len(site.writes("Io")) > before, 60, "the pulse written")
            written = site.writes("Io")[before:]
            check(len(written) == 1 and " addr %d " % IO_PULSES in written[0] and
                  browser.find_element(By.CSS_SELECTOR, pulse).get_attribute("value") == "",
                  "pulse %d of output 1 is one write of the pulse command (%s), its list back to 'No change'" % (
                      attempt, written))
        except AssertionError as e:
            fail(str(e))


def server_refused_forcing(browser, site, By):
    """A value the meter's register cannot hold, typed into the view's
    forcing dialog, is refused in the dialog with the register's range,
    nothing sent; one sent all the same is refused by the server, told as
    refused, never as sent, and the register keeps its value."""
    show(browser, site.base + "/html5/index.html#/device/DemoMeter?view=TEXT")
    force = 'main button.cmd[data-right="force"]'
    for unlock in browser.find_elements(By.ID, "enable-commands"):
        unlock.click()
    wait_for(lambda: browser.find_element(By.CSS_SELECTOR, force).is_enabled(), 60, "forcing button enabled")
    register = read_register(site.meter_port, 12)
    browser.find_element(By.CSS_SELECTOR, force).click()
    field = wait_for(lambda: browser.find_element(By.CSS_SELECTOR, '#command-dialog input[data-variable="Meter.SETP"]'),
                     30, "forcing dialog")
    field.clear()
    field.send_keys("99999999")
    browser.execute_script(RECORD_PUTS)
    browser.find_element(By.ID, "dialog-ok").click()
    reason = [r.text for r in browser.find_elements(By.ID, "dialog-reason") if r.is_displayed()]
    check(reason and "65,535" in reason[0] and browser.execute_script("return window.sentBodies.length") == 0,
          "the view's forcing dialog refuses a value past the register's range, nothing sent: %r" % reason)
    for cancel in browser.find_elements(By.ID, "dialog-cancel"):
        cancel.click()
    said = force_as_page(browser, "DemoMeter", "Meter.SETP", 99999999)
    words = text_words(Api(site.base, "demo", "demo"), 64044)
    check(said[0] == 400 and said[1] == words[64044] and read_register(site.meter_port, 12) == register,
          "a forcing the server refuses is told as refused: %r (register %d)" % (said, read_register(site.meter_port, 12)))


def force_as_page(browser, device, variable, value):
    """A forcing sent as the client's pages send it: its refusal's status
    and words, or (204, "sent")."""
    return browser.execute_async_script("""
        const done = arguments[arguments.length - 1];
        Promise.all([import('/html5/js/api.js'), import('/html5/js/kit.js')]).then(async ([api, kit]) => {
            try {
                await api.putJson('html5Api/forceVariables.json', { forceVariables: { type: 'DEVICE',
                    resource: arguments[0], variables: [{ name: arguments[1], value: arguments[2] }] } });
                done([204, 'sent']);
            } catch (e) { done([e.status, kit.wordsOf(e)]); }
        });""", device, variable, value)


def whole_number_forcing(browser, site, api, By):
    """A fraction for a register that holds whole numbers (the meter's set
    point, the I/O module's pulse counter) is never written cut: the forcing
    pages and the view's forcing dialog refuse it with the reason, nothing
    sent; sent all the same, the server refuses it (400) and both registers
    keep their values at their slaves."""
    whole = text_words(api, 64271)[64271].replace("%s", "").strip(" :.")
    for device, field_id in (("DemoMeter", "Meter.SETP"), ("Io", "IOModule.C1")):
        go_to(browser, "#/force/" + device)
        browser.execute_script(RECORD_PUTS)
        field = browser.find_element(By.CSS_SELECTOR, 'main input[data-variable="%s"]' % field_id)
        field.clear()
        field.send_keys("1.5")
        browser.find_element(By.ID, "force-send").click()
        message = browser.find_element(By.CSS_SELECTOR, "main .message")
        sent = browser.execute_script("return window.sentBodies.length")
        check("error" in message.get_attribute("class") and whole in message.text and sent == 0 and
              field.get_attribute("aria-invalid") == "true",
              "'1.5' for %s is refused in its forcing page: %r (%d sent)" % (field_id, message.text, sent))
    # A value past the counter's range: its limits are said as the user
    # would type them, every digit written ("4,294,967,295", never
    # "4.294967E9"), and they are the variable's own.
    limits = [v.get("valueInfo", {}) for v in api.json("html5Api/varInfo.json?id=Io")["varInfo"]
              if isinstance(v, dict) and v.get("idEx") == "IOModule.C1"]
    field = browser.find_element(By.CSS_SELECTOR, 'main input[data-variable="IOModule.C1"]')
    field.clear()
    field.send_keys("99999999999")
    browser.find_element(By.ID, "force-send").click()
    said = browser.find_element(By.CSS_SELECTOR, "main .message").text
    high = float(limits[0].get("max", "nan")) if limits else float("nan")
    check(high == 4294967295 and "4,294,967,295" in said and not re.search(r"\dE\d", said),
          "the counter's range is said with its limits written whole: %r (its maximum %s)" % (said, limits[:1]))
    show(browser, site.base + "/html5/index.html#/device/DemoMeter?view=TEXT")
    browser.find_element(By.CSS_SELECTOR, 'main button.cmd[data-right="force"]').click()
    field = wait_for(lambda: browser.find_element(By.CSS_SELECTOR, '#command-dialog input[data-variable="Meter.SETP"]'),
                     30, "forcing dialog")
    field.clear()
    field.send_keys("1.5")
    browser.execute_script(RECORD_PUTS)
    browser.find_element(By.ID, "dialog-ok").click()
    reason = [r.text for r in browser.find_elements(By.ID, "dialog-reason") if r.is_displayed()]
    check(reason and whole in reason[0] and browser.execute_script("return window.sentBodies.length") == 0,
          "'1.5' in the view's forcing dialog is refused there: %r" % reason)
    for cancel in browser.find_elements(By.ID, "dialog-cancel"):
        cancel.click()
    # Sent all the same: refused by the server, nothing written. The meter
    # is read twice more before its register is asked; the I/O module's
    # slave logs every write, and a forcing of an output written after the
    # refusals shows that none of them reached it.
    words = text_words(api, 64044)[64044]
    register = read_register(site.meter_port, 12)
    writes = len(site.writes("Io"))
    said = [force_as_page(browser, device, variable, 1.5) for device, variable in
            (("DemoMeter", "Meter.SETP"), ("Io", "IOModule.C1"))]
    check(all(s == [400, words] for s in said), "'1.5' sent all the same is refused by the server: %s" % said)
    stamps = []
    wait_for(lambda: stamps.append(live_values(api, "DemoMeter").get("Meter.VDTTM")) or len(set(stamps)) >= 3, 60,
             "two more readings of the meter")
    output = live_values(api, "Io").get("IOModule.DO1")
    check(force_as_page(browser, "Io", "IOModule.DO1", output)[0] == 204, "the output forced as it stands")
    try:
        wait_for(lambda: len(site.writes("Io")) > writes, 60, "the output written")
        written = site.writes("Io")[writes:]
        check(read_register(site.meter_port, 12) == register and all(" addr %d " % IO_OUTPUTS in w for w in written),
              "the refused fractions wrote nothing: the set point holds %d (was %d), the I/O module wrote %s" % (
                  read_register(site.meter_port, 12), register, written))
    except AssertionError as e:
        fail(str(e))


def offered_controls(browser, base, By):
    """A control is offered only where its page would hold something: no
    Forcing tab for the regulator, which has no variable to force (the meter
    keeps its own), no table button of the relay whose variables keep no
    records; the relay's trip dialog names its command in words, never a
    raw variable id."""
    show(browser, base + "/html5/index.html#/device/Reg?view=ANALOG")
    check(not browser.find_elements(By.CSS_SELECTOR, 'a[href="#/force/Reg"]'),
          "the regulator, with nothing to force, is offered no Forcing tab")
    go_to(browser, "#/device/DemoMeter?view=TEXT")
    check(browser.find_elements(By.CSS_SELECTOR, 'a[href="#/force/DemoMeter"]') != [],
          "the meter keeps its Forcing tab")
    go_to(browser, "#/device/Rel")
    buttons = browser.execute_script("""return [...document.querySelectorAll('main button.link')]
        .filter(b => !b.hidden).map(b => b.textContent.trim())""")
    check("Status" not in buttons, "the relay offers no table of its channels' status, which keeps no records: %s" % buttons)
    forcing = wait_for(lambda: [b for b in browser.find_elements(By.CSS_SELECTOR, 'main button.cmd[data-right="force"]')
                                if b.is_displayed() and b.is_enabled()], 60, "the relay's commands enabled")
    trip = [b for b in forcing if b.text == "Disconnect"]
    if not check(trip, "the relay's channels offer their trip button as a command: %s" % sorted({b.text for b in forcing})):
        return
    trip[0].click()
    dialog = wait_for(lambda: browser.find_element(By.ID, "command-dialog"), 30, "the trip dialog")
    words = dialog.text
    for cancel in browser.find_elements(By.ID, "dialog-cancel"):
        cancel.click()
    check("Disconnect" in words and not re.search(r"\bRFC\d|Relay\.", words) and not TEXT_ID.search(words),
          "the relay's trip dialog says its command in words: %r" % words)


def silent_server(browser, site, api, By):
    """A command without an answer ends with words within the client's
    patience, not at the browser's own time-out: with the daemon stopped
    (SIGSTOP) a forcing sent from the forcing page says that the server did
    not answer; the daemon then goes on."""
    words = text_words(api, 64008)[64008]
    go_to(browser, "#/force/DemoMeter")
    field = browser.find_element(By.CSS_SELECTOR, 'main input[data-variable="Meter.SETP"]')
    field.clear()
    field.send_keys("5")
    said = None
    os.kill(site.daemon.pid, signal.SIGSTOP)
    try:
        browser.find_element(By.ID, "force-send").click()
        said = wait_for(lambda: (lambda m: m.text if m.text and "error" in m.get_attribute("class") else None)(
            browser.find_element(By.CSS_SELECTOR, "main .message")), 60, "the forcing's answer")
    except AssertionError as e:
        fail(str(e))
    finally:
        os.kill(site.daemon.pid, signal.SIGCONT)
    if said is not None:
        check(words in said, "a forcing without an answer says so: %r" % said)


def viewer_reset(browser, port, By):
    """A reset changes what the device holds, as a forcing does: the viewer,
    who may not force the regulator, is offered none, and one sent all the
    same is refused (403: the login holds, the right does not) in words:
    no login asked, no sign-in notice, the pages read as before."""
    viewer = "http://viewer.test:%d/html5/index.html" % port
    sign_in(browser, "viewer.test", port, "viewer", "viewer")
    show(browser, viewer + "#/device/Reg?view=ANALOG")
    offered = browser.execute_script("""return [...document.querySelectorAll('main button.cmd')]
        .filter(b => !b.hidden).map(b => b.textContent.trim())""")
    check(not offered, "the viewer is offered no reset of the regulator: %s" % offered)
    canceller = LoginCanceller(browser)
    try:
        said = browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([import('/html5/js/api.js'), import('/html5/js/kit.js')]).then(async ([api, kit]) => {
                try {
                    await api.putXml('values/resetValues.xml', '<resetValues><id>Regulator.VMX1</id></resetValues>');
                    done([204, 'sent']);
                } catch (e) { done([e.status, kit.wordsOf(e)]); }
            });""")
        go_to(browser, "#/")
        go_to(browser, "#/device/Reg?view=TEXT")
        readable = browser.find_elements(By.CSS_SELECTOR, "main .w-value")
        signin = browser.find_element(By.ID, "signin")
        check(said[0] == 403 and not TEXT_ID.search(said[1]) and canceller.cancelled == 0 and readable and
              not signin.is_displayed(),
              "the viewer's reset sent all the same is refused (%s) and the login holds (%d prompts, %d values)" % (
                  said, canceller.cancelled, len(readable)))
    finally:
        canceller.close()


# Every indicator drawn (each valueCondition of the view, in the order of
# the document): the state it shows (on, off, none) and its words.
INDICATORS = """return [...document.querySelectorAll('main .w-valueCondition')].map(c =>
    [c.dataset.state || '', c.textContent.replace(/\\s+/g, ' ').trim(),
     [...c.querySelectorAll('img')].some(i => i.complete && i.naturalWidth > 0)])"""


def indicator_states(browser, api, By):
    """Every indicator of the I/O module and the regulator shows its state
    in words and colour where values.json has a value ('-' only where it has
    none); no alarm is said while its value is 0. The indicators are those
    of the server's view document, each with the variables its conditions
    name."""
    import xml.etree.ElementTree as ET
    alarm = text_words(api, 32264)[32264]
    for device, view in (("Io", "TEXT"), ("Io", "ANALOG"), ("Reg", "TEXT"), ("Reg", "ANALOG")):
        go_to(browser, "#/device/%s?view=%s" % (device, view))
        wait_for(lambda: browser.execute_script(
            "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60,
            "%s values" % device)
        doc = ET.fromstring(api.get("devices/varsViewer.xml?id=%s&type=%s&cxDpi=96&cyDpi=96&fontHeight=13" % (device, view)))
        watched = [[v.text for v in c.findall("condition/variable/id")] for c in doc.iter("valueCondition")]
        def disagreements():
            values = live_values(api, device)
            shown = browser.execute_script(INDICATORS)
            wrong = [] if len(shown) == len(watched) else ["%d drawn of %d" % (len(shown), len(watched))]
            for ids, (state, words, pictured) in zip(watched, shown):
                if not ids:
                    continue
                x = values.get(ids[0])
                want = "none" if x is None else "on" if x != 0 else "off"
                # A state is told in words, or by its picture where the
                # document gives one without words (a lamp beside a text
                # of its own).
                told = words not in ("", "-") or pictured
                if state != want or (x is not None and not told) or (x is None and words != "-"):
                    wrong.append("%s=%s shows %s %r" % (ids[0], x, state or "no colour", words))
                if x == 0 and "ALARM" in ids[0] and words == alarm:
                    wrong.append("%s=0 says %r" % (ids[0], words))
            last[:] = wrong
            return not wrong
        # The page shows a refresh of the values at most a poll old: the
        # two are compared until they agree (the ceiling only a fault
        # reaches).
        last = []
        try:
            wait_for(disagreements, 30, "the %s's indicators as values.json gives them" % device)
        except AssertionError:
            pass
        wrong = last
        bound = sum(1 for ids in watched if ids)
        check(bound and not wrong, "the %s's %d indicators of its %s view show the states values.json gives%s" % (
            device, bound, view, (": %d, " % len(wrong) + "; ".join(wrong[:4])) if wrong else ""))


def selection_captions(browser, By):
    """Each box of a selection is captioned once, in words that name its
    variable (a channel's box its channel); "Select all" only on the control
    that selects all of its group, and it does."""
    for device in ("DemoMeter", "Reg", "Rel"):
        go_to(browser, "#/select/" + device)
        captions = browser.execute_script(
            "return [...document.querySelectorAll('form.selection label.check:not(.all) > span')].map(s => s.textContent)")
        alls = browser.execute_script("return document.querySelectorAll('form.selection input.select-all').length")
        # A word of letters said twice (a figure such as a phase's 1 may be).
        twice = [c for c in captions if any(n > 1 for w, n in collections.Counter(
            w.lower() for w in c.split() if re.fullmatch(r"[^\W\d_]{3,}", w)).items())]
        select_all = [c for c in captions if "Select all" in c]
        check(captions and not twice and not select_all,
              "the %s's %d boxes name their variables once, none 'Select all'%s" % (
                  device, len(captions), (": " + "; ".join((twice + select_all)[:4])) if twice or select_all else ""))
        if device == "Rel":
            check(len(set(captions)) == len(captions) and all(re.search(r"\d", c) for c in captions),
                  "each of the relay's channel boxes names its channel: %s" % captions[:3])
        if device in ("Reg", "Rel"):
            chosen = browser.execute_script("""const all = document.querySelector('form.selection input.select-all');
                if (!all) return [0, 0];
                all.click();
                const group = all.closest('fieldset');
                return [group.querySelectorAll('input[name=var]').length,
                        group.querySelectorAll('input[name=var]:checked').length]""")
            check(alls > 0 and chosen[0] > 1 and chosen[0] == chosen[1],
                  "the %s's 'Select all' chooses all of its group (%d of %d)" % (device, chosen[1], chosen[0]))


def command_shots(browser, By, shots, size):
    """Screenshots of the forcing page, the I/O module's and the regulator's
    states, a selection and the relay's channels as read."""
    for name, page, tab in (("force-io", "#/force/Io", None), ("io-states", "#/device/Io?view=TEXT", None),
                            ("regulator-states", "#/device/Reg?view=TEXT", "States"),
                            ("regulator-alarms", "#/device/Reg?view=TEXT", "Capacitor steps"),
                            ("selection-relay", "#/select/Rel", None),
                            ("relay-leakage-bars", "#/device/Rel?view=ANALOG", None)):
        go_to(browser, page)
        if page.startswith("#/device/"):
            wait_for(lambda: browser.execute_script(
                "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"),
                60, "the values of " + page)
        if tab:
            browser.execute_script("""for (const label of ['States', arguments[0]])
                [...document.querySelectorAll('button.tab')].filter(b => b.textContent === label).forEach(b => b.click());""",
                                   tab)
        browser.save_screenshot(os.path.join(shots, "%s-%s.png" % (name, size)))
    # The regulator's 14 capacitor steps, on its first sheet.
    go_to(browser, "#/device/Reg?view=TEXT")
    browser.execute_script("""const steps = [...document.querySelectorAll('main legend')].filter(l => l.textContent === arguments[0]);
        if (steps.length) steps[0].scrollIntoView();""", "Capacitor steps")
    browser.save_screenshot(os.path.join(shots, "regulator-steps-%s.png" % size))


# Small view documents of each widget kind with the fields that decide its
# drawing, the values fed to it and what the drawing must then show. Each
# check is a JavaScript expression over the drawn node `n` (and `q(sel)`, its
# first element matching sel) that is true when the drawing is right. The
# context gives the variable information: `shift` the power of ten a value is
# shown in, `limits` a variable's range, `states` its option words.
def _doc(body):
    return "<varsViewer><type>TEXT</type><vertical>%s</vertical></varsViewer>" % body


_ZONES_MA = ("<zone><begin>45.000</begin><end>60.000</end><barColor>58F167</barColor><textColor>000000</textColor></zone>"
             "<zone><begin>60.000</begin><end>100.000</end><barColor>36DDFF</barColor><textColor>000000</textColor>"
             "<backColor>36DDFF</backColor></zone>"
             "<zone><begin>100.000</begin><end>118.750</end><barColor>0000FF</barColor><textColor>FFFFFF</textColor>"
             "<backColor>0000FF</backColor></zone>")


def _bar(var, text="", orientation="HORIZONTAL", zones="", more=""):
    return ("<bar><text><textStr>%s</textStr></text><orientation>%s</orientation><type>NORMAL</type>"
            "<variable><id>%s</id><factor>%d</factor><decimals>0</decimals><position>TOP</position><align>CENTER</align></variable>"
            "%s%s</bar>") % (text, orientation, var[0], var[1], more, zones)


# A picture of one pixel.
PIXEL = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="

WIDGET_FIELDS = [
    # A value whose document gives the pattern "HH:MM:SS" (an active time in
    # seconds, under a caption naming that form) is written as a time span,
    # its hours running past a day.
    ("value of seconds written in its pattern HH:MM:SS",
     _doc("<value><type>NORMAL</type><pattern>HH:MM:SS</pattern><base>10</base>"
          "<variable><id>D.TACT</id><factor>0</factor><decimals>0</decimals></variable></value>"),
     {}, [({"D.TACT": 110141}, "q('.w-value').textContent === '30:35:41'"),
          ({"D.TACT": 51}, "q('.w-value').textContent === '00:00:51'"),
          ({"D.TACT": 0}, "q('.w-value').textContent === '00:00:00'"),
          ({"D.TACT": None}, "q('.w-value').textContent === '-'")]),
    # A value with a condition: drawn only while its condition holds.
    ("value drawn only while its condition holds",
     _doc("<value><type>NORMAL</type><variable><id>D.I</id><factor>0</factor><decimals>3</decimals></variable>"
          "<condition><variable><id>D.SHOW</id></variable><begin>1.00</begin><end>1.00</end></condition></value>"),
     {}, [({"D.I": 0.25, "D.SHOW": 0}, "n.querySelector('.w-value').textContent === '' && "
                                          "getComputedStyle(n.querySelector('.w-value')).visibility === 'hidden'"),
          ({"D.I": 0.25, "D.SHOW": 1}, "n.querySelector('.w-value').textContent === '0.250' && "
                                          "getComputedStyle(n.querySelector('.w-value')).visibility === 'visible'"),
          ({"D.I": 0.25, "D.SHOW": None}, "n.querySelector('.w-value').textContent === ''")]),
    # A value's zones are in the unit it is shown in (its factor applied).
    ("value coloured by the zone of its shown value",
     _doc("<value><type>NORMAL</type><variable><id>D.I</id><factor>3</factor><decimals>0</decimals></variable>"
          "<zone><end>60.000000000</end><textColor>FFFFFF</textColor><backColor>0000FF</backColor></zone>"
          "<zone><begin>60.000000000</begin><textColor>FFFFFF</textColor><backColor>890089</backColor></zone></value>"),
     {"shift": {"D.I": 3}},
     [({"D.I": 0.05}, "q('.w-value').style.background === 'rgb(255, 0, 0)'"),
      ({"D.I": 0.07}, "q('.w-value').style.background === 'rgb(137, 0, 137)'")]),
    # A bar's zones: compared with the value as shown (mA), banded in their
    # bar colours, the green one too (it gives no back colour); upright
    # where the document says so.
    ("bar filled by its shown value against zones in that unit",
     _doc(_bar(("D.AEL", 3), "mA", "VERTICAL", _ZONES_MA,
               "<annotation><value>60.000</value><text><textStr>Pre-alarm</textStr></text></annotation>")),
     {"shift": {"D.AEL": 3}},
     [({"D.AEL": 0.25}, "q('.w-bar').dataset.share === '1' && q('.fill').style.height === '100%'"),
      ({"D.AEL": 0.08}, "Math.abs(Number(q('.w-bar').dataset.share) - 35 / 73.75) < 1e-9"),
      ({"D.AEL": 0.08}, "[...n.querySelectorAll('.zone')].map(z => z.style.background).join() === "
                        "'rgb(103, 241, 88),rgb(255, 221, 54),rgb(255, 0, 0)'"),
      ({"D.AEL": 0.08}, "q('.w-bar').dataset.orientation === 'vertical' && "
                        "q('.track').getBoundingClientRect().height > 2 * q('.track').getBoundingClientRect().width"),
      ({"D.AEL": 0.08}, "q('.barcaption').textContent === 'mA' && q('.barnote').title === 'Pre-alarm' && "
                        "Math.abs(parseFloat(q('.barnote').style.bottom) - 100 * 15 / 73.75) < 0.01")]),
    # A number of a text with negative decimals has at most that many,
    # without trailing zeros: a channel in A with its pre-alarm at 1.8 A and
    # its trip at 3 A, in its tooltip and on its ticks.
    ("bar's tooltip and ticks with at most the decimals of their numbers",
     _doc(_bar(("D.AEL", 0), "A", "VERTICAL",
               "<zone><begin>1.350</begin><end>3.562</end><barColor>58F167</barColor><textColor>000000</textColor></zone>",
               "<tooltip><text><textStr>&lt;HTML&gt;Trip = </textStr><textValue><value>3.000000</value><decimals>-3</decimals></textValue>"
               "<textStr> A&lt;BR&gt;Pre-alarm = </textStr><textValue><value>1.800000</value><decimals>-3</decimals></textValue>"
               "<textStr> A&lt;/HTML&gt;</textStr></text></tooltip>" + "".join(
                   "<annotation><value>%s</value><text><textValue><value>%s</value><decimals>-3</decimals></textValue></text>"
                   "</annotation>" % (x, x) for x in ("1.800", "3.000", "0.125")))),
     {}, [({"D.AEL": 0.5}, "q('.w-bar').title === 'Trip = 3 A\\nPre-alarm = 1.8 A' && "
                           "[...n.querySelectorAll('.barnote')].map(t => t.title).join() === '1.8,3,0.125'")]),
    # Every variable of a bar: its text, the value, its maximum and minimum
    # as marks and figures; the bars of a box with alike limits on one scale.
    ("bars of a box with their texts, marks and one scale",
     _doc("<box><text><textStr>Active power</textStr></text>" + "".join(
         _bar(("D.P%d" % i, 0), name, more="<variable><id>D.PMX%d</id><factor>0</factor><decimals>0</decimals>"
              "<position>BOTTOM</position><align>RIGHT</align></variable><variable><id>D.PMN%d</id><factor>0</factor>"
              "<decimals>0</decimals><position>BOTTOM</position><align>LEFT</align></variable>" % (i, i))
         for i, name in ((1, "L1"), (2, "L2"))) + "</box>"),
     {"limits": {"D.P1": {"min": -3.4e38, "max": 3.4e38}, "D.P2": {"min": -3.4e38, "max": 3.4e38}}},
     [({"D.P1": 1000, "D.P2": 2000, "D.PMX1": 1500, "D.PMN1": 500, "D.PMX2": 2500, "D.PMN2": 0},
       "[...n.querySelectorAll('.barcaption')].map(c => c.textContent).join() === 'L1,L2' && "
       "Math.abs(Number(n.querySelectorAll('.w-bar')[1].dataset.share) - 2 * Number(n.querySelectorAll('.w-bar')[0].dataset.share)) < 1e-9"
       " && Number(n.querySelectorAll('.w-bar')[0].dataset.share) > 0"),
      ({"D.P1": 1000, "D.P2": 2000, "D.PMX1": 1500, "D.PMN1": 500, "D.PMX2": 2500, "D.PMN2": 0},
       "[...n.querySelectorAll('.barfigure')].map(c => c.textContent).join('|') === '1,500|500|2,500|0' && "
       "n.querySelectorAll('.barmark:not([hidden])').length === 4 && "
       "parseFloat(n.querySelector('.barmark.max').style.left) > parseFloat(n.querySelector('.fill').style.width)")]),
    # An on/off value in its option words, else a lamp.
    ("digital value in its option words",
     _doc("<digitalValue><type>NORMAL</type><variable><id>D.DO1</id></variable></digitalValue>"
          "<digitalValue><type>NORMAL</type><variable><id>D.DO2</id></variable></digitalValue>"),
     {"states": {"D.DO1": {"0": "Off", "1": "On"}}},
     [({"D.DO1": 1, "D.DO2": 0}, "n.querySelectorAll('.w-digitalValue')[0].textContent === 'On' && "
                                  "n.querySelectorAll('.w-digitalValue')[0].dataset.state === 'on'"),
      ({"D.DO1": 0, "D.DO2": 0}, "n.querySelectorAll('.w-digitalValue')[0].textContent === 'Off' && "
                                  "n.querySelectorAll('.w-digitalValue')[1].dataset.lamp === 'true' && "
                                  "n.querySelectorAll('.w-digitalValue')[1].dataset.state === 'off'"),
      ({"D.DO1": None}, "n.querySelectorAll('.w-digitalValue')[0].textContent === '-'")]),
    # A light: its picture where the document holds it (no bare number
    # beside it), else its words.
    ("light as its picture or its words",
     "<varsViewer><type>TEXT</type><image><imageId>LIT</imageId><image64>%s</image64></image><vertical>"
     "<valueCondition><condition><variable><id>D.LED</id></variable><begin>1.00</begin><end>1.00</end>"
     "<image><imageId>LIT</imageId></image></condition>"
     "<condition><variable><id>D.LED</id></variable><begin>3.00</begin><end>3.00</end><image><imageId>GONE</imageId></image>"
     "<tooltip><text><textStr>Open</textStr></text></tooltip></condition><condition /></valueCondition></vertical></varsViewer>" % PIXEL,
     {}, [({"D.LED": 1}, "q('.w-valueCondition img') && q('.w-valueCondition img').src.startsWith('data:image/png') && "
                          "q('.w-valueCondition').textContent.trim() === ''"),
          ({"D.LED": 3}, "!q('.w-valueCondition img') && q('.w-valueCondition').textContent.trim() === 'Open'")]),
    # A note whose ranges do not hold the value and that has no default
    # draws nothing, not the bare number.
    ("note with no range holding its value",
     _doc("<valueCondition><condition><variable><id>D.INFO</id></variable><begin>1.00</begin><end>1.00</end>"
          "<text><textStr>Pre-alarm</textStr></text></condition></valueCondition>"),
     {}, [({"D.INFO": 0}, "q('.w-valueCondition').textContent.trim() === ''"),
          ({"D.INFO": 1}, "q('.w-valueCondition').textContent.trim() === 'Pre-alarm'")]),
    # A caption naming two units keeps both or loses both.
    ("box caption with its units",
     _doc("<box><text><textStr>Steps (mA) / Time (h)</textStr></text></box>"
          "<box><text><textStr>Steps (mA) / Energy (kWh)</textStr></text></box>"
          "<box><text><textStr>Voltage (V)</textStr></text></box><box><text><textStr>Step (1-7)</textStr></text></box>"),
     {"units": ["mA", "h", "V"]},
     [({}, "[...n.querySelectorAll('legend')].map(l => l.textContent).join('|') === "
           "'Steps / Time|Steps (mA) / Energy (kWh)|Voltage|Step (1-7)'")]),
]


# Numbers and how they are written: at most 7 significant digits.
DIGITS = [(27119211.0, 0), (27119211.0, 3), (-12345678.9, 1), (9999999.6, 0), (1234567.891, 3), (230.12345, 2),
          (0.000123456789, 9)]


def widget_fields(browser):
    """Each widget kind drawn from small documents with the fields that
    decide its drawing (conditions, zones, every variable of a bar, marks,
    units, option words), fed values, and checked as drawn."""
    result = browser.execute_async_script("""
        const [cases, digits] = [arguments[0], arguments[1]];
        const done = arguments[arguments.length - 1];
        Promise.all([import('/html5/js/view.js'), import('/html5/js/lang.js')]).then(([{ ViewRenderer, scaleOfRange }, lang]) => {
            const faults = [];
            const main = document.querySelector('main');
            for (const [name, xml, info, steps] of cases) {
                try {
                    const doc = new DOMParser().parseFromString(xml, 'application/xml');
                    const shift = info.shift || {};
                    const r = new ViewRenderer({
                        format: (id, entry, d, factor) => entry && lang.isReading(entry.value)
                            ? lang.formatNumber(entry.value * Math.pow(10, shift[id] || 0), d) : '-',
                        shift: (id) => shift[id] || 0,
                        limits: (id) => scaleOfRange((info.limits || {})[id]),
                        states: (id, x) => ((info.states || {})[id] || {})[String(x)] || '',
                        units: info.units ? new Set(info.units) : undefined,
                        statusWords: () => '-', navigate() {}, canAct: false });
                    const n = r.render(doc.documentElement);
                    main.replaceChildren(n);
                    const q = (sel) => n.querySelector(sel);
                    steps.forEach(([values, test], i) => {
                        r.update(new Map(Object.entries(values).map(([k, v]) => [k, v === null ? {} : { value: v }])));
                        let ok = false;
                        try { ok = !!Function('n', 'q', 'return (' + test + ');')(n, q); } catch (e) { ok = String(e); }
                        if (ok !== true) faults.push(name + ' step ' + (i + 1) + ': ' + test + (ok ? ' (' + ok + ')' : '') +
                                                     ' drew ' + n.innerText.replace(/\\s+/g, ' ').slice(0, 160));
                    });
                } catch (e) { faults.push(name + ': ' + String(e && e.stack || e)); }
            }
            const written = digits.map(([x, d]) => [x, d, lang.formatNumber(x, d)]);
            done({ faults, written });
        }, (e) => done({ faults: [String(e)], written: [] }));
    """, WIDGET_FIELDS, DIGITS)
    check(not result["faults"], "%d widget documents drawn as their fields say%s" % (
        len(WIDGET_FIELDS), (": %d wrong, " % len(result["faults"]) + "; ".join(result["faults"][:4])) if result["faults"] else ""))
    long = []
    for x, d, text in result["written"]:
        m = re.match(r"^(-?[\d,]+)(?:\.(\d+))?(?:E(-?\d+))?$", text)
        shown = float((m.group(1).replace(",", "") + "." + (m.group(2) or "0"))) * 10 ** int(m.group(3) or 0) if m else None
        if not m or significant_digits(text) > 7 or abs(shown - x) > abs(x) * 1e-6 + 10 ** -min(d, 6):
            long.append((x, d, text))
    check(not long, "numbers are written within 7 significant digits and true to them (%s)" % long[:3])


def significant_digits(text):
    """The significant digits of the first number in a text ("27,119,211 V"
    has 8; "2.711921E7 V" 7): its digits without leading zeros."""
    m = re.search(r"-?[\d,]+(?:\.\d+)?", text.replace("\u00a0", " "))
    return len(m.group(0).replace(",", "").replace("-", "").replace(".", "").lstrip("0")) if m else 0


# The drawn values of a page: each value, bar figure and on/off value with
# its variable, its text and whether the text's own extent meets another's.
DRAWN_VALUES = r"""const nodes = [...document.querySelectorAll('main .w-value, main .w-digitalValue, main .bartext, main .barfigure')]
        .filter((e) => e.offsetParent !== null && e.textContent.trim() && getComputedStyle(e).visibility === 'visible');
    const extent = (e) => { const r = document.createRange(); r.selectNodeContents(e); return r.getBoundingClientRect(); };
    const boxes = nodes.map((e) => [e, extent(e)]);
    const overlaps = [];
    for (let i = 0; i < boxes.length; i++)
        for (let j = i + 1; j < boxes.length; j++) {
            const [a, ra] = boxes[i];
            const [b, rb] = boxes[j];
            if (a.contains(b) || b.contains(a)) continue;
            if (ra.left < rb.right - 0.5 && rb.left < ra.right - 0.5 && ra.top < rb.bottom - 0.5 && rb.top < ra.bottom - 0.5)
                overlaps.push(a.textContent + ' / ' + b.textContent);
        }
    return [nodes.map((e) => e.textContent), overlaps];"""


def device_state(api, device):
    """The numbers of a device's whole state (its support variables among
    them) as {variable: number}."""
    import xml.etree.ElementTree as ET
    out = {}
    for v in ET.fromstring(api.get("devices/deviceState.xml?id=%s&type=ALL" % device)).iter("variable"):
        value = v.find("text/textValue/value")
        if value is not None and v.find("id") is not None:
            try:
                out[v.find("id").text] = float(value.text)
            except (TypeError, ValueError):
                pass
    return out


def wait_agreeing(probe, what):
    """Compares a page with the server's answers until they agree (a page
    shows a refresh at most a poll old); answers what still disagrees."""
    last = [["not compared"]]
    def agree():
        last[0] = probe()
        return not last[0]
    try:
        wait_for(agree, 30, what)
    except AssertionError:
        pass
    return last[0]


def drawn_widgets(browser, api, By):
    """The relay's, the analyser's and the regulator's views drawn as their
    documents and values say: a value with a condition only where it holds,
    a bar filled by its value in the unit its zones name, upright where its
    document says so, lights as pictures or words; every bar of a box with
    its text, on one scale; on/off values in their option words; no number
    with more than 7 significant digits and no two values over each other."""
    import xml.etree.ElementTree as ET
    def ready(device):
        wait_for(lambda: browser.execute_script(
            "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60,
            "%s values" % device)
    # The relay: its detected currents shown only while their channel says so.
    go_to(browser, "#/device/Rel")
    ready("relay")
    def conditions_drawn():
        state = device_state(api, "Rel")
        drawn = browser.execute_script("""return [...document.querySelectorAll('main .w-value[data-variable*=".AELD"]')]
            .map((e) => [e.dataset.variable, getComputedStyle(e).visibility === 'visible' && e.textContent.trim() !== ''])""")
        wrong = ["%s %s while ShowDetectedVar%s is %s" % (v, "drawn" if shown else "hidden", v[-1], state.get(
            v.replace("AELD", "ShowDetectedVar"))) for v, shown in drawn
            if shown != (state.get(v.replace("AELD", "ShowDetectedVar")) == 1)]
        return wrong if drawn else ["no detected-current value drawn"]
    wrong = wait_agreeing(conditions_drawn, "the relay's detected currents")
    check(not wrong, "the relay's detected currents are drawn only while their condition holds%s" % (
        (": " + "; ".join(wrong[:4])) if wrong else ""))
    # Its leakage bars: filled by the value in the unit the zones are in.
    doc = ET.fromstring(api.get("devices/varsViewer.xml?id=Rel&type=ANALOG&cxDpi=96&cyDpi=96&fontHeight=13"))
    values = live_values(api, "Rel")
    bars = {}
    for bar in doc.iter("bar"):
        var = bar.find("variable")
        limits = [float(z.findtext(k)) for z in bar.findall("zone") for k in ("begin", "end") if z.findtext(k)]
        if var is not None and limits:
            bars[var.findtext("id")] = (int(var.findtext("factor") or 0), min(limits), max(limits), bar.findtext("orientation"))
    drawn = {v: (share, upright) for v, share, upright in browser.execute_script("""return [...document.querySelectorAll('main .w-bar')]
        .map((b) => { const t = b.querySelector('.track').getBoundingClientRect(); const f = b.querySelector('.fill').getBoundingClientRect();
                      return [b.dataset.variable, t.height > t.width ? f.height / t.height : f.width / t.width, t.height > 2 * t.width]; })""")}
    filled = []
    for v, (factor, low, high, orientation) in bars.items():
        x = values.get(v)
        if x is None or v not in drawn:
            filled.append("%s not drawn (%s)" % (v, x))
            continue
        want = max(0.0, min(1.0, (x * 10 ** factor - low) / (high - low)))
        share, upright = drawn[v]
        if abs(share - want) > 0.03 or upright != (orientation == "VERTICAL"):
            filled.append("%s=%s filled %.2f of %.2f, %s" % (v, x, share, want, "upright" if upright else "lying"))
    big = [v for v, (factor, low, high, _) in bars.items() if (values.get(v) or 0) * 10 ** factor >= high]
    check(bars and big and not filled, "the relay's %d bars are filled by their values in their zones' unit, upright as "
          "their document says, %s full%s" % (len(bars), big, (": " + "; ".join(filled[:4])) if filled else ""))
    # Its lights: a picture or words, never a bare number.
    lights = []
    def unworded():
        lights[:] = browser.execute_script("""return [...document.querySelectorAll('main .w-valueCondition[data-variable*="LedVar"]')]
            .map((c) => [c.dataset.variable, [...c.querySelectorAll('img')].some((i) => i.src && i.naturalWidth > 0),
                         c.textContent.replace(/\\s+/g, ' ').trim()])""")
        bare = [(v, words) for v, picture, words in lights if not picture and (not words or re.fullmatch(r"[-\d.,]+", words))]
        return bare if lights else ["no light drawn"]
    bare = wait_agreeing(unworded, "the relay's lights")
    check(not bare, "the relay's %d lights are drawn as pictures or words%s" % (
        len(lights), (": %d as %s" % (len(bare), bare[:3])) if bare else ""))

    # The analyser: the bars of its active power box with their texts, on one scale.
    go_to(browser, "#/device/Pan?view=ANALOG")
    ready("analyser")
    values = live_values(api, "Pan")
    power = browser.execute_script("""const box = [...document.querySelectorAll('main fieldset.box')].find((b) =>
            b.querySelector('.w-bar[data-variable="Analyser.API1"]'));
        return box ? [...box.querySelectorAll('.w-bar')].map((b) => [b.dataset.variable, b.querySelector('.barcaption') ?
            b.querySelector('.barcaption').textContent : '', b.querySelector('.fill').getBoundingClientRect().width,
            b.querySelector('.track').getBoundingClientRect().width, b.dataset.scale]) : []""")
    names = [name for _, name, _, _, _ in power]
    lengths = {v: fill / track for v, _, fill, track, _ in power if track}
    one_scale = len({scale for *_, scale in power}) == 1
    ratio = lengths.get("Analyser.API2", 0) / lengths["Analyser.API1"] if lengths.get("Analyser.API1") else 0
    want = values.get("Analyser.API2", 0) / values["Analyser.API1"] if values.get("Analyser.API1") else None
    check(names == ["L1", "L2", "L3", "III"] and one_scale and want and abs(ratio - want) < 0.05,
          "the analyser's active power bars carry their texts %s on one scale: L2 %.2f times as long as L1 (%s to %s)" % (
              names, ratio, values.get("Analyser.API2"), values.get("Analyser.API1")))
    # Its digital outputs in their option words.
    go_to(browser, "#/device/Pan?view=TEXT")
    ready("analyser")
    info = {v["idEx"]: v for v in api.json("html5Api/varInfo.json?id=Pan")["varInfo"] if isinstance(v, dict) and "idEx" in v}
    outputs = browser.execute_script("""return [...document.querySelectorAll('main .w-digitalValue')]
        .map((e) => [e.dataset.variable, e.textContent.trim()])""")
    def words_of(variable, x):
        for o in info.get(variable, {}).get("valueInfo", {}).get("options", []):
            if float(o["value"]) == x:
                ids = re.findall(r"IDS_(\d+)", o.get("xmlValue", ""))
                return text_words(api, *[int(i) for i in ids]).get(int(ids[0])) if ids else None
        return None
    unworded = [(v, text, values.get(v)) for v, text in outputs if values.get(v) is None or text != words_of(v, values[v])]
    check(len(outputs) >= 2 and not unworded, "the analyser's %d digital outputs show their option words%s" % (
        len(outputs), (": " + "; ".join("%s %r for %s" % u for u in unworded[:3])) if unworded else ""))
    # The text views: every number within 7 significant digits, no two over each other.
    for page, device in (("#/device/Pan?view=TEXT", "analyser"), ("#/device/Reg?view=TEXT", "regulator"),
                         ("#/device/DemoMeter?view=TEXT", "meter"), ("#/device/Pan?view=ANALOG", "analyser")):
        go_to(browser, page)
        ready(device)
        texts, overlaps = browser.execute_script(DRAWN_VALUES)
        long = [text for text in texts if significant_digits(text) > 7]
        check(texts and not long and not overlaps, "%s: %d values within 7 significant digits%s, none over another%s" % (
            page, len(texts), (" (%d not: %s)" % (len(long), long[:3])) if long else "",
            (" (%d are: %s)" % (len(overlaps), overlaps[:3])) if overlaps else ""))


# The relay's registers of channel n (from 1): its state (ST), detected
# leakage in mA (AELD), output (DO) and command flag (RFC), each at its
# block's first register + n - 1.
RELAY_CHANNEL_REGISTERS = {"ST": 10, "AELD": 19, "DO": 31, "RFC": 544}


def relay_state_words(browser, site, api, By):
    """A relay channel's status words (its chip and the chip's tooltip) are
    true to its state, in every state of its table: the relay's slave is
    set to each state in turn, and the words the page draws for it must
    name no state of the relay's own state table but the channel's, and say
    what the state is: a connected channel whose output is on, its
    pre-alarm; one in alarm on its way to reconnect, the alarm and its
    reconnection; one disconnected by its command, that it is disconnected.
    Channel 1 works without reconnection, channel 3 with it (as the relay
    was identified). Its registers are put back as they were."""
    info = {v["idEx"]: v for v in api.json("html5Api/varInfo.json?id=Rel")["varInfo"] if isinstance(v, dict) and "idEx" in v}
    options = info["Relay.ST1"]["valueInfo"]["options"]
    ids = {int(o["value"]): int(re.search(r"IDS_(\d+)", o["xmlValue"]).group(1)) for o in options}
    words = text_words(api, 32180, 32286, *ids.values())
    states = {value: words[i] for value, i in ids.items()}
    disconnected, reconnection = words[32180], words[32286]
    check(sorted(states) == [0, 1, 2, 3] and all(states.values()),
          "the relay's state table has its four states in words: %s" % states)
    expected = {
        "none": (lambda chip, tip: chip == "", "no status words"),
        "pre-alarm": (lambda chip, tip: chip != "" and tip == states[1], "its pre-alarm"),
        "reconnecting": (lambda chip, tip: chip == reconnection and states[2] in tip, "its alarm and its reconnection"),
        "commanded": (lambda chip, tip: disconnected in chip, "that it is disconnected"),
    }
    # (channel, ST, DO, RFC, detected mA, what the words say)
    cases = [(1, 0, 0, 0, 0, "none"), (1, 1, 1, 0, 40, "pre-alarm"), (1, 2, 0, 0, 300, "none"),
             (1, 2, 0, 1, 300, "commanded"), (1, 3, 0, 1, 0, "commanded"), (1, 3, 0, 0, 300, "none"),
             (3, 2, 0, 0, 300, "reconnecting"), (3, 1, 1, 0, 40, "pre-alarm"), (3, 3, 0, 1, 0, "commanded")]
    kept = {1: (0, 0, 0, 0), 3: (2, 1, 0, 0)}
    drawn = """const q = (id) => document.querySelector('main [data-variable="Relay.' + id + '"]');
        const info = q('InfoVar' + arguments[0]);
        return [info ? info.textContent.trim() : null, info ? info.title : null]"""

    def put(channel, st, do, rfc, milliamperes):
        for name, value in (("ST", st), ("DO", do), ("RFC", rfc), ("AELD", milliamperes)):
            site.steer("Rel", "set 1 %d=%d" % (RELAY_CHANNEL_REGISTERS[name] + channel - 1, value))

    go_to(browser, "#/device/Rel")
    try:
        for channel, st, do, rfc, milliamperes, says in cases:
            put(channel, st, do, rfc, milliamperes)
            # The server's state and then the page's, both of the case.
            wait_for(lambda: (lambda v: v.get("Relay.ST%d" % channel) == st and v.get("Relay.DO%d" % channel) == do and
                              v.get("Relay.RFC%d" % channel) == rfc)(device_state(api, "Rel")), 60, "the relay's channel set")
            wanted = device_state(api, "Rel").get("Relay.InfoVar%d" % channel)
            wait_for(lambda: browser.execute_script(
                "const e = document.querySelector('main [data-variable=\"Relay.InfoVar' + arguments[0] + '\"]');"
                "return !!e && e.dataset.value === arguments[1]", channel, "%g" % wanted if wanted is not None else ""),
                60, "the page's channel %d drawn anew" % channel)
            chip, tip = browser.execute_script(drawn, channel)
            chip, tip = chip or "", tip or ""
            named = [w for value, w in states.items() if value != st and re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(w),
                                                                                  chip + " | " + tip)]
            test, meaning = expected[says]
            check(test(chip, tip) and not named,
                  "relay channel %d in state %d (%s), output %d, command flag %d, %d mA detected: its words %r / %r say %s%s" % (
                      channel, st, states.get(st), do, rfc, milliamperes, chip, tip, meaning,
                      (", not the states %s" % named) if named else ""))
    except AssertionError as e:
        fail("the relay's channel states: %s" % e)
    finally:
        for channel, values in kept.items():
            put(channel, *values)
        try:
            wait_for(lambda: (lambda v: v.get("Relay.ST3") == 2 and v.get("Relay.ST1") == 0)(device_state(api, "Rel")),
                     60, "the relay as it was")
        except AssertionError as e:
            fail(str(e))


def phone_values_and_chips(browser):
    """At a phone's size no two values of the analyser's text view run into
    each other, and every chip of the regulator's and the relay's indicators
    holds its words inside its box ("Disconnected" on the regulator's
    steps)."""
    go_to(browser, "#/device/Pan?view=TEXT")
    wait_for(lambda: browser.execute_script(
        "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60,
        "the analyser's values")
    texts, overlaps = browser.execute_script(DRAWN_VALUES)
    check(texts and not overlaps, "the analyser's text view at 390 px: none of its %d values over another%s" % (
        len(texts), (" (%d are: %s)" % (len(overlaps), overlaps[:3])) if overlaps else ""))
    for page in ("#/device/Reg?view=ANALOG", "#/device/Rel"):
        go_to(browser, page)
        wait_for(lambda: browser.execute_script(
            "const b = document.querySelector('#device-status .badge'); return b && b.dataset.status === '1'"), 60,
            "the values of %s" % page)
        spilled = browser.execute_script("""return [...document.querySelectorAll('main .cond[data-state] .condtext, main .digital .chip')]
            .filter((c) => c.offsetParent !== null && c.textContent.trim()).filter((c) => {
                const r = c.getBoundingClientRect();
                const box = c.closest('fieldset.box, .view').getBoundingClientRect();
                return c.scrollWidth > c.clientWidth + 1 || r.right > box.right + 1 || r.left < box.left - 1;
            }).map((c) => c.textContent.trim())""")
        check(not spilled, "%s at 390 px: every chip holds its words in its box%s" % (
            page, (" (%d do not: %s)" % (len(spilled), spilled[:3])) if spilled else ""))


class ViewsDump:
    """The views test program writing the view documents of the registered
    models into a folder of its own: started with the test, so that it runs
    while the browser waits for the daemon, and awaited where the documents
    are drawn."""

    def __init__(self, views_test):
        self.folder = tempfile.mkdtemp(prefix="telvaro-views.")
        self.process = subprocess.Popen([views_test], env=dict(os.environ, TELVARO_VIEW_DUMP=self.folder,
                                                                GTEST_FILTER="RegisteredModelViews.*"),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def files(self):
        """The documents written, once the program has ended; the status it
        ended with."""
        status = self.process.wait(600)
        return status, sorted(glob.glob(os.path.join(self.folder, "*.xml")))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def render_table(browser, views=None):
    """Draws with the client's renderer each view document of the registered
    models (written by the views test program, when given) and each one the
    view and selection tests keep."""
    files = []
    if views:
        status, written = views.files()
        check(status == 0, "the views test program wrote the registered models' views")
        files += written
        check(files, "%d view documents of registered models to draw" % len(files))
    files += sorted(glob.glob(os.path.join(SOURCE, "tests/views/golden/*.xml")))
    files += sorted(glob.glob(os.path.join(SOURCE, "tests/selections/golden/*.xml")))
    files.append(os.path.join(SOURCE, "tests/views/AllWidgetKinds.golden.xml"))
    kinds = set()
    faults = []
    commands = 0
    texts = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            texts.append(f.read())
    # The documents go to the browser a batch at a time, each drawn by a
    # renderer of its own with its own result: one round trip per batch
    # rather than per document.
    results = []
    for at in range(0, len(texts), 50):
        results += browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            import('/html5/js/view.js').then(({ ViewRenderer }) => done(arguments[0].map((xml) => {
                try {
                    const doc = new DOMParser().parseFromString(xml, 'application/xml');
                    if (doc.getElementsByTagName('parsererror').length) return { error: 'not XML' };
                    const r = new ViewRenderer({ format: () => '-', statusWords: () => '-', navigate() {}, canAct: false });
                    const node = r.render(doc.documentElement);
                    const values = new Map(r.variables().map((id) => [id, { value: 1.5 }]));
                    r.update(values);
                    // No command runs before the page allowed its right.
                    const early = r.commands.filter((c) => !c.control.disabled).length;
                    for (const right of ['system', 'force', 'setup']) r.allow(right);
                    return { unknown: r.unknown, kinds: [...r.kinds], nodes: node.querySelectorAll('*').length,
                             early, commands: r.commands.length };
                } catch (e) { return { error: String(e && e.stack || e) }; }
            })), (e) => done(arguments[0].map(() => ({ error: String(e) }))));
        """, texts[at:at + 50])
    if len(results) != len(files):
        raise AssertionError("%d results for %d view documents" % (len(results), len(files)))
    for path, result in zip(files, results):
        name = os.path.basename(path)
        commands += result.get("commands", 0)
        if result.get("early"):
            result["error"] = "%d commands enabled before their right was allowed" % result["early"]
        if result.get("error") or result.get("unknown"):
            faults.append(name)
            fail("%s: %s" % (name, result.get("error") or "unknown kinds " + " ".join(sorted(set(result["unknown"])))))
        kinds.update(result.get("kinds", []))
    check(not faults and len(files) > 50,
          "%d view documents drawn without an error or an unknown kind, and none of their %d commands enabled before "
          "the page allowed its right; kinds: %s" % (len(files), commands, " ".join(sorted(kinds))))
    # Each widget kind's fields, drawn from small documents.
    widget_fields(browser)


if __name__ == "__main__":
    main()
