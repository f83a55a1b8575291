#!/usr/bin/python3
"""A scripted server of this kind, as a remote-engine driver sees it. It
listens on 127.0.0.1 (port 0, or "--port N"), prints "PORT <n>" when ready
and appends to the "--log" file, per request:

    REQ <method> <raw target> <auth: digest-ok | digest-bad | basic | none>
    BODY <body with "\\" as "\\\\" and line feeds as "\\n">   (PUT and POST)

Every request needs a valid Digest answer (user "--user", password
"--password", realm "Telvaro", checked with hashlib); the first try gets the
challenge.

  GET  /device-id                   "--device", "Maker", "--version", date,
                                    one line each; after a firmware POST the
                                    version is "--new-version"
  GET  /services/system/status.xml  <status> with deviceId, eventId,
                                    calculatedVariablesId, reportId
  GET  /services/user/values.xml    one <variable> per "var" parameter known
                                    from "--value ID=TEXT" (split at the last "="); "--values cut"
                                    breaks the body off, "--values junk"
                                    answers text that is no XML
  PUT  /services/devices/forceVariables.xml
                                    the statuses of "--force-status" in turn
                                    (the last one repeats), default 204,
                                    after "--force-delay" ms
  PUT  /services/events/listener.xml
                                    the statuses of "--listener-status" in
                                    turn (the last one repeats), default
                                    "--put-status"
  PUT  /services/auth/authorizationServer.xml,
       /services/values/resetValues.xml, /services/events/acknowledge.xml
                                    "--put-status", default 204; a reset
                                    after "--force-delay" ms, as a forcing
  GET  /services/system/system.conf the text of "--system-conf" (a file)
  PUT  /services/system/system.conf 204
  POST /services/system/firmware.upgrade 200
  GET  /services/system/guids.xml   fixed configuration stamps, unless
                                    "--serve" gives a file of that name
  GET  any other path, with "--serve DIR": the file of DIR named by the
                                    path's last part ("varInfo.xml"), or by
                                    the last part, "@" and the query's "id"
                                    ("varInfo.xml@A1") when that file
                                    exists; read at each request. A file
                                    of that name plus ".status" holds
                                    statuses, one a line, given in turn to
                                    the requests (the last one repeats);
                                    a status other than 200 has no body
                                    (a 401 has the Digest challenge)

With "--hold FILE", a request that comes while FILE exists is read and
waits, unanswered, until FILE is gone (as a stopped server's system keeps
it waiting); it is then logged and answered. Its wait is noted at once as
"HELD <method> <raw target>", so that a test knows an exchange is held.

With "--refuse FILE", while FILE exists every request is refused with 401
and the Digest challenge, as a server whose users no longer hold the
login; nothing else of the server changes (its stamps stay).

With "--endless NAME" (repeatable), a GET of /services/devices/NAME
announces a body of 1 GiB and sends its meter and then devices "F1",
"F2", ... as fast as they are read, until the client closes (an "ENDLESS
<NAME> <bytes sent>" line is logged then): for "devices.xml" a group each,
for "devicesSelectionInfo.xml" a device each with its guid (G1, G2, ...),
after the stamps of its status.

With "--drip FILE", once FILE exists every answer sends its head whole and
then its body one byte every 1.5 s, as a building that drips would.
"""
import argparse
import hashlib
import hmac
import http.server
import os
import socketserver
import sys
import threading
import time
import urllib.parse
from xml.sax.saxutils import escape

REALM = "Telvaro"
NONCE = "4be1c77a90d3"
LOCK = threading.Lock()
STATE = {"firmware": False, "force": 0, "listener": 0}


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def parse_digest(value):
    fields = {}
    for part in value[len("Digest "):].split(","):
        if "=" in part:
            key, val = part.split("=", 1)
            fields[key.strip()] = val.strip().strip('"')
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    options = None

    def log_message(self, *args):
        pass

    def note(self, text):
        with LOCK:
            with open(self.options.log, "a", encoding="utf-8") as f:
                f.write(text + "\n")

    def auth(self, body):
        value = self.headers.get("Authorization") or ""
        if value.startswith("Basic"):
            return "basic"
        if not value.startswith("Digest "):
            return "none"
        f = parse_digest(value)
        ha1 = md5(f"{f.get('username')}:{REALM}:{self.options.password}")
        qop = f.get("qop", "")
        if qop == "auth-int":
            ha2 = md5(f"{self.command}:{f.get('uri')}:{hashlib.md5(body).hexdigest()}")
        else:
            ha2 = md5(f"{self.command}:{f.get('uri')}")
        if qop:
            expected = md5(f"{ha1}:{f.get('nonce')}:{f.get('nc')}:{f.get('cnonce')}:{qop}:{ha2}")
        else:
            expected = md5(f"{ha1}:{f.get('nonce')}:{ha2}")
        ok = (f.get("username") == self.options.user and f.get("response") == expected
              and f.get("uri") == self.path)
        return "digest-ok" if ok else "digest-bad"

    def send(self, status, body=b"", extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.options.drip and os.path.exists(self.options.drip):
            self.note(f"DRIP {self.path}")
            self.wfile.flush()
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1.5)
            return
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.options.hold and os.path.exists(self.options.hold):
            self.note(f"HELD {self.command} {self.path}")
        while self.options.hold and os.path.exists(self.options.hold):
            time.sleep(0.02)
        auth = self.auth(body)
        self.note(f"REQ {self.command} {self.path} {auth}")
        if self.command in ("PUT", "POST"):
            text = body.decode("utf-8", "replace").replace("\\", "\\\\").replace("\n", "\\n")
            self.note(f"BODY {text}")
        if auth != "digest-ok" or (self.options.refuse and os.path.exists(self.options.refuse)):
            challenge = f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth,auth-int", algorithm=MD5'
            self.send(401, b"denied", [("WWW-Authenticate", challenge)])
            return
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        o = self.options
        if path.endswith("/listener.xml"):
            # The key of the events deliveries that this registration's
            # Digest login agrees, as the registered server works it out.
            f = parse_digest(self.headers.get("Authorization"))
            ha1 = md5(f"{f.get('username')}:{REALM}:{o.password}")
            key = hmac.new(ha1.encode(), f"events key\n{f.get('nonce')}\n{f.get('cnonce')}\n{f.get('nc')}"
                           .encode(), hashlib.sha256).hexdigest()
            self.note(f"KEY {key}")
        if self.command == "GET" and path == "/device-id":
            version = o.new_version if STATE["firmware"] else o.version
            self.send(200, f"{o.device}\nMaker\n{version}\n01012024120000\n".encode())
        elif self.command == "GET" and path == "/services/system/status.xml":
            self.send(200, b"<status><deviceId>d1</deviceId><eventId>e1</eventId>"
                           b"<calculatedVariablesId>c1</calculatedVariablesId>"
                           b"<reportId>r1</reportId></status>")
        elif self.command == "GET" and path == "/services/user/values.xml":
            self.values(url.query)
        elif self.command == "PUT" and path == "/services/devices/forceVariables.xml":
            statuses = o.force_status
            time.sleep(o.force_delay / 1000.0)
            with LOCK:
                index = min(STATE["force"], len(statuses) - 1)
                STATE["force"] += 1
            self.send(statuses[index])
        elif self.command == "PUT" and path == "/services/events/listener.xml" and o.listener_status:
            with LOCK:
                index = min(STATE["listener"], len(o.listener_status) - 1)
                STATE["listener"] += 1
            self.send(o.listener_status[index])
        elif self.command == "PUT" and path == "/services/values/resetValues.xml":
            time.sleep(o.force_delay / 1000.0)
            self.send(o.put_status)
        elif self.command == "PUT" and path in ("/services/events/listener.xml",
                                                "/services/auth/authorizationServer.xml",
                                                "/services/events/acknowledge.xml"):
            self.send(o.put_status)
        elif self.command == "GET" and path == "/services/system/system.conf":
            with open(o.system_conf, "rb") as f:
                self.send(200, f.read())
        elif self.command == "PUT" and path == "/services/system/system.conf":
            self.send(204)
        elif self.command == "POST" and path == "/services/system/firmware.upgrade":
            STATE["firmware"] = True
            self.send(200)
        elif self.command == "GET" and path.rsplit("/", 1)[0] == "/services/devices" and \
                path.rsplit("/", 1)[1] in o.endless:
            self.endless(path.rsplit("/", 1)[1])
        elif self.command == "GET" and o.serve and self.serve(url):
            pass
        elif self.command == "GET" and path == "/services/system/guids.xml":
            self.send(200, b"<guids><commsystem>c0</commsystem><events>e0</events>"
                           b"<calculatedVariables>v0</calculatedVariables><authoritation>a0"
                           b"</authoritation><devices>d0</devices><devicesTree>t0</devicesTree></guids>")
        else:
            self.send(404, b"missing")

    def serve(self, url):
        name = url.path.rsplit("/", 1)[-1]
        ids = urllib.parse.parse_qs(url.query.replace("?", "&")).get("id", [])
        if ids and os.path.exists(os.path.join(self.options.serve, name + "@" + ids[0])):
            name = name + "@" + ids[0]
        path = os.path.join(self.options.serve, name)
        status_file = path + ".status"
        status = 200
        if os.path.exists(status_file):
            with open(status_file, encoding="utf-8") as f:
                statuses = [int(x) for x in f.read().split()]
            with LOCK:
                index = STATE.setdefault("served:" + name, 0)
                STATE["served:" + name] = index + 1
            if statuses:
                status = statuses[min(index, len(statuses) - 1)]
        if status != 200:
            # A refused login comes with a new challenge, as a server of
            # this kind answers it.
            extra = [("WWW-Authenticate", f'Digest realm="{REALM}", nonce="{NONCE}", qop="auth,auth-int", '
                      'algorithm=MD5')] if status == 401 else []
            self.send(status, b"", extra)
            return True
        if not os.path.exists(path):
            return False
        with open(path, "rb") as f:
            self.send(200, f.read())
        return True

    def endless(self, name):
        if name == "devices.xml":
            head = b"<devices><group><id>Meter</id><name>Main</name></group>"
            item = b"<group><id>F%d</id></group>"
        else:
            head = (b"<devicesSelectionInfo><deviceId>d1</deviceId><eventId>e1</eventId>"
                    b"<calculatedVariablesId>c1</calculatedVariablesId><devices><device><id>Meter</id>"
                    b"<guid>G0</guid><type>GMODBUS</type><scada>T</scada></device>")
            item = b"<device><id>F%d</id><guid>G%d</guid><type>GMODBUS</type><scada>T</scada></device>"
        self.send_response(200)
        self.send_header("Content-Length", str(1 << 30))
        self.end_headers()
        sent = 0
        try:
            piece = head
            n = 0
            while sent < (1 << 30):
                self.wfile.write(piece)
                sent += len(piece)
                piece = b"".join(item % ((n + i,) * item.count(b"%d")) for i in range(1, 1001))
                n += 1000
        except OSError:
            pass
        self.close_connection = True
        self.note(f"ENDLESS {name} {sent}")

    def values(self, query):
        mode = self.options.values
        if mode == "junk":
            self.send(200, b"this is no XML at all")
            return
        out = "<values>"
        for part in query.replace("&", "?").split("?"):
            key, _, value = part.partition("=")
            name = urllib.parse.unquote(value)
            if key == "var" and name in self.options.table:
                out += f"<variable><id>{escape(name)}</id><value>{escape(self.options.table[name])}</value></variable>"
        out += "</values>"
        data = out.encode()
        if mode == "cut":
            # The head promises more than comes: the body breaks off.
            self.send_response(200)
            self.send_header("Content-Length", str(len(data) + 40))
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            return
        self.send(200, data)

    do_GET = handle_any
    do_PUT = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", required=True)
    parser.add_argument("--user", default="u")
    parser.add_argument("--password", default="p")
    parser.add_argument("--device", default="telvaro")
    parser.add_argument("--version", default="1.0")
    parser.add_argument("--new-version", default="2.0")
    parser.add_argument("--value", action="append", default=[])
    parser.add_argument("--values", default="ok", choices=["ok", "cut", "junk"])
    parser.add_argument("--force-status", default="204")
    parser.add_argument("--force-delay", type=int, default=0)
    parser.add_argument("--put-status", type=int, default=204)
    parser.add_argument("--listener-status", default="")
    parser.add_argument("--system-conf", default="/dev/null")
    parser.add_argument("--serve", default="")
    parser.add_argument("--drip", default="")
    parser.add_argument("--endless", action="append", default=[])
    parser.add_argument("--hold", default="")
    parser.add_argument("--refuse", default="")
    options = parser.parse_args()
    options.table = dict(v.rsplit("=", 1) for v in options.value)
    options.force_status = [int(s) for s in options.force_status.split(",")]
    options.listener_status = [int(s) for s in options.listener_status.split(",") if s]
    Handler.options = options
    server = Server(("127.0.0.1", options.port), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
