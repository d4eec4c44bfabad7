#!/usr/bin/env python3
"""The same background check as a plain sequential client makes it, for scale: log-in, "UIDL",
"TOP n 0" for the last --new messages, "QUIT", each command after the reply before it (poplib).
Prints its time, from connecting until the server took QUIT, as one JSON line."""
import argparse
import json
import poplib
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--new", type=int, required=True, help="how many of the last messages are new")
    args = parser.parse_args()

    began = time.monotonic()
    client = poplib.POP3("127.0.0.1", args.port)
    client.user(args.user)
    client.pass_(args.password)
    count = len(client.uidl()[1])
    for n in range(count - args.new + 1, count + 1):
        client.top(n, 0)
    client.quit()
    print(json.dumps({"check_s": time.monotonic() - began, "messages": count}))


if __name__ == "__main__":
    main()
