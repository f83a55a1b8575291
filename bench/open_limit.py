#!/usr/bin/python3
"""An operator's login past the open limit: the daemon on a scratch copy of
demo/ under a descriptor limit of 1,024 (an open limit of 597) and of 20,000
(the open limit of 4,096), beside each flood in turn, at the same rate at
both limits (600 new connections a second, about 1.4 times the limit open):
a churn of silent connections, a churn of half-open logins (each asks once
without a login, takes its challenge and says nothing more), and 150
addresses x 2 asking back to back without a login beside the silent churn.
The figure is curl's time for a fresh connection's Digest login (the
challenge and the answer, two requests), the median and the slowest of 20,
and the ratio of the medians at the two limits (the goal: 1, making room
costs the same at any limit).

Usage: open_limit.py DAEMON DEMO_FOLDER  (prints the lines of a table)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import set_engine_port  # noqa: E402

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "peers")
RATE = 600
LIMITS = ((1024, 597), (20000, 4096))
SHAPES = (
    ("a churn of silent connections", None, False),
    ("a churn of half-open logins", "/services/user/devices.xml", False),
    ("150 addresses x 2 asking back to back without a login", None, True),
)


def descriptors(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return 0


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def logins(daemon, demo, descriptor_limit, open_limit, path, back_to_back):
    scratch = tempfile.mkdtemp(prefix="telvaro-bench-open-")
    started = []
    try:
        root = os.path.join(scratch, "root")
        shutil.copytree(demo, root)
        port = set_engine_port(root)
        log = open(os.path.join(scratch, "daemon.log"), "wb")
        process = subprocess.Popen(["prlimit", f"--nofile={descriptor_limit}:{descriptor_limit}", "--", daemon],
                                   env=dict(os.environ, TELVARO_ROOT=root), stdout=log, stderr=log)
        started.append(process)
        url = f"http://127.0.0.1:{port}/services/user/devices.xml"
        for _ in range(600):
            if subprocess.run(["curl", "-s", "-o", "/dev/null", url]).returncode == 0:
                break
            time.sleep(0.1)
        churn = open_limit * 14 // 10
        flood = [sys.executable, os.path.join(PEERS, "silent_flood.py"), str(port), str(churn),
                 str(churn * 1000 // RATE), "0", "1"] + ([path] if path else [])
        started.append(subprocess.Popen(flood, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
        started[-1].stdout.readline()
        if back_to_back:
            started.append(subprocess.Popen([sys.executable, os.path.join(PEERS, "refusal_flood.py"), str(port),
                                             "300", "2", "20", "/services/system/status.xml", "none"],
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
            started[-1].stdout.readline()
        deadline = time.monotonic() + 120
        while descriptors(process.pid) < open_limit and time.monotonic() < deadline:
            time.sleep(0.2)
        times = []
        for _ in range(20):
            out = subprocess.run(["curl", "-s", "-o", "/dev/null", "--max-time", "30", "--interface", "127.0.0.4",
                                  "--digest", "-u", "demo:demo", "-w", "%{http_code} %{time_total}", url],
                                 capture_output=True, text=True).stdout.split()
            times.append(float(out[1]) if len(out) == 2 and out[0] == "200" else float("inf"))
        return sorted(times)
    finally:
        for process in reversed(started):
            stop(process)
        shutil.rmtree(scratch, ignore_errors=True)


def seconds(value):
    return "n/a" if value == float("inf") else f"{value:.3f} s"


def main():
    daemon, demo = sys.argv[1], sys.argv[2]
    print("| an operator's login past the open limit, beside | at 597: median, slowest | "
          "at 4,096: median, slowest | ratio of the medians | goal |")
    print("|---|---|---|---|---|")
    for name, path, back_to_back in SHAPES:
        medians = []
        cells = []
        for descriptor_limit, open_limit in LIMITS:
            times = logins(daemon, demo, descriptor_limit, open_limit, path, back_to_back)
            medians.append(times[len(times) // 2])
            cells.append(f"{seconds(medians[-1])}, {seconds(times[-1])}")
        ratio = medians[1] / medians[0] if 0 < medians[0] < float("inf") else float("inf")
        print(f"| {name} | {cells[0]} | {cells[1]} | "
              f"{'n/a' if ratio == float('inf') else f'{ratio:.2f}'} | 1 |")


if __name__ == "__main__":
    main()
