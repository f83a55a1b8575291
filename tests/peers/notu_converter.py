#!/usr/bin/python3
"""A NOTU converter's JSON interface, for the converter-line tests.

Listens for HTTP on 127.0.0.1 at a port chosen by the system and prints
"PORT <n>" when ready.

  POST /api/v1/login        body {"Username": .., "Password": ..}: with the
                            right user and password 200 {"Token": <token>}
                            (--login-status 204: 204 without a body);
                            otherwise 403. With --digest the login must
                            first pass a Digest challenge (realm "notu").
  GET  /api/v1/device-info  {"SerialNumber", "SerialId", "Model",
                            "Firmware": {"ESP32": ..}} (--info replaces it)
  GET  /api/v1/protocol     {"Protocol", "Port", "Timeout", "TXDelay"}
                            (--protocol-status 500: fails)
  PUT  /api/v1/protocol     the body's members become the protocol set-up
  GET  /api/v1/serial-port  {"Interface", "BaudRate", "DataBits", "Parity",
                            "StopBits"}
  PUT  /api/v1/serial-port  the body's members become the serial set-up

Every /api/v1 request but the login needs "Authorization: <token>" with the
token of the last login; without it the answer is 401 with a Bearer
challenge. The token changes at every login.

Printed on standard output, one line per request once it is decided:
  LOGIN <status> <username as JSON> <password as JSON> <digest 1/0/->
  REQ <method> <path> <token: ok, none or bad>
  PUT <path> <compact JSON of the body>|bad
"""
import argparse
import hashlib
import http.server
import itertools
import json
import socketserver
import sys
import threading

LOCK = threading.Lock()
REALM = "notu"
NONCE = "a1b2c3d4e5"
COUNTER = itertools.count(1)


def say(line):
    with LOCK:
        print(line, flush=True)


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


class State:
    args = None
    token = None
    protocol = {}
    serial = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, payload=None, extra=()):
        body = b"" if payload is None else json.dumps(payload).encode()
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        if status != 204:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status != 204:
            self.wfile.write(body)

    def digest_verdict(self, body):
        value = self.headers.get("Authorization") or ""
        if not value.startswith("Digest "):
            return "-"
        f = {}
        for part in value[len("Digest "):].split(","):
            if "=" in part:
                key, val = part.split("=", 1)
                f[key.strip()] = val.strip().strip('"')
        ha1 = md5(f"{f.get('username')}:{REALM}:{State.args.password}")
        qop = f.get("qop", "")
        if qop == "auth-int":
            ha2 = md5(f"{self.command}:{f.get('uri')}:{hashlib.md5(body).hexdigest()}")
        else:
            ha2 = md5(f"{self.command}:{f.get('uri')}")
        expected = md5(f"{ha1}:{f.get('nonce')}:{f.get('nc')}:{f.get('cnonce')}:{qop}:{ha2}")
        return "1" if f.get("response") == expected and f.get("uri") == self.path else "0"

    def login(self, body):
        verdict = self.digest_verdict(body)
        try:
            member = json.loads(body)
            user, password = member.get("Username"), member.get("Password")
        except ValueError:
            user, password = None, None
        if State.args.digest and verdict != "1":
            say(f"LOGIN 401 {json.dumps(user)} {json.dumps(password)} {verdict}")
            challenge = f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth,auth-int", algorithm=MD5'
            self.answer(401, {"error": "digest"}, [("WWW-Authenticate", challenge)])
            return
        if user != State.args.user or password != State.args.password:
            say(f"LOGIN 403 {json.dumps(user)} {json.dumps(password)} {verdict}")
            self.answer(403, {"error": "credentials"})
            return
        say(f"LOGIN {State.args.login_status} {json.dumps(user)} {json.dumps(password)} {verdict}")
        State.token = "Bearer notu-%d-%s" % (next(COUNTER), hashlib.sha1(body).hexdigest()[:12])
        if State.args.login_status == 204:
            self.answer(204)
        elif State.args.no_token:
            self.answer(200, {"Session": "x"})
        else:
            self.answer(200, {"Token": State.token})

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path == "/api/v1/login" and self.command == "POST":
            self.login(body)
            return
        given = self.headers.get("Authorization")
        verdict = "none" if given is None else ("ok" if State.token and given == State.token else "bad")
        say(f"REQ {self.command} {self.path} {verdict}")
        if verdict != "ok":
            self.answer(401, {"error": "token"}, [("WWW-Authenticate", 'Bearer realm="notu"')])
            return
        if self.command == "PUT":
            try:
                parsed = json.loads(body)
                say(f"PUT {self.path} " + json.dumps(parsed, separators=(",", ":")))
            except ValueError:
                say(f"PUT {self.path} bad")
                self.answer(400, {"error": "json"})
                return
        if self.path == "/api/v1/device-info" and self.command == "GET":
            if State.args.info:
                raw = State.args.info.encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(raw)))
                self.end_headers()
                self.wfile.write(raw)
            else:
                self.answer(200, {"SerialNumber": State.args.serial_number, "SerialId": State.args.serial_id,
                                  "Model": "NOTU-485", "Firmware": {"ESP32": State.args.firmware}})
        elif self.path == "/api/v1/protocol" and self.command == "GET":
            if State.args.protocol_status != 200:
                self.answer(State.args.protocol_status, {"error": "busy"})
            else:
                self.answer(200, State.protocol)
        elif self.path == "/api/v1/protocol" and self.command == "PUT":
            State.protocol.update(parsed)
            self.answer(204)
        elif self.path == "/api/v1/serial-port" and self.command == "GET":
            self.answer(200, State.serial)
        elif self.path == "/api/v1/serial-port" and self.command == "PUT":
            State.serial.update(parsed)
            self.answer(204)
        else:
            self.answer(404, {"error": "path"})

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--digest", action="store_true")
    parser.add_argument("--login-status", type=int, default=200)
    parser.add_argument("--no-token", action="store_true")
    parser.add_argument("--serial-id", type=int, default=872)
    parser.add_argument("--serial-number", default="NT-000417")
    parser.add_argument("--firmware", default="1.4.2")
    parser.add_argument("--info", default="")
    parser.add_argument("--protocol", default="ModbusTCP")
    parser.add_argument("--port", type=int, default=502)
    parser.add_argument("--timeout", type=int, default=150)
    parser.add_argument("--txdelay", type=int, default=7)
    parser.add_argument("--protocol-status", type=int, default=200)
    parser.add_argument("--interface", default="485")
    parser.add_argument("--baudrate", type=int, default=38400)
    parser.add_argument("--parity", default="Even")
    State.args = parser.parse_args()
    State.protocol = {"Protocol": State.args.protocol, "Port": State.args.port, "Timeout": State.args.timeout,
                      "TXDelay": State.args.txdelay}
    State.serial = {"Interface": State.args.interface, "BaudRate": State.args.baudrate, "DataBits": 8,
                    "Parity": State.args.parity, "StopBits": 1}
    server = Server(("127.0.0.1", 0), Handler)
    say(f"PORT {server.server_address[1]}")
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
