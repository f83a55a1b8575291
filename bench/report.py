#!/usr/bin/python3
"""Prints the table of scripts/bench.sh from the results of one run.

  bench/report.py RESULTS_DIR

RESULTS_DIR holds archive.json, variables.json and modbus.json (Google
Benchmark's JSON output, medians of the repetitions), servers.json
(bench/servers.py), polling.json (bench/polling.py) and callgrind/ (the dumps of bench_variables_count under
callgrind, one per case, labelled "<case> lookups=<count>"). Every line shows our figure, its anchor measured in the
same run, their ratio and the goal; a goal is either a bound on the ratio or
on our own figure.
"""

import json
import math
import os
import sys

UNIT_TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_benchmarks(path):
    """name -> {"real_ns", "cpu_ns"} of the median (or the single run)."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        scale = UNIT_TO_NS.get(b.get("time_unit", "ns"), 1.0)
        out[name] = {"real_ns": b["real_time"] * scale, "cpu_ns": b["cpu_time"] * scale, "label": b.get("label", "")}
    return out


REQUEST_PREFIX = "desc: Trigger: Client Request: "


def load_instruction_counts(folder):
    """case -> instructions per look-up, from callgrind's labelled dumps."""
    out = {}
    try:
        names = sorted(os.listdir(folder))
    except OSError:
        return out
    for name in names:
        label, total = None, None
        try:
            with open(os.path.join(folder, name), errors="replace") as f:
                for line in f:
                    if line.startswith(REQUEST_PREFIX):
                        label = line[len(REQUEST_PREFIX):].strip()
                    elif line.startswith("totals:"):
                        total = int(line.split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if not label or total is None or " lookups=" not in label:
            continue
        case, count = label.rsplit(" lookups=", 1)
        if count.isdigit() and int(count) > 0:
            out[case] = total / int(count)
    return out


def fmt_instructions(count):
    return "n/a" if count is None else f"{count:,.0f} Ir"


def fmt_time(ns):
    if ns is None:
        return "n/a"
    if ns >= 1e6:
        return f"{ns / 1e6:.1f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.0f} ns"


def main():
    folder = sys.argv[1]
    archive = load_benchmarks(os.path.join(folder, "archive.json"))
    variables = load_benchmarks(os.path.join(folder, "variables.json"))
    modbus = load_benchmarks(os.path.join(folder, "modbus.json"))
    instructions = load_instruction_counts(os.path.join(folder, "callgrind"))
    try:
        with open(os.path.join(folder, "servers.json")) as f:
            servers = json.load(f)
    except (OSError, ValueError):
        servers = {}

    rows = []  # (what, ours text, anchor text, ratio, goal text, met)

    def add(what, ours, anchor, show, goal_text, ratio_bound=None, ours_bound=None, higher_is_better=False):
        ratio = None
        if ours is not None and anchor:
            ratio = ours / anchor
        met = None
        if ratio_bound is not None and ratio is not None:
            met = ratio >= ratio_bound if higher_is_better else ratio <= ratio_bound
        if ours_bound is not None and ours is not None:
            ok = ours >= ours_bound if higher_is_better and ratio_bound is None else ours <= ours_bound
            met = ok if met is None else (met and ok)
        rows.append((what, show(ours), show(anchor), "n/a" if ratio is None else f"{ratio:.2f}", goal_text,
                     "" if met is None else ("met" if met else "MISSED")))

    def cpu(table, name):
        return table[name]["cpu_ns"] if name in table else None

    # Archive.
    add("archive: load + hourly + daily aggregation, 1 variable, 1 month (vs SQLite GROUP BY)",
        cpu(archive, "BM_StdLoadAggregateMonth"), cpu(archive, "BM_SqliteLoadAggregateMonth"), fmt_time,
        "ours ≤ 50 ms", ours_bound=50e6)
    add("archive: read 50 variables, 1 month (vs SQLite SELECT *)", cpu(archive, "BM_StdLoadMonthAllVariables"),
        cpu(archive, "BM_SqliteLoadMonthAllVariables"), fmt_time, "ratio ≤ 1.00", ratio_bound=1.0)
    real = lambda t, n: t[n]["real_ns"] if n in t else None
    add("archive: append 1 record of 50 values, synced (vs SQLite row, synchronous=FULL)",
        real(archive, "BM_StdAppendRecord/synced"), real(archive, "BM_SqliteInsertRow/synced"), fmt_time,
        "ratio ≤ 1.00", ratio_bound=1.0)
    add("archive: append 1 record of 50 values, tmpfs: sync costs nothing (vs SQLite row)",
        real(archive, "BM_StdAppendRecord/tmpfs"), real(archive, "BM_SqliteInsertRow/tmpfs"), fmt_time,
        "(information)")

    # Variable tables: the anchor is the same look-up on 100 variables; log n
    # growth allows log(n) / log(100).
    for kind in ("Name", "Code"):
        small = real(variables, f"BM_VariableBy{kind}/100")
        for n in (1000, 10000):
            bound = math.log(n) / math.log(100)
            add(f"variable table: getVariable by {kind.lower()}, {n:,} vs 100 variables (wall)",
                real(variables, f"BM_VariableBy{kind}/{n}"), small, fmt_time, f"ratio ≤ {bound:.2f} (log n)",
                ratio_bound=bound)
        # The same growth in instructions per look-up (callgrind): the cost of
        # the search without the caches' share, repeatable under load.
        small = instructions.get(f"BM_VariableBy{kind}/100")
        for n in (1000, 10000):
            bound = math.log(n) / math.log(100)
            add(f"variable table: getVariable by {kind.lower()}, {n:,} vs 100 variables, instructions (callgrind)",
                instructions.get(f"BM_VariableBy{kind}/{n}"), small, fmt_instructions,
                f"ratio ≤ {bound:.2f} (log n)", ratio_bound=bound)

    # Modbus/TCP.
    for count in (10, 120):
        add(f"Modbus/TCP: CPU per transaction, read {count} holding registers (vs libmodbus)",
            cpu(modbus, f"BM_OursReadHoldingRegisters/{count}"),
            cpu(modbus, f"BM_LibmodbusReadHoldingRegisters/{count}"), fmt_time, "ratio ≤ 1.20", ratio_bound=1.2)
    for count in (10, 120):
        add(f"Modbus/TCP: wall time per transaction, read {count} holding registers (vs libmodbus)",
            real(modbus, f"BM_OursReadHoldingRegisters/{count}"),
            real(modbus, f"BM_LibmodbusReadHoldingRegisters/{count}"), fmt_time, "(information)")

    # HTTP and footprint.
    ours = servers.get("ours", {})
    nginx = servers.get("nginx", {})
    num = lambda v: "n/a" if v is None else f"{v:,.0f}"
    add("HTTP: requests/s, 1 KiB static file, wrk -t2 -c8 -d20s (vs nginx, 1 worker)", ours.get("rps"),
        nginx.get("rps"), num, "ratio ≥ 1.00", ratio_bound=1.0, higher_is_better=True)
    ms = lambda v: "n/a" if v is None else f"{v:.2f} ms"
    add("HTTP: p99 latency, same load (vs nginx)", ours.get("p99_ms"), nginx.get("p99_ms"), ms, "ratio ≤ 2.00",
        ratio_bound=2.0)
    # The live answers of the demo meter under the same load: their
    # requests/s beside our own static file, their p99 beside nginx's.
    for key, what in (("dynamic", "devices service, deviceState of the demo meter"),
                      ("user_values", "user service, values of the demo meter")):
        live = ours.get(key, {})
        live_ok = "error" not in live and live.get("non_2xx", 0) == 0
        add(f"HTTP: requests/s, live answer ({what}), same load (vs our static file)",
            live.get("rps") if live_ok else None, ours.get("rps"), num, "ratio ≥ 0.50", ratio_bound=0.5,
            higher_is_better=True)
        add(f"HTTP: p99 latency, live answer ({what}), same load (vs nginx's static file)",
            live.get("p99_ms") if live_ok else None, nginx.get("p99_ms"), ms, "ratio ≤ 2.00", ratio_bound=2.0)
    # Server CPU time per request in the same runs, which the machine's load
    # blurs far less than the requests/s.
    us = lambda v: "n/a" if v is None else f"{v:.1f} µs"
    add("HTTP: server CPU per request, 1 KiB static file (vs nginx)", ours.get("cpu_us_per_request"),
        nginx.get("cpu_us_per_request"), us, "(information)")
    for key, what in (("dynamic", "deviceState"), ("user_values", "user values")):
        live = ours.get(key, {})
        add(f"HTTP: server CPU per request, live answer ({what}) (vs our static file)",
            live.get("cpu_us_per_request"), ours.get("cpu_us_per_request"), us, "(information)")
    kib = lambda v: "n/a" if v is None else f"{v / 1024:.1f} MiB"
    add("footprint: resident memory after the first answer, demo configuration (vs nginx, master + worker)",
        ours.get("rss_kib"), nginx.get("rss_kib"), kib, "ours ≤ 8 MiB", ours_bound=8 * 1024)
    sec = lambda v: "n/a" if v is None else f"{v * 1000:.0f} ms"
    add("footprint: start to first answer, demo configuration (vs nginx)", ours.get("first_answer_s"),
        nginx.get("first_answer_s"), sec, "ours < 1 s", ours_bound=1.0)

    # Polling scale and idle (bench/polling.py): the daemon polling N
    # Modbus/TCP devices of 50 holding registers every second beside a bare
    # libmodbus loop polling the same, CPU per device-poll counted at the
    # slave; memory per device as the slope of resident memory over the
    # sizes; the demo daemon's CPU while it only polls its meter.
    try:
        with open(os.path.join(folder, "polling.json")) as f:
            polling = json.load(f)
    except (OSError, ValueError):
        polling = {}
    sizes = polling.get("sizes", {})
    for devices in sorted(sizes, key=int):
        ours_poll = sizes[devices].get("ours", {}).get("cpu_per_poll_ns")
        anchor_poll = sizes[devices].get("anchor", {}).get("cpu_per_poll_ns")
        add(f"polling: CPU per device-poll, {int(devices):,} Modbus/TCP device(s) × 50 registers every 1 s "
            "(vs a bare libmodbus loop)", ours_poll, anchor_poll, fmt_time, "ratio ≤ 2.00", ratio_bound=2.0)
    kib_per_device = lambda v: "n/a" if v is None else f"{v:.0f} KiB"
    if sizes:
        steps = polling.get("ours_rss_steps_kib") or []
        # The libmodbus loop's slope (a few hundred bytes per connection) is
        # shown in the text: a ratio to it would say nothing.
        anchor_slope = polling.get("anchor_rss_slope_kib")
        anon_slope = polling.get("ours_rss_anon_slope_kib")
        add(f"polling: resident memory per device, slope over {', '.join(sorted(sizes, key=int))} devices "
            f"(steps {', '.join(f'{x:.0f}' for x in steps)} KiB; without file pages "
            f"{'n/a' if anon_slope is None else f'{anon_slope:.0f} KiB'}; the libmodbus loop: "
            f"{'n/a' if anchor_slope is None else f'{anchor_slope:.1f} KiB'})",
            polling.get("ours_rss_slope_kib"), None, kib_per_device, "ours ≤ 64 KiB, linear", ours_bound=64)
    idle = polling.get("idle", {})
    percent = lambda v: "n/a" if v is None else f"{100 * v:.2f} %"
    if "idle" in polling:
        add("idle: daemon CPU over 60 s, demo configuration polling its simulated meter (share of one core)",
            idle.get("cpu_share"), None, percent, "ours ≤ 0.50 %", ours_bound=0.005)

    header = ("what", "ours", "anchor", "ratio", "goal", "")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] * len(header)) + "|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    labels = {n: v["label"] for t in (archive, modbus) for n, v in t.items() if v.get("label")}
    if labels:
        print()
        print("file systems and slave: " + ", ".join(f"{n} {l}" for n, l in sorted(labels.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
