#!/usr/bin/python3
"""A relay standing for whoever reads the wire between two servers: it
listens on 127.0.0.1 at a port the system chooses, prints "PORT <n>" when
ready, and passes every connection on to 127.0.0.1:<target>, both ways,
unchanged. The bytes each connection sent are written, once it ends, to
"<folder>/<n>.req", what it was answered to "<folder>/<n>.resp" (n counts
the connections from 1); a connection the target refused leaves an empty
"<folder>/<n>.refused". What a connection sends is also added to
"<folder>/<n>.sending" as it passes, so that the requests of a connection
kept open can be read while it lasts.

With "--drop-once TEXT" the relay loses one message on the way: the first
request whose head and body (read to its Content-Length) hold TEXT is not
passed on but answered "204 No Content" by the relay itself, as a hop that
took it and lost it; it leaves "<folder>/<n>.dropped" holding the request.
Every other connection is passed on as above.
"""
import argparse
import os
import socket
import threading

lock = threading.Lock()
count = [0]
dropped = [False]


def pump(source, sink, record, live=None):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            record.append(data)
            if live is not None:
                with open(live, "ab") as f:
                    f.write(data)
            sink.sendall(data)
    except OSError:
        pass
    try:
        sink.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def read_request(client):
    """The first request of the connection, head and body, as far as it
    comes; (bytes, complete)."""
    data = b""
    while b"\r\n\r\n" not in data:
        part = client.recv(65536)
        if not part:
            return data, False
        data += part
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or b"0")
    while len(body) < length:
        part = client.recv(65536)
        if not part:
            return data, False
        data += part
        body += part
    return data, True


def serve(client, target, folder, drop):
    with lock:
        count[0] += 1
        n = count[0]
    first = b""
    if drop is not None and not dropped[0]:
        first, complete = read_request(client)
        take = False
        with lock:
            if complete and drop in first and not dropped[0]:
                dropped[0] = take = True
        if take:
            with open(os.path.join(folder, "%d.dropped" % n), "wb") as f:
                f.write(first)
            try:
                client.sendall(b"HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            except OSError:
                pass
            client.close()
            return
    try:
        upstream = socket.create_connection(("127.0.0.1", target))
    except OSError:
        # The target does not take connections: a mark of the try.
        open(os.path.join(folder, "%d.refused" % n), "wb").close()
        client.close()
        return
    sent, answered = [first] if first else [], []
    live = os.path.join(folder, "%d.sending" % n)
    if first:
        with open(live, "ab") as f:
            f.write(first)
        try:
            upstream.sendall(first)
        except OSError:
            pass
    a = threading.Thread(target=pump, args=(client, upstream, sent, live))
    b = threading.Thread(target=pump, args=(upstream, client, answered))
    a.start()
    b.start()
    a.join()
    b.join()
    client.close()
    upstream.close()
    for suffix, parts in (("resp", answered), ("req", sent)):
        path = os.path.join(folder, "%d.%s" % (n, suffix))
        with open(path + ".tmp", "wb") as f:
            f.write(b"".join(parts))
        os.rename(path + ".tmp", path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", type=int, required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--drop-once")
    options = parser.parse_args()
    drop = options.drop_once.encode() if options.drop_once else None
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, options.target, options.folder, drop), daemon=True).start()


if __name__ == "__main__":
    main()
