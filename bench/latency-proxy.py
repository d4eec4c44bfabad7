#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that holds everything for a fixed time each way, keeping its order.

It gives a server on this machine the round trip of a distant one: it listens on a free port of
127.0.0.1, prints that port as one line, and forwards every connection to --to-port on 127.0.0.1,
passing each piece of data on --delay-ms after it arrived, in both directions; the end of a
direction is passed on the same way. It runs until it is stopped. Nothing waits on what is in
flight: any amount of data is held, each piece with its own time, so thousands of pipelined
commands and their replies travel as they would over a long, wide link.

Threads that sleep, rather than an event loop, because an event loop wakes at whole milliseconds
and would add a few of them to every round trip.
"""
import argparse
import queue
import socket
import threading
import time

HOST = "127.0.0.1"
READ_SIZE = 65536


def carry(source, target, delay):
    """Copies one direction: each piece is sent `delay` seconds after it was received, in order."""
    pieces = queue.SimpleQueue()

    def deliver():
        ahead = []   # a piece taken out early that is not due yet
        while True:
            due, data = ahead.pop() if ahead else pieces.get()
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            # Every piece that is due by now goes out in one send: a client that writes thousands of
            # small commands one by one would otherwise fall behind by a system call per command.
            now = time.monotonic()
            batch = bytearray()
            ended = False
            while True:
                if not data:
                    ended = True
                    break
                batch += data
                try:
                    following = pieces.get_nowait()
                except queue.Empty:
                    break
                if following[0] > now:
                    ahead.append(following)
                    break
                due, data = following
            try:
                if batch:
                    target.sendall(batch)
                if ended:
                    target.shutdown(socket.SHUT_WR)
                    return
            except OSError:
                return

    delivery = threading.Thread(target=deliver, daemon=True)
    delivery.start()
    while True:
        try:
            data = source.recv(READ_SIZE)
        except OSError:
            data = b""
        pieces.put((time.monotonic() + delay, data))
        if not data:
            break
    delivery.join()


def connection(client, to_port, delay):
    with client:
        try:
            server = socket.create_connection((HOST, to_port))
        except OSError:
            return
        with server:
            for s in (client, server):
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            upstream = threading.Thread(target=carry, args=(client, server, delay), daemon=True)
            upstream.start()
            carry(server, client, delay)
            upstream.join()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--to-port", type=int, required=True, help="the server's port on 127.0.0.1")
    parser.add_argument("--delay-ms", type=float, required=True, help="delay each way, in milliseconds")
    args = parser.parse_args()

    with socket.create_server((HOST, 0)) as listener:
        print(listener.getsockname()[1], flush=True)
        while True:
            client, _ = listener.accept()
            threading.Thread(target=connection, args=(client, args.to_port, args.delay_ms / 1000),
                             daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
