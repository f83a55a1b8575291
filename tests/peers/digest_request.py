#!/usr/bin/python3
"""Sends one GET with a Digest Authorization answering a challenge the caller
already holds (RFC 2617, MD5, qop "auth"), computed with hashlib, so the
credentials come from code other than the system's own.

Usage: digest_request.py URL USER PASSWORD NONCE OPAQUE USER_AGENT [TARGET]

With TARGET the credentials are computed for URL's path but the request is
sent to TARGET, as a replayed header would be.

Each run answers with a client nonce of its own, as a real client does
(the server accepts an answer once); DIGEST_CNONCE in the environment
fixes it, so that a test can send the same answer again.

Prints the status code on the first line and the WWW-Authenticate value
(empty when there is none) on the second.
"""
import hashlib
import http.client
import os
import sys
import urllib.parse


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def main():
    url, user, password, nonce, opaque, agent = sys.argv[1:7]
    parts = urllib.parse.urlsplit(url)
    uri = parts.path + ("?" + parts.query if parts.query else "")
    realm = "Telvaro"
    nc = "00000001"
    cnonce = os.environ.get("DIGEST_CNONCE") or os.urandom(8).hex()
    ha1 = md5(f"{user}:{realm}:{password}")
    ha2 = md5(f"GET:{uri}")
    response = md5(f"{ha1}:{nonce}:{nc}:{cnonce}:auth:{ha2}")
    header = (f'Digest username="{user}", realm="{realm}", nonce="{nonce}", uri="{uri}", '
              f'algorithm=MD5, response="{response}", opaque="{opaque}", qop=auth, nc={nc}, '
              f'cnonce="{cnonce}"')
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=5)
    target = sys.argv[7] if len(sys.argv) > 7 else uri
    connection.request("GET", target, headers={"Authorization": header, "User-Agent": agent})
    answer = connection.getresponse()
    answer.read()
    print(answer.status)
    print(answer.getheader("WWW-Authenticate") or "")
    connection.close()


if __name__ == "__main__":
    main()
