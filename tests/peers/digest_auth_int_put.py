#!/usr/bin/python3
"""Sends one PUT whose Digest Authorization declares qop "auth-int" (RFC 2617,
MD5, the body's digest in the answer), computed with hashlib. The nonce and
opaque value come from a first request without credentials.

Usage: digest_auth_int_put.py URL USER PASSWORD CONTENT_TYPE < BODY

Prints the status code of the PUT.
"""
import hashlib
import http.client
import os
import re
import sys
import urllib.parse


def md5(data):
    return hashlib.md5(data if isinstance(data, bytes) else data.encode("utf-8")).hexdigest()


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
    nonce = re.search(r'nonce="([^"]*)"', challenge).group(1)
    opaque = re.search(r'opaque="([^"]*)"', challenge).group(1)
    realm = "Telvaro"
    nc = "00000001"
    cnonce = os.urandom(8).hex()
    ha1 = md5(f"{user}:{realm}:{password}")
    ha2 = md5(f"PUT:{uri}:{md5(body)}")
    response = md5(f"{ha1}:{nonce}:{nc}:{cnonce}:auth-int:{ha2}")
    header = (f'Digest username="{user}", realm="{realm}", nonce="{nonce}", uri="{uri}", '
              f'algorithm=MD5, response="{response}", opaque="{opaque}", qop=auth-int, nc={nc}, '
              f'cnonce="{cnonce}"')
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    connection.request("PUT", uri, body=body,
                       headers={"Authorization": header, "Content-Type": content_type})
    answer = connection.getresponse()
    answer.read()
    print(answer.status)
    connection.close()


if __name__ == "__main__":
    main()
