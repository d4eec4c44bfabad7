#!/usr/bin/env python3
"""The far reference client: every "TOP n 1" written at once, then every reply read, timed.

What a client that waits for nothing needs over a long round trip: log in ("USER", "PASS"),
"STAT", then all the "TOP n 1" commands in one go, and the replies read as they come, each framed
by its status line and its closing "." line; then "QUIT". Standard library only, like
poplib-reference.py. Prints one line of JSON: headers_s (from connecting until every subject is
known) and count.
"""
import argparse
import json
import socket
import sys
import threading
import time

READ_SIZE = 1 << 20
TERMINATOR = b"\r\n.\r\n"


def fail(why):
    sys.exit(f"all-at-once-reference: {why}")


class Connection:
    def __init__(self, host, port):
        self.socket = socket.create_connection((host, port), timeout=120)
        self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buffer = bytearray()

    def more(self):
        data = self.socket.recv(READ_SIZE)
        if not data:
            fail("the server closed the connection")
        self.buffer += data

    def status_line(self):
        """One single-line reply, which must be "+OK"."""
        while (end := self.buffer.find(b"\r\n")) < 0:
            self.more()
        line = bytes(self.buffer[:end])
        del self.buffer[:end + 2]
        if not line.startswith(b"+OK"):
            fail(f"the server answered {line!r}")
        return line

    def command(self, text):
        self.socket.sendall(text.encode("ascii") + b"\r\n")
        return self.status_line()


def subject_of(header):
    for line in header.split(b"\r\n"):
        if not line:
            break
        if line[:8].lower() == b"subject:":
            return line[8:].strip()
    return b""


def all_tops(pop, count):
    """Writes every "TOP n 1" while the replies are read, so that neither side waits on the other."""
    commands = b"".join(b"TOP %d 1\r\n" % n for n in range(1, count + 1))
    writing = threading.Thread(target=pop.socket.sendall, args=(commands,), daemon=True)
    writing.start()
    subjects = []
    buffer = pop.buffer
    start = 0
    while len(subjects) < count:
        # A reply is whole once its "." line has come: a status line, then lines up to a line that
        # is only "."; a body line that begins with "." travels with a second one, so never matches.
        status_end = buffer.find(b"\r\n", start)
        if status_end >= 0 and not buffer.startswith(b"+OK", start):
            fail(f"the server answered {bytes(buffer[start:status_end])!r}")
        end = buffer.find(TERMINATOR, status_end) if status_end >= 0 else -1
        if end < 0:
            del buffer[:start]
            start = 0
            pop.more()
            continue
        subjects.append(subject_of(bytes(buffer[status_end + 2:end + 2])))
        start = end + len(TERMINATOR)
    del buffer[:start]
    writing.join()
    return subjects


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    args = parser.parse_args()

    started = time.perf_counter()
    pop = Connection(args.host, args.port)
    pop.status_line()
    pop.command(f"USER {args.user}")
    pop.command(f"PASS {args.password}")
    count = int(pop.command("STAT").split()[1])
    subjects = all_tops(pop, count)
    headers_s = time.perf_counter() - started
    if len(subjects) != count or pop.buffer:
        fail(f"{len(subjects)} replies for {count} messages, {len(pop.buffer)} bytes left over")
    pop.command("QUIT")
    pop.socket.close()
    print(json.dumps({"headers_s": headers_s, "count": count}))


if __name__ == "__main__":
    main()
