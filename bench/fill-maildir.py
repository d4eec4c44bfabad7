#!/usr/bin/env python3
"""Fills a Maildir with COUNT ordinary messages and, after them, one big message.

The messages are numbered on the POP3 server in the order written: Dovecot orders new mail by the
time stamp at the front of each file name, and that is a running count here. Every message gets
the headers a delivered message carries; every seventh subject is folded over two lines.
"""
import argparse
import os
import pwd
import random

BIG_LINE = b"QmVuY2htYXJrIGJvZHkgbGluZSB0aGF0IGxvb2tzIGxpa2UgYSBiYXNlNjQgYXR0YWNobWVudCBsaW5l\n"


def headers(n, subject, size_hint):
    folded = subject if n % 7 else subject[:20] + "\n " + subject[20:]
    return (
        f"Return-Path: <sender{n % 97}@example.org>\n"
        f"Delivered-To: tester@example.org\n"
        f"Received: from mx{n % 5}.example.org (mx{n % 5}.example.org [192.0.2.{n % 250 + 1}])\n"
        f"\tby mail.example.org with ESMTPS id {n:08x}\n"
        f"\tfor <tester@example.org>; Mon, 1 Jan 2024 10:{n // 60 % 60:02d}:{n % 60:02d} +0000\n"
        f"Message-ID: <{n}.{size_hint}@example.org>\n"
        f"Date: Mon, 1 Jan 2024 10:{n // 60 % 60:02d}:{n % 60:02d} +0000\n"
        f"From: Sender {n % 97} <sender{n % 97}@example.org>\n"
        f"To: Tester <tester@example.org>\n"
        f"Subject: {folded}\n"
        f"MIME-Version: 1.0\n"
        f"Content-Type: text/plain; charset=us-ascii\n"
        f"\n"
    ).encode("ascii")


def ordinary_message(n, rng):
    words = ["status", "report", "meeting", "invoice", "notes", "draft", "update", "question"]
    subject = f"Message {n}: {rng.choice(words)} {rng.choice(words)} {rng.randrange(10**6)}"
    body = "".join(f"Line {i} of message {n}, just some text to make a body.\n" for i in range(8))
    # A line that begins with "." travels dot-stuffed.
    body += ".A line that begins with a dot\n"
    return headers(n, subject, "small") + body.encode("ascii")


def big_message(n, megabytes):
    head = headers(n, f"Message {n}: the big one ({megabytes} MB)", "big")
    target = megabytes * 1024 * 1024 - len(head)
    lines, rest = divmod(target, len(BIG_LINE))
    return head + BIG_LINE * lines + b"x" * max(rest - 1, 0) + b"\n"


def deliver(maildir, n, data, owner):
    name = f"{1000000000 + n}.bench{n}"
    draft = os.path.join(maildir, "tmp", name)
    with open(draft, "wb") as f:
        f.write(data)
    if owner:
        os.chown(draft, owner.pw_uid, owner.pw_gid)
    os.rename(draft, os.path.join(maildir, "new", name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("maildir")
    parser.add_argument("--count", type=int, default=10000, help="ordinary messages (default 10000)")
    parser.add_argument("--big-mb", type=int, default=50, help="size of the last message in MB; 0 for none")
    parser.add_argument("--first", type=int, default=1,
                        help="number of the first ordinary message (default 1): more mail for a Maildir filled before")
    parser.add_argument("--owner", help="account that is to own the Maildir (Dovecot runs mail as it)")
    args = parser.parse_args()

    owner = pwd.getpwnam(args.owner) if args.owner else None
    for sub in ("", "new", "cur", "tmp"):
        path = os.path.join(args.maildir, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        if owner:
            os.chown(path, owner.pw_uid, owner.pw_gid)

    rng = random.Random(20240101)
    for n in range(args.first, args.first + args.count):
        deliver(args.maildir, n, ordinary_message(n, rng), owner)
    if args.big_mb > 0:
        deliver(args.maildir, args.first + args.count, big_message(args.first + args.count, args.big_mb), owner)


if __name__ == "__main__":
    main()
