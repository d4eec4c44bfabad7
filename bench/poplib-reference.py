#!/usr/bin/env python3
"""The reference client: Python's poplib doing what Quillbox does, timed.

Headers: from connecting until every subject is known (log in, "STAT", then "TOP n 1" for every n,
one after the other). Body: "RETR " of one message (the last one unless --retr says otherwise).
Prints one line of JSON: headers_s, count, retr_s, retr_octets.
"""
import argparse
import json
import poplib
import time


def subject_of(lines):
    for line in lines:
        if not line:
            break
        if line[:8].lower() == b"subject:":
            return line[8:].strip()
    return b""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--retr", type=int, default=0, help="message to retrieve; 0: the last one, -1: none")
    args = parser.parse_args()

    started = time.perf_counter()
    pop = poplib.POP3(args.host, args.port, timeout=120)
    pop.user(args.user)
    pop.pass_(args.password)
    count, _ = pop.stat()
    subjects = [subject_of(pop.top(n, 1)[1]) for n in range(1, count + 1)]
    headers_s = time.perf_counter() - started
    assert len(subjects) == count

    result = {"headers_s": headers_s, "count": count}
    number = count if args.retr == 0 else args.retr
    if args.retr >= 0 and number > 0:
        started = time.perf_counter()
        _, lines, octets = pop.retr(number)
        result["retr_s"] = time.perf_counter() - started
        result["retr_octets"] = octets
        del lines
    pop.quit()
    print(json.dumps(result))


if __name__ == "__main__":
    main()
