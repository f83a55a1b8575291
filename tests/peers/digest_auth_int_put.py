#!/usr/bin/python3
"""Sends one PUT whose Digest Authorization declares qop "auth-int" (RFC 2617,
MD5, the body's digest in the answer), computed with hashlib. The nonce and
opaque value come from a first request without credentials.

Usage: digest_auth_int_put.py URL USER PASSWORD CONTENT_TYPE < BODY

Prints the status code of the PUT.

DIGEST_NONCE and DIGEST_OPAQUE in the environment replace the challenge's
values in the answer (a forged or foreign one). DIGEST_METHOD sends another
method than PUT (POST); DIGEST_QOP=auth sends an answer that does not cover
the body; DIGEST_NO_LOGIN sends no Authorization at all; DIGEST_REPLAY
(with qop "auth") sends the same answer first on a request without a body,
then again on the one with the body, as a captured header would be.

With DIGEST_HEAD_FIRST set, the head is sent alone and the body only when
no answer has come within DIGEST_HEAD_WAIT seconds (default 20); the status
is then followed by " before body" or " after body", telling which it
answered, and " closed" when the answer said "Connection: close" and the
server then ended the connection, " closed unannounced" when it ended it
without saying so, or " open".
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


def answer_head(sock):
    """The status code and the head of the answer that comes on the socket."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = sock.recv(4096)
        if not piece:
            return "closed", ""
        data += piece
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    return head.split(" ", 2)[1], head


def request_head(method, parts, uri, header, content_type, length):
    login = f"Authorization: {header}\r\n" if header else ""
    return (f"{method} {uri} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
            f"{login}Content-Type: {content_type}\r\nContent-Length: {length}\r\n\r\n").encode("ascii")


def head_first(method, parts, uri, header, content_type, body, wait):
    """Sends the head, then the body only if no answer came within wait."""
    sock = socket.create_connection((parts.hostname, parts.port), timeout=60)
    sock.sendall(request_head(method, parts, uri, header, content_type, len(body)))
    readable, _, _ = select.select([sock], [], [], wait)
    if readable:
        status, head = answer_head(sock)
        answer = status + " before body"
    else:
        sock.sendall(body)
        status, head = answer_head(sock)
        answer = status + " after body"
    # Whether the server then ends the connection, and said it would.
    try:
        while sock.recv(4096):
            pass
        announced = "\r\nconnection: close" in head.lower()
        answer += " closed" if announced else " closed unannounced"
    except socket.timeout:
        answer += " open"
    sock.close()
    return answer


def use_once(method, parts, uri, header, content_type):
    """Sends the answer on a request without a body and reads its answer."""
    sock = socket.create_connection((parts.hostname, parts.port), timeout=60)
    sock.sendall(request_head(method, parts, uri, header, content_type, 0))
    answer_head(sock)
    sock.close()


def main():
    url, user, password, content_type = sys.argv[1:5]
    body = sys.stdin.buffer.read()
    parts = urllib.parse.urlsplit(url)
    uri = parts.path + ("?" + parts.query if parts.query else "")
    method = os.environ.get("DIGEST_METHOD") or "PUT"
    qop = os.environ.get("DIGEST_QOP") or "auth-int"
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    connection.request(method, uri)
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
    ha2 = md5(f"{method}:{uri}:{md5(body)}") if qop == "auth-int" else md5(f"{method}:{uri}")
    response = md5(f"{ha1}:{nonce}:{nc}:{cnonce}:{qop}:{ha2}")
    header = (f'Digest username="{user}", realm="{realm}", nonce="{nonce}", uri="{uri}", '
              f'algorithm=MD5, response="{response}", opaque="{opaque}", qop={qop}, nc={nc}, '
              f'cnonce="{cnonce}"')
    if os.environ.get("DIGEST_NO_LOGIN"):
        header = ""
    if os.environ.get("DIGEST_REPLAY"):
        use_once(method, parts, uri, header, content_type)
    if os.environ.get("DIGEST_HEAD_FIRST"):
        print(head_first(method, parts, uri, header, content_type, body,
                         float(os.environ.get("DIGEST_HEAD_WAIT") or "20")))
        return
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    headers = {"Content-Type": content_type}
    if header:
        headers["Authorization"] = header
    connection.request(method, uri, body=body,
                       headers=headers)
    answer = connection.getresponse()
    answer.read()
    print(answer.status)
    connection.close()


if __name__ == "__main__":
    main()
