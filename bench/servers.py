#!/usr/bin/python3
"""Measures the daemon's HTTP server beside nginx on loopback.

Starts the built daemon on a scratch copy of the demo configuration and
nginx (one worker, its own prefix and configuration in a temporary folder),
each on a free port of 127.0.0.1, both serving the same 1 KiB file. For each
it records the time from start to the first answer and the resident memory
then (VmRSS of every process of the server), runs wrk against the file and
stops the server by its pid. The daemon's side then adds two live answers
under the same load, once the daemon polls the simulated meter of
tests/peers/demo_meter.py (which runs on a free port for the length of the
measurement): the devices service's live state of the demo meter
(/services/devices/deviceState.xml?id=DemoMeter, "dynamic") and the user
service's values of every variable of the demo meter
(/services/user/values.xml?id=DemoMeter, "user_values"). Prints one JSON
object.

  bench/servers.py DAEMON DEMO_DIR [--seconds N] [--connections N]
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

FILE_BYTES = b"x" * 1024


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def answers(port, path):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            s.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
            head = s.recv(64)
            return head.startswith(b"HTTP/1.1 200")
    except OSError:
        return False


def get(port, path, end):
    """The answer to one GET on a new connection up to the text `end` (or
    what came before the server closed or a second of quiet)."""
    data = b""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1) as s:
            s.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
            while end not in data:
                piece = s.recv(65536)
                if not piece:
                    break
                data += piece
    except OSError:
        pass
    return data


def wait_first_answer(process, port, path, ceiling=30.0):
    """Seconds from now until the first 200 answer; None when none came."""
    start = time.monotonic()
    while time.monotonic() - start < ceiling:
        if process.poll() is not None:
            return None
        if answers(port, path):
            return time.monotonic() - start
        time.sleep(0.002)
    return None


def rss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                m = re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M)
                total += int(m.group(1)) if m else 0
        except OSError:
            pass
    return total


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def to_ms(text):
    m = re.match(r"([\d.]+)(us|ms|s)", text)
    if not m:
        return None
    v = float(m.group(1))
    return v / 1000.0 if m.group(2) == "us" else (v if m.group(2) == "ms" else v * 1000.0)


def cpu_seconds(pids):
    """User and system time the processes have spent so far, in seconds."""
    ticks = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return ticks / os.sysconf("SC_CLK_TCK")


def run_wrk(port, path, seconds, connections, pids_of=None):
    """wrk's requests/s, p99 and non-2xx count; with the server's processes,
    also the server's CPU time per request in microseconds, a figure that
    other work on the machine blurs far less than the requests/s."""
    before = cpu_seconds(pids_of()) if pids_of else None
    out = subprocess.run(["wrk", "-t2", f"-c{connections}", f"-d{seconds}s", "--latency",
                          f"http://127.0.0.1:{port}{path}"], capture_output=True, text=True, check=False).stdout
    spent = cpu_seconds(pids_of()) - before if pids_of else None
    rps = re.search(r"Requests/sec:\s+([\d.]+)", out)
    p99 = re.search(r"^\s+99%\s+(\S+)", out, re.M)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    total = re.search(r"(\d+) requests in", out)
    result = {
        "rps": float(rps.group(1)) if rps else None,
        "p99_ms": to_ms(p99.group(1)) if p99 else None,
        "non_2xx": int(errors.group(1)) if errors else 0,
    }
    if spent is not None and total and int(total.group(1)) > 0:
        result["cpu_us_per_request"] = spent * 1e6 / int(total.group(1))
    return result


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def measure(process, port, path, pids_of, seconds, connections):
    first = wait_first_answer(process, port, path)
    if first is None:
        return {"error": "no answer"}
    result = {"first_answer_s": first, "rss_kib": rss_kib(pids_of())}
    result.update(run_wrk(port, path, seconds, connections, pids_of))
    return result


DEMO_METER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "peers", "demo_meter.py")
DYNAMIC_PATH = "/services/devices/deviceState.xml?id=DemoMeter"
USER_VALUES_PATH = "/services/user/values.xml?id=DemoMeter"


def start_meter(scratch):
    """The simulated meter and its port; (None, None) when it did not start."""
    err = open(os.path.join(scratch, "meter.err"), "wb")
    process = subprocess.Popen([sys.executable, DEMO_METER, "--period", "1"], stdout=subprocess.PIPE, stderr=err)
    err.close()
    line = process.stdout.readline().decode(errors="replace")
    if not line.startswith("PORT "):
        stop(process)
        return None, None
    return process, int(line.split()[1])


def wait_meter_values(process, port, ceiling=60.0):
    """Whether the devices service came to show a voltage of the meter (about
    230 V) within the ceiling."""
    start = time.monotonic()
    while time.monotonic() - start < ceiling:
        if process.poll() is not None:
            return False
        answer = get(port, DYNAMIC_PATH, b"</deviceState>")
        if answer.startswith(b"HTTP/1.1 200") and re.search(rb">2[23]\d\.\d", answer):
            return True
        time.sleep(0.05)
    return False


def set_engine_port(root):
    """Gives the engine file of the host root a free port; the port."""
    port = free_port()
    engine = os.path.join(root, "mnt/f1/engine.xml")
    with open(engine) as f:
        text = f.read()
    with open(engine, "w") as f:
        f.write(re.sub(r"<port>\d*</port>", f"<port>{port}</port>", text))
    return port


def daemon_side(daemon, demo, scratch, seconds, connections):
    root = os.path.join(scratch, "root")
    shutil.copytree(demo, root)
    meter, meter_port = start_meter(scratch)
    if meter is not None:
        config = os.path.join(root, "mnt/f1/Cfg/default.xcfg")
        with open(config) as f:
            text = f.read()
        with open(config, "w") as f:
            f.write(text.replace("<socket>15020</socket>", f"<socket>{meter_port}</socket>"))
    # wrk sends no Digest answer: the copy serves the demo's answers without
    # authentication, as the nginx side serves its file.
    config = os.path.join(root, "mnt/f1/Cfg/default.xcfg")
    with open(config) as f:
        text = f.read()
    with open(config, "w") as f:
        f.write(text.replace("<authentication>T</authentication>", "<authentication>F</authentication>"))
    port = set_engine_port(root)
    os.makedirs(os.path.join(root, "usr/share/telvaro/html"), exist_ok=True)
    with open(os.path.join(root, "usr/share/telvaro/html/bench1k.css"), "wb") as f:
        f.write(FILE_BYTES)
    env = dict(os.environ, TELVARO_ROOT=root)
    with open(os.path.join(scratch, "daemon.log"), "wb") as log:
        process = subprocess.Popen([daemon], env=env, stdout=log, stderr=log)
        try:
            result = measure(process, port, "/html/bench1k.css", lambda: [process.pid], seconds, connections)
            if "error" in result:
                return result
            if meter is None:
                result["dynamic"] = {"error": "the demo meter did not start"}
            elif not wait_meter_values(process, port):
                result["dynamic"] = {"error": "the devices service showed no value of the demo meter"}
            else:
                own = lambda: [process.pid]
                result["dynamic"] = run_wrk(port, DYNAMIC_PATH, seconds, connections, own)
                values = get(port, USER_VALUES_PATH, b"</values>")
                if re.search(rb"<id>[^<]*\.VL1</id><value>2[23]\d\.\d", values):
                    result["user_values"] = run_wrk(port, USER_VALUES_PATH, seconds, connections, own)
                else:
                    result["user_values"] = {"error": "the user service showed no voltage of the demo meter"}
            return result
        finally:
            stop(process)
            if meter is not None:
                stop(meter)


def nginx_side(scratch, seconds, connections):
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    if not os.path.exists(nginx):
        return {"error": "nginx is not installed (scripts/setup.sh --bench)"}
    prefix = os.path.join(scratch, "nginx")
    www = os.path.join(prefix, "www")
    os.makedirs(www)
    with open(os.path.join(www, "bench1k.css"), "wb") as f:
        f.write(FILE_BYTES)
    # Run as root, nginx hands its worker to "nobody": the files must be
    # readable by it.
    for folder in (scratch, prefix, www):
        os.chmod(folder, 0o755)
    port = free_port()
    conf = os.path.join(prefix, "nginx.conf")
    with open(conf, "w") as f:
        f.write(f"""worker_processes 1;
daemon off;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    client_body_temp_path {prefix}/body;
    proxy_temp_path {prefix}/proxy;
    fastcgi_temp_path {prefix}/fastcgi;
    uwsgi_temp_path {prefix}/uwsgi;
    scgi_temp_path {prefix}/scgi;
    types {{ text/css css; }}
    server {{
        listen 127.0.0.1:{port};
        root {www};
        location / {{ }}
    }}
}}
""")
    with open(os.path.join(prefix, "stderr.log"), "wb") as log:
        process = subprocess.Popen([nginx, "-p", prefix, "-c", conf, "-e", f"{prefix}/error.log"],
                                   stdout=log, stderr=log)
        try:
            return measure(process, port, "/bench1k.css", lambda: [process.pid] + children_of(process.pid),
                           seconds, connections)
        finally:
            stop(process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("daemon")
    parser.add_argument("demo")
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--connections", type=int, default=8)
    args = parser.parse_args()
    if not shutil.which("wrk"):
        print(json.dumps({"error": "wrk is not installed"}))
        return 1
    scratch = tempfile.mkdtemp(prefix="telvaro-bench-http.")
    try:
        result = {
            "ours": daemon_side(args.daemon, args.demo, scratch, args.seconds, args.connections),
            "nginx": nginx_side(scratch, args.seconds, args.connections),
        }
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
