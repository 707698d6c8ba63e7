#!/usr/bin/env python3
"""A loopback feed server in a process of its own, for start-up and refresh benchmarks.

Serves COUNT RSS feeds of ENTRIES entries each at /feeds/<i>.xml, a small site page for each
at /site/<i>/ (no icon link; icon discovery asks this server for its start page and
favicon.ico, which answers 404, or with --icon a small PNG), and writes
what a benchmark needs to drive it: an OPML file of the subscriptions and a curl config that
downloads every feed (the floor to compare against).

    python3 bench/feedserver.py --count 500 --entries 50 --opml subs.opml --curl urls.txt
    curl --parallel --parallel-max 64 --config urls.txt

Every feed answers with an ETag and a Last-Modified date, and a request that names either
(If-None-Match, If-Modified-Since) gets 304 without a body: the feeds never change.

With --hosts N the feeds are spread over N loopback hosts, 127.0.0.1 to 127.0.0.N, one port
on each, feed i on host 1 + i % N: a library's feeds come from many sites, and a client's
limit of connections per host then binds as it does there, not on one host.

Prints "READY <port>" on stdout once it accepts connections; runs until killed or until
--lifetime seconds have passed. Binds loopback addresses only.
"""
import argparse
import email.utils
import http.server
import socketserver
import struct
import sys
import threading
import zlib
from xml.sax.saxutils import escape

BASE_TIME = 1797000000  # fixed, so every run serves the same bytes
# The feeds never change, so one version names them all.
ETAG = '"v1"'
LAST_MODIFIED = email.utils.formatdate(BASE_TIME, usegmt=True)


def paragraph(i, j):
    return (f"<p>Entry {j} of feed {i} says &amp; shows <b>bold</b> text, a "
            f"<a href=\"https://example.invalid/{i}/{j}\">link</a> and &#8220;quotes&#8221;. "
            "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
            "incididunt ut labore et dolore magna aliqua.</p>")


def rss_feed(base, i, entries):
    items = []
    for j in range(entries):
        date = email.utils.formatdate(BASE_TIME - (i * 97 + j) * 3600, usegmt=True)
        enclosure = ""
        if j % 3 == 0:
            enclosure = (f'<enclosure url="{base}/media/{i}/{j}.mp3" length="{1000 + j}" '
                         'type="audio/mpeg"/>')
        items.append(
            f"<item><title>{escape(f'Feed {i} article {j} & more')}</title>"
            f"<link>{base}/site/{i}/article/{j}</link>"
            f"<guid isPermaLink=\"false\">feed-{i}-entry-{j}</guid>"
            f"<pubDate>{date}</pubDate><category>News</category>"
            f"<description>{escape(paragraph(i, j) * 2)}</description>{enclosure}</item>")
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
            f"<title>Feed {i}</title><link>{base}/site/{i}/</link>"
            f"<description>Synthetic feed {i}</description>" + "".join(items) +
            "</channel></rss>\n").encode()


def red_square_png(size):
    """A PNG the menus can show: `size` square pixels of red."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    rows = b"".join(b"\x00" + b"\xd0\x20\x20" * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--entries", type=int, default=50)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--opml", help="write an OPML file of the subscriptions here")
    parser.add_argument("--curl", help="write a curl config downloading every feed here")
    parser.add_argument("--lifetime", type=float, default=3600.0)
    parser.add_argument("--icon", action="store_true", help="serve a site icon at /favicon.ico")
    parser.add_argument("--log", help="append each request's path and status to this file")
    parser.add_argument("--hosts", type=int, default=1, help="spread the feeds over this many loopback hosts")
    args = parser.parse_args()
    if not 1 <= args.hosts <= 254:
        parser.error("--hosts must be from 1 to 254")

    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # Headers and body go out in two writes; with Nagle's algorithm the body then
        # waits for the client's delayed ACK (40 ms on Linux) on every kept-alive request.
        disable_nagle_algorithm = True
        bodies = {}

        def do_GET(self):
            body = self.bodies.get(self.path)
            kind = "image/png" if self.path.endswith(".ico") else "application/rss+xml; charset=utf-8"
            status, kind = (200, kind) if body is not None else (404, "text/plain")
            if body is None:
                body = b"not found\n"
            elif (self.headers.get("If-None-Match") == ETAG or
                  self.headers.get("If-Modified-Since") == LAST_MODIFIED):
                self.send_response(304)
                self.send_header("ETag", ETAG)
                self.end_headers()
                return
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            if status == 200:
                self.send_header("ETag", ETAG)
                self.send_header("Last-Modified", LAST_MODIFIED)
            self.end_headers()
            self.wfile.write(body)

        def log_request(self, code="-", size="-"):
            if args.log:
                with log_lock, open(args.log, "a", encoding="utf-8") as log:
                    log.write(f"{self.path} {code}\n")

        def log_message(self, *unused):
            pass

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        request_queue_size = 1024

    servers = [Server(("127.0.0.1", args.port), Handler)]
    port = servers[0].server_port
    servers += [Server((f"127.0.0.{k}", port), Handler) for k in range(2, args.hosts + 1)]

    def base(i):
        return f"http://127.0.0.{1 + i % args.hosts}:{port}"

    # Every host serves every path: a feed's own host is the one its addresses name.
    for i in range(args.count):
        Handler.bodies[f"/feeds/{i}.xml"] = rss_feed(base(i), i, args.entries)
        Handler.bodies[f"/site/{i}/"] = (f"<html><head><title>Site {i}</title></head>"
                                         f"<body>Site {i}</body></html>").encode()

    if args.icon:
        Handler.bodies["/favicon.ico"] = red_square_png(16)

    if args.opml:
        with open(args.opml, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n<opml version="1.0"><head>'
                      "<title>Benchmark</title></head><body>\n")
            for i in range(args.count):
                out.write(f'<outline text="Feed {i}" type="rss" xmlUrl="{base(i)}/feeds/{i}.xml"/>\n')
            out.write("</body></opml>\n")
    if args.curl:
        with open(args.curl, "w", encoding="utf-8") as out:
            for i in range(args.count):
                out.write(f'url = "{base(i)}/feeds/{i}.xml"\noutput = "/dev/null"\n')

    for extra in servers[1:]:
        threading.Thread(target=extra.serve_forever, daemon=True).start()
    threading.Timer(args.lifetime, servers[0].shutdown).start()
    print(f"READY {port}", flush=True)
    servers[0].serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
