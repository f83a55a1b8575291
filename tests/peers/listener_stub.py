#!/usr/bin/python3
"""A listener of the event traffic for the tests: an HTTP server on
127.0.0.1 at a port the system chooses. It prints "PORT <n>" when ready and,
for each request, one line

    REQ <method> <target> <status answered> <body with newlines as spaces>

The statuses answered are given as arguments, one per request in order; the
last one is repeated (204 when none is given).
"""
import http.server
import sys

statuses = [int(a) for a in sys.argv[1:]] or [204]
count = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_PUT(self):
        global count
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        status = statuses[min(count, len(statuses) - 1)]
        count += 1
        text = body.decode("utf-8", "replace").replace("\r", " ").replace("\n", " ")
        print("REQ PUT %s %d %s" % (self.path, status, text), flush=True)
        self.send_response(status)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_POST = do_PUT

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
