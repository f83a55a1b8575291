#!/usr/bin/python3
"""A listener of the event traffic for the tests: an HTTP server on
127.0.0.1 at a port the system chooses. It prints "PORT <n>" when ready and,
for each request, one line

    REQ <method> <target> <status answered> <body with newlines as spaces>

The statuses answered are given as arguments, one per request in order; the
last one is repeated (204 when none is given). With "--secret=S" (the secret
a registration handed over) each line ends with " PROOF ok <count>" when the
request's X-Events-Credential proves it with the key of that secret (both
its head and body proofs, checked here with Python's hmac), " PROOF bad"
when it does not, " PROOF none" without one.
"""
import hashlib
import hmac
import http.server
import sys

secrets = [a[len("--secret="):] for a in sys.argv[1:] if a.startswith("--secret=")]
statuses = [int(a) for a in sys.argv[1:] if not a.startswith("--")] or [204]
count = 0


def proof_of(headers, path, body):
    value = headers.get("X-Events-Credential")
    if not value:
        return "none"
    key = hmac.new(secrets[0].encode(), b"events key\n", hashlib.sha256).hexdigest().encode()
    parts = value.split(".")
    if len(parts) != 3 or not parts[0].isdigit():
        return "bad"
    n = parts[0]
    head = hmac.new(key, f"events head\n{n}\n{path}\n{len(body)}".encode(), hashlib.sha256).hexdigest()
    whole = hmac.new(key, f"events body\n{n}\n{path}\n".encode() + body, hashlib.sha256).hexdigest()
    if hmac.compare_digest(head, parts[1]) and hmac.compare_digest(whole, parts[2]):
        return "ok " + n
    return "bad"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_PUT(self):
        global count
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        status = statuses[min(count, len(statuses) - 1)]
        count += 1
        text = body.decode("utf-8", "replace").replace("\r", " ").replace("\n", " ")
        proof = (" PROOF " + proof_of(self.headers, self.path, body)) if secrets else ""
        print("REQ PUT %s %d %s%s" % (self.path, status, text, proof), flush=True)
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
