#!/usr/bin/python3
"""Measures what polling costs the daemon, beside a bare libmodbus loop, and
what the daemon costs when it only polls the demo's meter.

  bench/polling.py DAEMON SLAVE LOOP DEMO_DIR [--sizes 1,10,100,300]
                   [--seconds N] [--idle-seconds N]

Polling scale: for each size, the daemon runs on a scratch host root whose
application holds that many Modbus/TCP lines ("COM_MBTCP"), each with one
Generic Modbus device of 50 holding registers (one read of registers 0 to
49, function 3) and a cadence of 1000 ms, so every device is read once a
second. Every line connects to the same slave (SLAVE, bench_polling_slave:
the benchmarks' libmodbus slave, one connection per device, counting the
requests it answered). Once every device is polled, the daemon's process
CPU time is taken over a window of N seconds and divided by the requests
the slave answered in that window (the device-polls); its resident memory
is read at the window's end, in all and without the pages of files. Then the anchor does the same against a fresh
slave: LOOP (bench_libmodbus_poll), one libmodbus connection per device,
reading the same 50 registers of every device once a second.

Idle: the demo as scripts/run-demo.sh runs it (a scratch copy of DEMO_DIR,
the simulated meter of tests/peers/demo_meter.py on a free port written
into the copy's line, the login left on); once the devices service shows
the meter's values to the demo's user (curl --digest -u demo:demo, the
login the demo asks for), the daemon's process CPU over the idle window,
as a share of one core.

Process CPU time is the kernel's CPU clock of the process (every thread,
ended ones included: the sum /proc/<pid>/stat gives in clock ticks, here in
nanoseconds). Prints one JSON object.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from servers import free_port, stop

REGISTERS = 50
PERIOD_MS = 1000
HERE = os.path.dirname(os.path.abspath(__file__))
DEMO_METER = os.path.join(HERE, "..", "tests", "peers", "demo_meter.py")


def cpu_seconds(pid):
    """The process's CPU time in seconds (all its threads), or None."""
    try:
        return time.clock_gettime(((~pid) << 3) | 2)
    except OSError:
        pass
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def rss_kib(pid, field="VmRSS"):
    """A resident size of /proc/<pid>/status: VmRSS (all of it) or RssAnon
    (without the pages of files: the program's code and libraries)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            m = re.search(rf"^{field}:\s+(\d+) kB", f.read(), re.M)
            return int(m.group(1)) if m else None
    except OSError:
        return None


def thread_count(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return None


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return float(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


class Slave:
    """bench_polling_slave: its port, and the requests answered so far."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("PORT "):
            stop(self.process)
            raise RuntimeError("the slave did not start")
        self.port = int(line.split()[1])

    def answered(self):
        self.process.stdin.write("count\n")
        self.process.stdin.flush()
        return int(self.process.stdout.readline())

    def close(self):
        self.process.stdin.close()
        stop(self.process)


def wait_rate(slave, process, devices, ceiling=120.0):
    """Waits until the slave answers about one request per device and
    second (every device polled); False when the ceiling passed first."""
    start = time.monotonic()
    while time.monotonic() - start < ceiling:
        if process.poll() is not None:
            return False
        before = slave.answered()
        time.sleep(2.0)
        if (slave.answered() - before) / 2.0 >= 0.9 * devices * 1000.0 / PERIOD_MS:
            return True
    return False


def measure_window(slave, pid, seconds):
    """CPU per device-poll (ns), polls per second and resident memory."""
    cpu0, polls0, t0 = cpu_seconds(pid), slave.answered(), time.monotonic()
    time.sleep(seconds)
    cpu1, polls1, t1 = cpu_seconds(pid), slave.answered(), time.monotonic()
    polls = polls1 - polls0
    if cpu0 is None or cpu1 is None or polls <= 0:
        return {"error": "no polls in the window"}
    return {
        "cpu_per_poll_ns": (cpu1 - cpu0) * 1e9 / polls,
        "cpu_share": (cpu1 - cpu0) / (t1 - t0),
        "polls_per_s": polls / (t1 - t0),
        "rss_kib": rss_kib(pid),
        "rss_anon_kib": rss_kib(pid, "RssAnon"),
        "threads": thread_count(pid),
    }


def device_xml(index, port):
    variables = "".join(
        f"<variable><id>R{r}</id><name>Register {r}</name><type>NUMERIC</type><registers>1</registers>"
        f"<initAddress>{r}</initAddress><functionCode>3</functionCode><varCode>{r + 1}</varCode></variable>"
        for r in range(REGISTERS))
    return (f"<device><id>L{index}</id><driver>COM_MBTCP</driver><name>Line {index}</name>"
            f"<address>127.0.0.1</address><socket>{port}</socket><socketCfg>30718</socketCfg>"
            f"<cadence><enabled>1</enabled><value>{PERIOD_MS}</value></cadence>"
            f"<childDevices><childDevice><id>D{index}</id><driver>GMODBUS</driver><name>Device {index}</name>"
            f"<stNum>1</stNum><variables>{variables}</variables></childDevice></childDevices></device>")


def scratch_root(demo, scratch, name):
    """A host root with the demo's program files and engine on a free port;
    the application is left to the caller."""
    root = os.path.join(scratch, name)
    shutil.copytree(demo, root)
    engine = os.path.join(root, "mnt/f1/engine.xml")
    with open(engine) as f:
        text = f.read()
    with open(engine, "w") as f:
        f.write(re.sub(r"<port>\d*</port>", f"<port>{free_port()}</port>", text))
    return root


def start_daemon(daemon, root, scratch, name):
    log = open(os.path.join(scratch, name + ".log"), "wb")
    process = subprocess.Popen([daemon], env=dict(os.environ, TELVARO_ROOT=root), stdout=log, stderr=log)
    log.close()
    return process


def ours_at(daemon, slave_path, demo, scratch, devices, seconds):
    slave = Slave(slave_path)
    try:
        root = scratch_root(demo, scratch, f"root-{devices}")
        with open(os.path.join(root, "mnt/f1/Cfg/default.xcfg"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<main><information>'
                    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                    "".join(device_xml(i + 1, slave.port) for i in range(devices)) +
                    "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>\n")
        process = start_daemon(daemon, root, scratch, f"daemon-{devices}")
        try:
            if not wait_rate(slave, process, devices):
                return {"error": "the daemon did not poll every device once a second"}
            time.sleep(3.0)
            return measure_window(slave, process.pid, seconds)
        finally:
            stop(process)
    finally:
        slave.close()


def anchor_at(loop, slave_path, devices, seconds):
    if not loop or not os.path.exists(loop):
        return {"error": "the libmodbus loop is not built (libmodbus-dev)"}
    slave = Slave(slave_path)
    try:
        process = subprocess.Popen([loop, str(slave.port), str(devices), str(REGISTERS), str(PERIOD_MS)],
                                   stdout=subprocess.PIPE, text=True)
        try:
            if process.stdout.readline().strip() != "READY" or not wait_rate(slave, process, devices):
                return {"error": "the libmodbus loop did not poll"}
            time.sleep(1.0)
            return measure_window(slave, process.pid, seconds)
        finally:
            stop(process)
    finally:
        slave.close()


def demo_user_get(port, path):
    """The answer (status line, headers and body) to one GET as the demo's
    user, who logs in with HTTP Digest (demo/mnt/f1/Cfg/users.xcfg); empty
    when curl got none."""
    try:
        done = subprocess.run(["curl", "-s", "-i", "--max-time", "5", "--digest", "-u", "demo:demo",
                               f"http://127.0.0.1:{port}{path}"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return b""
    # curl shows the 401 that asked for the login first, then the answer.
    answer = done.stdout
    last = answer.rfind(b"HTTP/1.1 ")
    return answer[last:] if last >= 0 else b""


def idle(daemon, demo, scratch, seconds):
    """The demo as a user runs it: its meter on a free port, the daemon
    polling it; process CPU over the window once the meter's values show."""
    err = open(os.path.join(scratch, "meter.err"), "wb")
    meter = subprocess.Popen(["/usr/bin/python3", DEMO_METER], stdout=subprocess.PIPE, stderr=err)
    err.close()
    try:
        line = meter.stdout.readline().decode(errors="replace")
        if not line.startswith("PORT "):
            return {"error": "the demo meter did not start (python3-pymodbus)"}
        root = scratch_root(demo, scratch, "root-demo")
        config = os.path.join(root, "mnt/f1/Cfg/default.xcfg")
        with open(config) as f:
            text = f.read()
        with open(config, "w") as f:
            f.write(text.replace("<socket>15020</socket>", f"<socket>{int(line.split()[1])}</socket>"))
        with open(os.path.join(root, "mnt/f1/engine.xml")) as f:
            port = int(re.search(r"<port>(\d+)</port>", f.read()).group(1))
        process = start_daemon(daemon, root, scratch, "daemon-demo")
        try:
            start = time.monotonic()
            shown = False
            while not shown and time.monotonic() - start < 60 and process.poll() is None:
                answer = demo_user_get(port, "/services/devices/deviceState.xml?id=DemoMeter")
                shown = answer.startswith(b"HTTP/1.1 200") and re.search(rb">2[23]\d\.\d", answer) is not None
                if not shown:
                    time.sleep(0.2)
            if not shown:
                return {"error": "the devices service showed the demo's user no value of the demo meter"}
            time.sleep(5.0)
            cpu0, t0 = cpu_seconds(process.pid), time.monotonic()
            time.sleep(seconds)
            cpu1, t1 = cpu_seconds(process.pid), time.monotonic()
            if cpu0 is None or cpu1 is None:
                return {"error": "no CPU time"}
            return {"cpu_share": (cpu1 - cpu0) / (t1 - t0), "seconds": t1 - t0, "rss_kib": rss_kib(process.pid),
                    "threads": thread_count(process.pid)}
        finally:
            stop(process)
    finally:
        stop(meter)


def slope(points):
    """Least-squares slope of (x, y) pairs; None with fewer than two."""
    if len(points) < 2:
        return None
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("daemon")
    parser.add_argument("slave")
    parser.add_argument("loop")
    parser.add_argument("demo")
    parser.add_argument("--sizes", default="1,10,100,300")
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--skip-idle", action="store_true")
    parser.add_argument("--skip-scale", action="store_true")
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="telvaro-bench-polling.")
    result = {"sizes": {}, "load": {"before": load_average()}}
    try:
        if not args.skip_scale:
            for devices in (int(s) for s in args.sizes.split(",") if s):
                print(f"polling: {devices} devices", file=sys.stderr)
                result["sizes"][str(devices)] = {
                    "ours": ours_at(args.daemon, args.slave, args.demo, scratch, devices, args.seconds),
                    "anchor": anchor_at(args.loop, args.slave, devices, args.seconds),
                }
            for side in ("ours", "anchor"):
                points = [(int(n), v[side]["rss_kib"]) for n, v in result["sizes"].items()
                          if v[side].get("rss_kib") is not None]
                result[f"{side}_rss_slope_kib"] = slope(points)
                # The largest step between neighbouring sizes: linear growth
                # keeps every step near the slope.
                points.sort()
                steps = [(y1 - y0) / (x1 - x0) for (x0, y0), (x1, y1) in zip(points, points[1:])]
                result[f"{side}_rss_steps_kib"] = steps
                # Without the pages of files, which the kernel maps around
                # each touched page and which move the total by a few
                # hundred KiB from run to run.
                result[f"{side}_rss_anon_slope_kib"] = slope(
                    [(int(n), v[side]["rss_anon_kib"]) for n, v in result["sizes"].items()
                     if v[side].get("rss_anon_kib") is not None])
        if not args.skip_idle:
            print(f"polling: idle demo daemon, {args.idle_seconds} s", file=sys.stderr)
            result["idle"] = idle(args.daemon, args.demo, scratch, args.idle_seconds)
    finally:
        result["load"]["after"] = load_average()
        shutil.rmtree(scratch, ignore_errors=True)
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
