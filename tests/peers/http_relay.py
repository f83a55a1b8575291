#!/usr/bin/python3
"""A relay standing for whoever reads the wire between two servers: it
listens on 127.0.0.1 at a port the system chooses, prints "PORT <n>" when
ready, and passes every connection on to 127.0.0.1:<target>, both ways,
unchanged. The bytes each connection sent are written, once it ends, to
"<folder>/<n>.req", what it was answered to "<folder>/<n>.resp" (n counts
the connections from 1); a connection the target refused leaves an empty
"<folder>/<n>.refused".
"""
import argparse
import os
import socket
import threading

lock = threading.Lock()
count = [0]


def pump(source, sink, record):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            record.append(data)
            sink.sendall(data)
    except OSError:
        pass
    try:
        sink.shutdown(socket.SHUT_WR)
    except OSError:
        pass


def serve(client, target, folder):
    with lock:
        count[0] += 1
        n = count[0]
    try:
        upstream = socket.create_connection(("127.0.0.1", target))
    except OSError:
        # The target does not take connections: a mark of the try.
        open(os.path.join(folder, "%d.refused" % n), "wb").close()
        client.close()
        return
    sent, answered = [], []
    a = threading.Thread(target=pump, args=(client, upstream, sent))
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
    options = parser.parse_args()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, options.target, options.folder), daemon=True).start()


if __name__ == "__main__":
    main()
