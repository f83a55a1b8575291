#!/ usr / bin / python3
"""Long answers: the daemon on a scratch copy of demo/ whose meter's data
file holds a month (November 2026) of records at its 10 s period, 259,200
records of its 8 variables, written in the data file's own format. For each
request: its status, its length, the time to the first and the last byte
(curl) and how far the daemon's resident memory rose over what it was before
(its peak, VmHWM, reset before each request), and where it was after.

Usage: long_answers.py DAEMON DEMO_FOLDER  (prints the lines of a table)
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import free_port, set_engine_port  # noqa: E402

MONTH_START = 1793491200  # 1 November 2026 00:00:00 UTC
RECORDS = 30 * 8640
VARS = "&".join("var=DemoMeter." + v for v in ("VL1", "VL2", "VL3", "IL1", "IL2", "IL3", "PT", "EA"))
MONTH = "begin=01112026000000&end=01122026000000"
#The old limit of a table : 100, 000 values, 12, 500 rows of the 8 variables at 10 s.
LIMIT = "begin=15112026000000&end=16112026104320&period=10&groupBy=USER"
#The table's limit: 1,000,000 values, 125,000 rows of the 8 variables at 10 s.
MILLION = "begin=01112026000000&end=15112026111320&period=10&groupBy=USER"
WEEK = "begin=09112026000000&end=16112026000000"
#The same variables one period back, asked for December: they read November.
BACK = "&".join("var=GOBACK@1:DemoMeter." + v for v in ("VL1", "VL2", "VL3", "IL1", "IL2", "IL3", "PT", "EA"))
DECEMBER = "begin=01122026000000&end=01012027000000"
REQUESTS = [
    ("a table of 100,000 values, the old limit (12,500 rows of 8 variables at 10 s), XML",
     f"/services/logger/table.xml?{VARS}&{LIMIT}"),
    ("a table of 100,000 values, the old limit (12,500 rows of 8 variables at 10 s), JSON",
     f"/services/logger/table.json?{VARS}&{LIMIT}"),
    ("a table at its limit of 1,000,000 values (125,000 rows of 8 variables at 10 s), XML",
     f"/services/logger/table.xml?{VARS}&{MILLION}"),
    ("a table at its limit of 1,000,000 values (125,000 rows of 8 variables at 10 s), JSON",
     f"/services/logger/table.json?{VARS}&{MILLION}"),
    ("a week's table at the record period (483,840 values), XML",
     f"/services/logger/table.xml?{VARS}&{WEEK}&period=10&groupBy=WEEK"),
    ("a week's table at the record period (483,840 values), JSON",
     f"/services/logger/table.json?{VARS}&{WEEK}&period=10&groupBy=WEEK"),
    ("a month's table at the record period (10 s), 8 variables",
     f"/services/logger/table.json?{VARS}&{MONTH}&period=10&groupBy=MONTH"),
    ("a month's table in hours, 8 variables",
     f"/services/logger/table.xml?{VARS}&{MONTH}&period=3600&groupBy=MONTH"),
    ("a month's records at the record period, 8 variables (XML)",
     f"/services/user/records.xml?{VARS}&{MONTH}&period=FILE"),
    ("a month's records at the record period, 8 variables (JSON)",
     f"/services/user/records.json?{VARS}&{MONTH}&period=FILE"),
    ("a month's records of the data base service, 8 variables",
     f"/services/bd/records.xml?{VARS}&{MONTH}"),
    ("the month's table in hours, the 8 variables one period back (GOBACK@1, December)",
     f"/services/logger/table.xml?{BACK}&{DECEMBER}&period=3600&groupBy=MONTH"),
    ("the month's table at the record period, the 8 variables one period back (JSON)",
     f"/services/logger/table.json?{BACK}&{DECEMBER}&period=10&groupBy=MONTH"),
    ("the month's records at the record period, the 8 variables one period back (JSON)",
     f"/services/user/records.json?{BACK}&{DECEMBER}&period=FILE"),
    ("the month's graph in hours, the 8 variables one period back",
     f"/services/logger/graph.xml?{BACK}&{DECEMBER}&period=3600&groupBy=MONTH"),
]


def utf16(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<i", len(raw) // 2) + raw


def write_month(folder):
    os.makedirs(folder, exist_ok=True)
    data = bytearray(utf16("1.0") + struct.pack("<i", 10) + utf16("Meter"))
    index = bytearray()
    energy = 100000.0
    for k in range(RECORDS):
        energy += 7.0 if k % 1000 == 0 else 2.0
        date = float(MONTH_START + 10 * k)
        values = (230 + (k % 97) / 10, 231 + (k % 89) / 10, 229 + (k % 83) / 10, 5 + (k % 13) / 100,
                  6 + (k % 11) / 100, 4 + (k % 7) / 100, 3000.0 + k % 1000, energy)
        body = struct.pack("<d", date) + b"".join(struct.pack("<id", i + 1, v) for i, v in enumerate(values))
        index += struct.pack("<d", date) + struct.pack(">iiI", 0, 1, len(data))
        data += struct.pack("<i", len(body)) + body
    with open(os.path.join(folder, "Meter 11-2026.std"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "Meter 11-2026.istd"), "wb") as f:
        f.write(index)


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def scratch_root(demo, root, edit=lambda text: text):
    """A copy of demo/ at root with no meter behind its line (its records are
    the ones written) and no login, as the HTTP lines are measured, its
    configuration text changed by edit; its port."""
    shutil.copytree(demo, root)
    config = os.path.join(root, "mnt/f1/Cfg/default.xcfg")
    with open(config) as f:
        text = f.read()
    text = text.replace("<socket>15020</socket>", f"<socket>{free_port()}</socket>")
    text = text.replace("<authentication>T</authentication>", "<authentication>F</authentication>")
    with open(config, "w") as f:
        f.write(edit(text))
    return set_engine_port(root)


def main():
    daemon, demo = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="telvaro-bench-long-")
    process = None
    try:
        root = os.path.join(scratch, "root")
        port = scratch_root(demo, root)
        write_month(os.path.join(root, "mnt/f1/Data/2026/11"))
        log = open(os.path.join(scratch, "daemon.log"), "wb")
        process = subprocess.Popen([daemon], env=dict(os.environ, TELVARO_ROOT=root), stdout=log, stderr=log)
        url = f"http://127.0.0.1:{port}"
        for _ in range(300):
            if subprocess.run(["curl", "-s", "-o", "/dev/null", url + "/html5/index.html"]).returncode == 0:
                break
            time.sleep(0.1)
        print("| long answer (month of the demo meter, 259,200 records) | status | bytes | first byte | "
              "last byte | resident before | rise at peak | after |")
        print("|---|---|---|---|---|---|---|---|")
        for name, path in REQUESTS:
            before = status_kib(process.pid, "VmRSS:")
            with open(f"/proc/{process.pid}/clear_refs", "w") as f:
                f.write("5")
            out = subprocess.run(["curl", "-s", "-o", "/dev/null", "--max-time", "600", "-w",
                                  "%{http_code} %{size_download} %{time_starttransfer} %{time_total}", url + path],
                                 capture_output=True, text=True).stdout.split()
            peak = status_kib(process.pid, "VmHWM:")
            after = status_kib(process.pid, "VmRSS:")
            if len(out) != 4:
                print(f"| {name} | n/a | | | | | | |")
                continue
            print(f"| {name} | {out[0]} | {int(out[1]):,} | {float(out[2]):.3f} s | {float(out[3]):.3f} s | "
                  f"{before / 1024:.1f} MiB | {(peak - before) / 1024:.1f} MiB | {after / 1024:.1f} MiB |")
    finally:
        if process is not None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
