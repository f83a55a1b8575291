#!/usr/bin/python3
"""Sends one PUT whose Digest Authorization declares qop "auth-int" (RFC 2617,
MD5, the body's digest in the answer), computed with hashlib. The nonce and
opaque value come from a first request without credentials.

Usage: digest_auth_int_put.py URL USER PASSWORD CONTENT_TYPE < BODY

Prints the status code of the PUT.

DIGEST_NONCE and DIGEST_OPAQUE in the environment replace the challenge's
values in the answer (a forged or foreign one). With DIGEST_HEAD_FIRST set,
the PUT's head is sent alone and the body only when no answer has come
within DIGEST_HEAD_WAIT seconds (default 20); the status is then followed by
" before body" or " after body", telling which it answered, and " closed"
or " open", telling whether the server then ended the connection.
"""
import hashlib
import http.client
import os
import re
import select
import socket
import sys
import urllib.parse


def md5(data):
    return hashlib.md5(data if isinstance(data, bytes) else data.encode("utf-8")).hexdigest()


def status_of(sock):
    """The status code of the answer that comes on the socket."""
    data = b""
    while b"\r\n" not in data:
        piece = sock.recv(4096)
        if not piece:
            return "closed"
        data += piece
    return data.split(b" ", 2)[1].decode("ascii")


def head_first(parts, uri, header, content_type, body, wait):
    """Sends the head, then the body only if no answer came within wait."""
    sock = socket.create_connection((parts.hostname, parts.port), timeout=60)
    head = (f"PUT {uri} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
            f"Authorization: {header}\r\nContent-Type: {content_type}\r\n"
            f"Content-Length: {len(body)}\r\n\r\n")
    sock.sendall(head.encode("ascii"))
    readable, _, _ = select.select([sock], [], [], wait)
    if readable:
        answer = status_of(sock) + " before body"
    else:
        sock.sendall(body)
        answer = status_of(sock) + " after body"
    # Whether the server then ends the connection.
    try:
        while sock.recv(4096):
            pass
        answer += " closed"
    except socket.timeout:
        answer += " open"
    sock.close()
    return answer


def main():
    url, user, password, content_type = sys.argv[1:5]
    body = sys.stdin.buffer.read()
    parts = urllib.parse.urlsplit(url)
    uri = parts.path + ("?" + parts.query if parts.query else "")
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    connection.request("PUT", uri)
    first = connection.getresponse()
    first.read()
    challenge = first.getheader("WWW-Authenticate") or ""
    connection.close()
    nonce = os.environ.get("DIGEST_NONCE") or re.search(r'nonce="([^"]*)"', challenge).group(1)
    opaque = os.environ.get("DIGEST_OPAQUE") or re.search(r'opaque="([^"]*)"', challenge).group(1)
    realm = "Telvaro"
    nc = "00000001"
    cnonce = os.urandom(8).hex()
    ha1 = md5(f"{user}:{realm}:{password}")
    ha2 = md5(f"PUT:{uri}:{md5(body)}")
    response = md5(f"{ha1}:{nonce}:{nc}:{cnonce}:auth-int:{ha2}")
    header = (f'Digest username="{user}", realm="{realm}", nonce="{nonce}", uri="{uri}", '
              f'algorithm=MD5, response="{response}", opaque="{opaque}", qop=auth-int, nc={nc}, '
              f'cnonce="{cnonce}"')
    if os.environ.get("DIGEST_HEAD_FIRST"):
        print(head_first(parts, uri, header, content_type, body,
                         float(os.environ.get("DIGEST_HEAD_WAIT") or "20")))
        return
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    connection.request("PUT", uri, body=body,
                       headers={"Authorization": header, "Content-Type": content_type})
    answer = connection.getresponse()
    answer.read()
    print(answer.status)
    connection.close()


if __name__ == "__main__":
    main()
