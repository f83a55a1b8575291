#!/usr/bin/python3
"""A converter whose set-up is served over HTTP, for the converter-line tests.

Listens for HTTP on 127.0.0.1 and for the network text on UDP 127.0.0.1,
both on ports chosen by the system, and prints "PORT <http> <udp>" when
ready. With --user every request must carry a valid Digest answer (realm
"converter", checked here with hashlib; qop auth and auth-int); without
--user nothing is asked.

  GET  /setup.cgi    the set-up JSON (--setup, or the default below)
  POST /setup.cgi    a body "setup=<percent-encoded JSON>"; the JSON becomes
                     the set-up (--keep-setup: it does not)
  GET  /device-id    the four-line identification text (--device-id; with
                     --no-device-id 404)
  POST /upgrade.cgi  the firmware image; answers --upgrade-status (200)

  --garbage-path P   answers P with 200 and bytes that are neither JSON nor
                     the identification lines
  --hang-path P      reads a request of P and never answers

UDP: a datagram "SET_ETH|..." is logged; the next --fail-after-seteth N
reads of /setup.cgi answer 503.

Every request is printed on standard output, once it is decided:
  REQ <method> <path> <digest: 1 valid, 0 invalid, - none> <monotonic ms>
  SETUP <raw body>                  (a POST to /setup.cgi, then)
  SETUPJSON <compact JSON>|bad      (the decoded body as json reads it)
  UPGRADE <length> <sha256 hex>
  SETETH <monotonic ms> <text>
"""
import argparse
import hashlib
import http.server
import json
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

REALM = "converter"
NONCE = "c0ffee0d15ea5e"
LOCK = threading.Lock()

DEFAULT_SETUP = {
    "network": {"ip": "192.168.1.50", "netmask": "255.255.255.0", "gateway": "192.168.1.1"},
    "serial": {"interface": 485, "baudrate": 9600, "databits": 8, "parity": "e", "stopbits": 1},
    "protocol": {"protocol": "modbustcp", "tcpudp_port": 502},
}


def now_ms():
    return int(time.monotonic() * 1000)


def say(line):
    with LOCK:
        print(line, flush=True)


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


class State:
    args = None
    setup_text = json.dumps(DEFAULT_SETUP)
    fail_reads = 0


def parse_digest(value):
    fields = {}
    for part in value[len("Digest "):].split(","):
        if "=" in part:
            key, val = part.split("=", 1)
            fields[key.strip()] = val.strip().strip('"')
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def digest(self, body):
        value = self.headers.get("Authorization") or ""
        if not value.startswith("Digest "):
            return "-"
        f = parse_digest(value)
        ha1 = md5(f"{f.get('username')}:{REALM}:{State.args.password}")
        qop = f.get("qop", "")
        if qop == "auth-int":
            ha2 = md5(f"{self.command}:{f.get('uri')}:{hashlib.md5(body).hexdigest()}")
        else:
            ha2 = md5(f"{self.command}:{f.get('uri')}")
        if qop:
            expected = md5(f"{ha1}:{f.get('nonce')}:{f.get('nc')}:{f.get('cnonce')}:{qop}:{ha2}")
        else:
            expected = md5(f"{ha1}:{f.get('nonce')}:{ha2}")
        ok = (f.get("username") == State.args.user and f.get("realm") == REALM and f.get("nonce") == NONCE
              and f.get("uri") == self.path and f.get("response") == expected)
        return "1" if ok else "0"

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        verdict = self.digest(body)
        say(f"REQ {self.command} {self.path} {verdict} {now_ms()}")
        if State.args.user and verdict != "1":
            challenge = f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth,auth-int", algorithm=MD5'
            self.answer(401, b"denied", [("WWW-Authenticate", challenge)])
            return
        if self.path == State.args.hang_path:
            # Reads the request and never answers (until the test ends it).
            threading.Event().wait()
        if self.path == State.args.garbage_path:
            self.answer(200, b"\x00\xff{not json, not lines")
            return
        if self.path == "/setup.cgi" and self.command == "GET":
            if State.fail_reads > 0:
                State.fail_reads -= 1
                self.answer(503, b"busy")
                return
            self.answer(200, State.setup_text.encode(), [("Content-Type", "application/json")])
        elif self.path == "/setup.cgi" and self.command == "POST":
            raw = body.decode("latin-1")
            say(f"SETUP {raw}")
            try:
                if not raw.startswith("setup="):
                    raise ValueError("no setup=")
                decoded = urllib.parse.unquote(raw[len("setup="):])
                parsed = json.loads(decoded)
                say("SETUPJSON " + json.dumps(parsed, separators=(",", ":")))
                if not State.args.keep_setup:
                    State.setup_text = decoded
                self.answer(200, b"ok")
            except ValueError:
                say("SETUPJSON bad")
                self.answer(400, b"bad")
        elif self.path == "/device-id" and self.command == "GET":
            if State.args.no_device_id:
                self.answer(404, b"missing")
            else:
                self.answer(200, State.args.device_id.encode("utf-8"))
        elif self.path == "/upgrade.cgi" and self.command == "POST":
            say(f"UPGRADE {len(body)} {hashlib.sha256(body).hexdigest()}")
            self.answer(State.args.upgrade_status, b"")
        else:
            self.answer(404, b"missing")

    do_GET = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def serve_udp(sock):
    while True:
        data, _ = sock.recvfrom(2048)
        text = data.decode("latin-1")
        say(f"SETETH {now_ms()} {text}")
        if text.startswith("SET_ETH|"):
            State.fail_reads = State.args.fail_after_seteth


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--setup", default="")
    parser.add_argument("--keep-setup", action="store_true")
    parser.add_argument("--device-id", default="LELUN+ 4\nTelvaro\n2.15\n2026-01-01 10:00\n")
    parser.add_argument("--no-device-id", action="store_true")
    parser.add_argument("--upgrade-status", type=int, default=200)
    parser.add_argument("--fail-after-seteth", type=int, default=0)
    parser.add_argument("--garbage-path", default="")
    parser.add_argument("--hang-path", default="")
    State.args = parser.parse_args()
    if State.args.setup:
        State.setup_text = State.args.setup

    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 0))
    threading.Thread(target=serve_udp, args=(udp,), daemon=True).start()
    server = Server(("127.0.0.1", 0), Handler)
    say(f"PORT {server.server_address[1]} {udp.getsockname()[1]}")
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
