#!/usr/bin/env python3
"""Serves one text document of a given size over HTTP on 127.0.0.1, for the fetch benchmark.

The document is mostly ASCII, as web pages are, with a few characters of two and three bytes on
every line. Prints one line of JSON once it listens (port, bytes, and chars: the length of the
text in UTF-16 code units, as a decoded QString holds it), then serves every GET with the whole
document until it is stopped.
"""
import argparse
import http.server
import json
import sys

LINE = "<p>Line {:07d}: caf\u00e9, na\u00efve, \u20ac 20 \u2014 a short paragraph of text to fetch.</p>\n"


def document(size):
    lines = []
    length = 0
    n = 0
    while True:
        line = LINE.format(n).encode("utf-8")
        if length + len(line) > size:
            break
        lines.append(line)
        length += len(line)
        n += 1
    # Whole lines, then ASCII padding, so that no character is cut at the end.
    return b"".join(lines) + b"x" * (size - length)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mib", type=int, default=100, help="size of the document in MiB (default 100)")
    args = parser.parse_args()

    body = document(args.mib * 1024 * 1024)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(json.dumps({"port": server.server_address[1], "bytes": len(body),
                      "chars": len(body.decode("utf-8").encode("utf-16-le")) // 2}), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
