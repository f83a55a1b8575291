#!/usr/bin/python3
"""An HTTP/1.1 server for the tests of the outgoing client and the streaming
forwarder: each path answers one way, good or bad. It listens on 127.0.0.1
on a port the system chooses, prints "PORT <n>" when ready, and prints one
line per request received:

    REQ <method> <raw target> <authorization scheme or -> <qop or -> <verified: 1/0/->

Digest credentials are checked with hashlib (user "u", password "p", realm
"fixture"), independently of the system's own code.

Paths:
  /digest-ok      401 with a Digest challenge until a valid answer, then 200 "granted"
  /digest-always  401 with a Digest challenge, always
  /basic          401 with a Basic challenge
  /mixedcase      lower- and mixed-case header names, body "hello"
  /chunked        "hello " and "world" in two chunks
  /deflate-zlib   "compressed text" deflated in the zlib format, with a length
  /deflate-raw    the same as raw deflate
  /deflate-chunked the zlib form, chunked
  /badchunk       a chunk size line "zz"
  /nohead         a head without its blank line, then the connection closes
  /silent         nothing at all until the client goes
  /echo           the raw request target as the body
  /stream?parts=3&quoted=0|1&delay=<ms>&boundary=<text>|none
                  a multipart stream of XML parts <part n="i"/>; delay waits
                  before the head
  /stream-401     Digest challenge first (qop auth-int checked), then /stream
  /notfound       404
  /peer           200 with the client's port as the body (the same port on
                  two requests: one kept-alive connection)
  /gateway-timeout 504 with a body
  /see-other      303 with a body and a Location
  /services/events/producer.xml, /services/user/producer.xml,
  /services/user/testProducer.xml
                  204, as a listener of the server's events answers
"""
import hashlib
import http.server
import socketserver
import sys
import threading
import time
import urllib.parse
import zlib

REALM = "fixture"
USER = "u"
PASSWORD = "p"
NONCE = "6f1c0de2a9b7"
OPAQUE = "0a0b0c"
LOCK = threading.Lock()


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def parse_digest(value):
    fields = {}
    rest = value[len("Digest "):]
    for part in rest.split(","):
        if "=" not in part:
            continue
        key, val = part.split("=", 1)
        fields[key.strip()] = val.strip().strip('"')
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def check_digest(self, body):
        value = self.headers.get("Authorization") or ""
        if not value.startswith("Digest "):
            return value.split(" ")[0] if value else "-", "-", "-"
        f = parse_digest(value)
        ha1 = md5(f"{f.get('username')}:{REALM}:{PASSWORD}")
        qop = f.get("qop", "-")
        if qop == "auth-int":
            ha2 = md5(f"{self.command}:{f.get('uri')}:{hashlib.md5(body).hexdigest()}")
        else:
            ha2 = md5(f"{self.command}:{f.get('uri')}")
        expected = md5(f"{ha1}:{f.get('nonce')}:{f.get('nc')}:{f.get('cnonce')}:{qop}:{ha2}")
        ok = f.get("username") == USER and f.get("response") == expected and f.get("uri") == self.path
        return "Digest", qop, "1" if ok else "0"

    def note(self, scheme, qop, verified):
        with LOCK:
            print(f"REQ {self.command} {self.path} {scheme} {qop} {verified}", flush=True)

    def send_plain(self, status, body, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def challenge(self, scheme="Digest"):
        if scheme == "Digest":
            value = f'Digest realm="{REALM}", nonce="{NONCE}", opaque="{OPAQUE}", qop="auth,auth-int", algorithm=MD5'
        else:
            value = f'Basic realm="{REALM}"'
        self.send_plain(401, b"denied", [("WWW-Authenticate", value)])

    def raw(self, data):
        self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = True

    def stream(self, query):
        parts = int(query.get("parts", ["3"])[0])
        delay = int(query.get("delay", ["0"])[0])
        quoted = query.get("quoted", ["0"])[0] == "1"
        boundary = query.get("boundary", ["simple boundary"])[0]
        if delay:
            time.sleep(delay / 1000.0)
        if boundary == "none":
            content_type = "multipart/mixed"
        elif quoted:
            content_type = f'multipart/mixed; boundary="{boundary}"'
        else:
            content_type = f"multipart/mixed; boundary={boundary}"
        head = f"HTTP/1.1 200 OK\r\nContent-type: {content_type}\r\nConnection: close\r\n\r\n"
        out = head.encode()
        for i in range(1, parts + 1):
            out += f'\r\n--{boundary}\r\nContent-type: text/xml\r\n\r\n<?xml version="1.0"?><part n="{i}"/>'.encode()
        out += f"\r\n--{boundary}--".encode()
        self.raw(out)

    def handle_any(self):
        body = self.body()
        scheme, qop, verified = self.check_digest(body)
        self.note(scheme, qop, verified)
        url = urllib.parse.urlsplit(self.path)
        path, query = url.path, urllib.parse.parse_qs(url.query)
        if path == "/digest-ok":
            if verified == "1":
                self.send_plain(200, b"granted")
            else:
                self.challenge()
        elif path == "/digest-always":
            self.challenge()
        elif path == "/basic":
            self.challenge("Basic")
        elif path == "/mixedcase":
            self.raw(b"HTTP/1.1 200 OK\r\ncontent-length: 5\r\nX-Extra: y\r\n\r\nhello")
        elif path == "/chunked":
            self.raw(b"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: Chunked\r\n\r\n6\r\nhello \r\n5\r\nworld\r\n0\r\n\r\n")
        elif path in ("/deflate-zlib", "/deflate-raw", "/deflate-chunked"):
            text = b"compressed text " * 20
            if path == "/deflate-raw":
                c = zlib.compressobj(wbits=-15)
                data = c.compress(text) + c.flush()
            else:
                data = zlib.compress(text)
            if path == "/deflate-chunked":
                half = len(data) // 2
                chunks = b"".join(b"%x\r\n%s\r\n" % (len(p), p) for p in (data[:half], data[half:]))
                self.raw(b"HTTP/1.1 200 OK\r\nContent-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n"
                         + chunks + b"0\r\n\r\n")
            else:
                self.send_plain(200, data, [("Content-Encoding", "deflate")])
        elif path == "/badchunk":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n")
        elif path == "/nohead":
            self.raw(b"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n")
        elif path == "/silent":
            try:
                while self.rfile.read(1):
                    pass
            except OSError:
                pass
            self.close_connection = True
        elif path == "/echo":
            self.send_plain(200, self.path.encode())
        elif path == "/stream":
            self.stream(query)
        elif path == "/stream-401":
            if verified == "1" and qop == "auth-int":
                self.stream(query)
            else:
                self.challenge()
        elif path == "/peer":
            self.send_plain(200, str(self.client_address[1]).encode())
        elif path == "/gateway-timeout":
            self.send_plain(504, b"upstream too slow")
        elif path == "/see-other":
            self.send_plain(303, b"moved elsewhere", [("Location", "/echo")])
        elif path in ("/services/events/producer.xml", "/services/user/producer.xml",
                      "/services/user/testProducer.xml"):
            self.raw(b"HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")
        else:
            self.send_plain(404, b"missing")

    do_GET = handle_any
    do_PUT = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
