#!/usr/bin/python3
"""A stand-in for the server's own charge-point authorisation service: it
takes PUTs on 127.0.0.1 at a port the system chooses, prints "PORT <n>" when
ready and, for each request, one line

    REQ <method> <path> <authorization scheme or -> <body on one line>

and answers as --answer says:
  name=<text>   200, "authorizedDevices" with a first device of another name
                and a second one named <text>
  id=<text>     200, "authorizedDevices" whose second device has the id
                <text> and an empty name
  refuse        200, "authorizedDevices" naming another device only
  devices       200, a root "devices" naming every device asked for
  empty         200 with an empty body
  malformed     200 with a body that is no XML
  status=<n>    that status with an empty body
  silent        reads the request and never answers
"""
import argparse
import http.server
import socketserver
import sys
import threading
import time

LOCK = threading.Lock()


def devices_xml(root, entries):
    body = "".join(f"<device><name>{n}</name><id>{i}</id></device>" for n, i in entries)
    return f'<?xml version="1.0" encoding="UTF-8"?><{root}>{body}</{root}>'.encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    answer = "refuse"

    def log_message(self, *args):
        pass

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_PUT(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        scheme = (self.headers.get("Authorization") or "-").split(" ")[0]
        text = body.decode("utf-8", "replace").replace("\n", " ").replace("\r", " ")
        with LOCK:
            print(f"REQ {self.command} {self.path} {scheme} {text}", flush=True)
        kind, _, value = self.answer.partition("=")
        if kind == "name":
            self.reply(200, devices_xml("authorizedDevices", [("other", "x-1"), (value, "x-2")]))
        elif kind == "id":
            self.reply(200, devices_xml("authorizedDevices", [("other", "x-1"), ("", value)]))
        elif kind == "refuse":
            self.reply(200, devices_xml("authorizedDevices", [("other", "x-1")]))
        elif kind == "devices":
            self.reply(200, devices_xml("devices", [("", "")]))
        elif kind == "empty":
            self.reply(200, b"")
        elif kind == "malformed":
            self.reply(200, b"<authorizedDevices><device>")
        elif kind == "status":
            self.reply(int(value), b"")
        elif kind == "silent":
            time.sleep(3600)
        else:
            self.reply(500, b"")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", default="refuse")
    args = parser.parse_args()
    Handler.answer = args.answer
    server = Server(("127.0.0.1", 0), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
