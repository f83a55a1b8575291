#!/usr/bin/python3
"""The budget of answers in flight beside bursts of the answers that hold
the most: the daemon on a scratch copy of demo/ (no login, so each address
is a holder of its own) whose meter holds November 2026 at its 10 s period
(bench/long_answers.py writes it), then on a copy with 1,500 meters more.

  - 16 graphs at their limit at once (the meter's 8 variables at 10 s over
    52 hours: 149,760 values, 7.8 MB), two from each of 8 addresses, read at
    once, then 16 whose clients read nothing (the rests' files nearly full,
    so each producer waits for its client with its points);
  - 16 status trees of the 1,500 meters at once (1.3 MB of XML), in either
    form and as the browser client reads it (the HTML5 API's
    devicesStatus.json, the XML tree forwarded and converted), read, then
    16 unread, from one address, and the browser client's from two (two
    holders, each with a third of the budget, as two view-only users);
  - the same with their status table (0.7 MB of XML) and with the table of
    the system's events (kept on that copy), which holds the event of every
    meter that does not answer (their line's port takes no connection) in
    one row (0.3 MB of XML).

For each burst: the answers begun (200) and refused (503, the budget's
words), and the daemon's peak (VmHWM, reset before the burst) above its
resident memory before it, beside the budget and its margin (the README's
32 MiB and 4 MiB).

Usage: answer_budget.py DAEMON DEMO_FOLDER  (prints the lines of a table)
"""
import datetime
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from long_answers import VARS, scratch_root, status_kib, write_month  # noqa: E402
from open_limit import stop  # noqa: E402

BUDGET_MIB = 32
MARGIN_MIB = 4
GRAPH = f"/services/logger/graph.xml?{VARS}&begin=03112026000000&end=05112026040000&period=10"
ADDRESSES = [f"127.0.0.{10 + i}" for i in range(8)]
METERS = 1500


def start(daemon, demo, scratch, name, edit=lambda text: text, month=False):
    """The daemon on a copy of demo/ whose configuration text edit changes,
    with the meter's month or not; the process and its port once it
    answers."""
    root = os.path.join(scratch, name)
    port = scratch_root(demo, root, edit)
    if month:
        write_month(os.path.join(root, "mnt/f1/Data/2026/11"))
    log = open(os.path.join(scratch, name + ".log"), "wb")
    # The rests of unread answers fill their files at once (1 MiB), and
    # their clients are not cut while the burst lasts.
    env = dict(os.environ, TELVARO_ROOT=root, TELVARO_TEST_UNSENT_FILE_BYTES="1048576",
               TELVARO_TEST_HTTP_READ_TIMEOUT_MS="900000")
    process = subprocess.Popen([daemon], env=env, stdout=log, stderr=log)
    for _ in range(600):
        if subprocess.run(["curl", "-s", "-o", "/dev/null", f"http://127.0.0.1:{port}/html5/index.html"]).returncode == 0:
            break
        time.sleep(0.1)
    return process, port


def with_meters(text):
    begin = text.find("<childDevice>")
    end = text.find("</childDevice>", begin) + len("</childDevice>")
    meter = text[begin:end]
    more = "".join(meter.replace("<id>DemoMeter</id>", f"<id>M{1000 + i}</id>", 1)
                   .replace("<name>Meter</name>", f"<name>Meter M{1000 + i} of the site</name>", 1)
                   for i in range(METERS))
    text = text[:end] + more + text[end:]
    # The system's events are kept, so that the events table has them.
    return text.replace("<preferences>", "<preferences><saveSystemEvents>T</saveSystemEvents>", 1)


def events_table(form):
    """The table of the system's events from the day before to the day after
    today (UTC), whatever the zone and the hour."""
    today = datetime.datetime.now(datetime.timezone.utc).date()
    begin, end = today - datetime.timedelta(days=1), today + datetime.timedelta(days=1)
    return (f"/services/devices/eventsTable.{form}?device=R$SYS"
            f"&begin={begin:%d%m%Y}000000&end={end:%d%m%Y}")


def all_events_in(port):
    """Waits (60 s at most) until the events table holds the event of every
    device that does not answer (the meters and the demo's meter)."""
    for _ in range(600):
        body = subprocess.run(["curl", "-s", f"http://127.0.0.1:{port}{events_table('xml')}"],
                              stdout=subprocess.PIPE).stdout
        if body.count(b") does not answer") >= METERS + 1:
            return
        time.sleep(0.1)


def at_rest(pid, allocated):
    """Waits (10 s at most) until what the daemon allocated is back within a
    few MiB of the figure given."""
    for _ in range(100):
        if status_kib(pid, "RssAnon:") - allocated < 4 * 1024:
            return
        time.sleep(0.1)


def read_burst(pid, port, path, addresses):
    """16 GETs at once, read whole by curl; the statuses and the peak's rise
    in KiB."""
    before = status_kib(pid, "VmRSS:")
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
    curls = [subprocess.Popen(["curl", "-s", "-o", "/dev/null", "--max-time", "300", "--interface",
                               addresses[i % len(addresses)], "-w", "%{http_code}",
                               f"http://127.0.0.1:{port}{path}"], stdout=subprocess.PIPE, text=True)
             for i in range(16)]
    statuses = [c.communicate()[0] for c in curls]
    return statuses, before, status_kib(pid, "VmHWM:") - before


def unread_burst(pid, port, path, addresses):
    """16 GETs at once on connections that read nothing (a small receive
    buffer), until each has its status; the statuses and the peak's rise."""
    before = status_kib(pid, "VmRSS:")
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")
    sockets = []
    for i in range(16):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.bind((addresses[i % len(addresses)], 0))
        s.connect(("127.0.0.1", port))
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode())
        sockets.append(s)
    statuses = [""] * len(sockets)
    deadline = time.monotonic() + 300
    while "" in statuses and time.monotonic() < deadline:
        for i, s in enumerate(sockets):
            if not statuses[i]:
                try:
                    head = s.recv(12, socket.MSG_PEEK | socket.MSG_DONTWAIT)
                    statuses[i] = head[9:12].decode() if len(head) == 12 else "cut"
                except BlockingIOError:
                    pass
                except OSError:
                    statuses[i] = "cut"
        time.sleep(0.05)
    peak = status_kib(pid, "VmHWM:") - before
    for s in sockets:
        s.close()
    return statuses, before, peak


def line(name, burst):
    statuses, before, rise = burst
    begun = statuses.count("200")
    refused = statuses.count("503")
    print(f"| {name} | {begun} | {refused} | {before / 1024:.1f} MiB | {rise / 1024:.1f} MiB | "
          f"{BUDGET_MIB} MiB + {MARGIN_MIB} MiB |")


def main():
    daemon, demo = sys.argv[1], sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="telvaro-bench-budget-")
    processes = []
    try:
        print("| burst of 16 answers at once | begun | refused | resident before | peak above it | "
              "budget + margin |")
        print("|---|---|---|---|---|---|")
        process, port = start(daemon, demo, scratch, "graphs", month=True)
        processes.append(process)
        subprocess.run(["curl", "-s", "-o", "/dev/null", f"http://127.0.0.1:{port}{GRAPH}"])
        allocated = status_kib(process.pid, "RssAnon:")
        line("graphs at their limit (7.8 MB), 8 addresses, read", read_burst(process.pid, port, GRAPH, ADDRESSES))
        at_rest(process.pid, allocated)
        line("graphs at their limit (7.8 MB), 8 addresses, unread", unread_burst(process.pid, port, GRAPH, ADDRESSES))
        stop(process)
        processes.remove(process)

        process, port = start(daemon, demo, scratch, "site", with_meters)
        processes.append(process)
        all_events_in(port)
        one, two = ["127.0.0.1"], ["127.0.0.2", "127.0.0.3"]
        bursts = [(f"status trees of {METERS:,} meters ({form.upper()})", f"/services/devices/statusTree.{form}", one)
                  for form in ("xml", "json")]
        bursts.append((f"status trees of {METERS:,} meters (HTML5 API)", "/services/html5Api/devicesStatus.json", one))
        bursts.append((f"status trees of {METERS:,} meters (HTML5 API), 2 addresses",
                       "/services/html5Api/devicesStatus.json", two))
        bursts += [(f"status tables of {METERS:,} meters ({form.upper()})", f"/services/devices/statusTable.{form}",
                    one) for form in ("xml", "json")]
        bursts += [(f"events tables of {METERS:,} meters' events ({form.upper()})", events_table(form), one)
                   for form in ("xml", "json")]
        for name, answer, addresses in bursts:
            subprocess.run(["curl", "-s", "-o", "/dev/null", f"http://127.0.0.1:{port}{answer}"])
            allocated = status_kib(process.pid, "RssAnon:")
            line(f"{name}, read", read_burst(process.pid, port, answer, addresses))
            at_rest(process.pid, allocated)
            line(f"{name}, unread", unread_burst(process.pid, port, answer, addresses))
            at_rest(process.pid, allocated)
    finally:
        for process in processes:
            stop(process)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
