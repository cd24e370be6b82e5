#!/usr/bin/env python3
"""The demo and test icon site, on loopback only.

Serves over HTTPS (self-signed certificate made with the openssl command at
start) the catalogue pages /tubiao/index.html and /tubiao/index_N.html, the
pack detail pages /tubiao/ID.htm, and over plain HTTP (a second port) the .rar
archives the detail pages link to: the program's file downloader accepts no
self-signed certificate. Both ports also answer the probe paths that the tests
use (status codes, redirects, cookies, large bodies, faulty archives). A
third, plain-HTTP port is a server of its own that takes every request and
never answers: it closes each connection after the fixture's "silence"
seconds (60 by default); a detail page of the fixture names it "{silent}".

Every request served is appended to the log file (--log) as one JSON line with
its start and end times, the method, path, header lines in order and body.

    site.py [--port 8443] [--http-port 0] [--silent-port 0] [--log FILE] [--ready-file FILE]
            [--pages 288] [--packs 40] [--page-bytes 0] [--archive-bytes 65536]
            [--fixture FILE.json]

A fixture replaces parts of the generated site:
    {"pages":    {"3": [["id", "name"], ...], "4": 404, "5": "<raw html>",
                  "6": {"endless": MIB}},
     "details":  {"ID": "<raw html>" | 404 | {"silence": SECONDS} | {"endless": MIB}
                        | {"hold": true}},
     "archives": {"ID/telecom": {"bytes": N, "mode": "drop", "after": K}},
     "names":    {"ID": "name"}}
(a detail page given as {"silence": SECONDS} is never answered: the
connection is closed after that long; {"endless": MIB} is a page (catalogue
or detail) that goes on and on, HTML without a length, ending only after that
many MiB or when the client closes; {"hold": true} serves the generated
detail page once POST /_control/release has come, as "hold" does for
catalogue pages), plus "packs", "page_count" and
"archive_bytes" in place of the options,
"page_delay" (seconds each catalogue page waits before it is served),
"silence" (how long the silent port keeps a connection) and
"hold" (catalogue page numbers served only once POST /_control/release has
come, at most 60 s after they were asked for; a new fixture holds them again;
GET /_control/held tells how many requests wait so).
A fixture's "refuse" makes the site answer "not now" a few times before it
serves a path as usual, as a busy or rate-limited site does:
    "refuse": {"/tubiao/index_2.html": [503, {"status": 429, "retry_after": "2"}],
               "/down/ID/telecom.rar": [{"status": 503, "retry_after_in": 3, "times": 2}]}
Each request for the path (without its query) takes the first answer left:
a status (with a short page), {"status": N} with "retry_after" (the
Retry-After value as given) or "retry_after_in" (Retry-After as the HTTP date
that many seconds ahead), {"cut": true} (the usual answer, its connection
closed after half its body), {"close": true} (the connection closed with
no answer) or {"serve": true} (the usual answer; {"serve": {...}} with those
entries of an archive's shape changed, as a file replaced on the server:
"etag", "seed", ...); "times" repeats an answer. Setting a fixture starts
the counts afresh.
Test programs set it with POST /_control/fixture and read the log with GET
/_control/log (POST /_control/clear-log empties it).
Archive modes: normal, drop (close after K bytes of the announced N; a Range
header is honoured in both), stall
(send K bytes, then nothing for a long time), nolength (no Content-Length),
error (404 with a body), norange (the whole body, a Range header ignored),
pause (send K bytes, then nothing for "stall" seconds, then the rest; a Range
header is honoured, and one from K on is not paused), cut (close after K
bytes of each answer, from where its Range begins),
slow (the whole body in pieces of "piece" bytes, "delay" seconds apart),
silent (reads the request and answers nothing; the connection is closed
after "silence" seconds, 60 by default). The probe path /files/NAME takes the
same shape from its query (bytes, mode, after, stall, silence, piece, delay,
range, ranged, ranged_KEY for the ranged shape's other entries, etag).
"etag" gives the archive's answers that ETag (a weak one when it begins
with "W/"), "last_modified" that
Last-Modified date; "seed" makes its bytes another file's; "html_at" puts
"<html><body>" into its bytes at that offset. A Range request with an
If-Range that is neither gets the whole file, a 200, as from a file replaced
meanwhile ("if_range": "ignore" makes a server that pays it no heed).
"ranged" gives a request that carries a Range header (a resume) another
answer than the first request gets: a mode name, or (in a fixture) a shape
whose entries replace the archive's, e.g. {"mode": "drop", "after": K,
"ranged": "normal"} drops the first transfer and serves the rest when asked.
Answers that are no archive, as download sites give them in its place: page
(a 200 notice page, text/html), octet-page (the same page declared
application/octet-stream, behind a byte-order mark and blanks, its markup in
capitals), text-notice (a 200 notice in plain text, text/plain, no markup),
json-notice (the same as JSON, application/json), empty (a 200 with no
body), nocontent (a 204), wrongrange (a Range request answered with a 206 of
the whole file, from offset 0), range (a 206 with the Content-Range "range"
as given and a body of "bytes" bytes, whatever was asked).
Compressing modes, as a web server that compresses answers does it; each
compresses only when the request's Accept-Encoding allows that coding (else
the plain body, with its Content-Length), and ignores a Range header: gzip and
deflate (the compressed body with its Content-Length, as precompressed files
are served), gzip-chunked (gzip in chunks without a Content-Length, as a
server compressing on the fly sends it), and gzip-always (gzip with its
Content-Length whatever the request allows).
"""

import argparse
import base64
import email.utils
import hashlib
import http.server
import json
import os
import random
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

PATTERN_SIZE = 65521  # a prime, so chunk boundaries never line up with it
SLICE = 1 << 20
HOLD_LIMIT = 60  # seconds a held page waits at most for its release
NOTICE_PAGE = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>提示</title></head>"
               "<body><p>今日下载次数已达上限，请明天再来。</p></body></html>\n")
COMPRESSING_MODES = ("gzip", "deflate", "gzip-chunked", "gzip-always")
NOTICE_MODES = ("page", "octet-page", "text-notice", "json-notice", "empty", "nocontent")
TEXT_NOTICE = "今日下载次数已达上限，请明天再来。\n"
JSON_NOTICE = '{"code": 429, "message": "今日下载次数已达上限"}\n'



def accepts_coding(accept_encoding, coding):
    """Whether an Accept-Encoding value allows `coding`: named or "*", with a
    quality above 0."""
    for item in (accept_encoding or "").split(","):
        name, _, params = item.strip().partition(";")
        quality = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name.strip().lower() in (coding, "*") and quality > 0:
            return True
    return False


def compress(body, coding):
    if coding == "deflate":
        return zlib.compress(body)
    packer = zlib.compressobj(6, zlib.DEFLATED, 31)  # the gzip wrapper
    return packer.compress(body) + packer.flush()


class Site:
    def __init__(self, args):
        self.args = args
        self.fixture = {}
        if args.fixture:
            with open(args.fixture, encoding="utf-8") as f:
                self.fixture = json.load(f)
        self.https_port = 0
        self.http_port = 0
        self.silent_port = 0
        self.log_lock = threading.Lock()
        self.released = threading.Event()
        self.held = 0  # requests waiting for the release
        self.records = []
        self.patterns = {}
        self.refusals = {}
        self.refuse_from(self.fixture)

    # ---- content -------------------------------------------------------
    def host(self):
        return f"127.0.0.1:{self.https_port}"

    def pack_name(self, pack_id):
        names = self.fixture.get("names", {})
        if pack_id in names:
            return names[pack_id]
        page, k = divmod(int(pack_id) if pack_id.isdigit() else 0, 1000)
        return f"风景图标{page}之{k}"

    def page_packs(self, page):
        packs = int(self.fixture.get("packs", self.args.packs))
        return [(str(page * 1000 + k), None) for k in range(1, packs + 1)]

    def catalogue_page(self, page):
        delay = float(self.fixture.get("page_delay", 0))
        if delay > 0:
            time.sleep(delay)
        if page in self.fixture.get("hold", []):
            self.hold()
        pages = self.fixture.get("pages", {})
        entry = pages.get(str(page))
        if entry is None and (page < 1 or page > int(self.fixture.get("page_count", self.args.pages))):
            return 404, "not found"
        if isinstance(entry, int):
            return entry, f"status {entry}"
        if isinstance(entry, str):
            return 200, entry
        if isinstance(entry, dict):
            return entry
        packs = entry if entry is not None else self.page_packs(page)
        host = self.host()
        items = []
        for pack_id, name in packs:
            name = name if name is not None else self.pack_name(pack_id)
            items.append(
                f'<li><a href="//{host}/tubiao/{pack_id}.htm" alt="{name}">'
                f'<img src2="//{host}/tubiao/img/{pack_id}.png" /></a>'
                f'<p>{name}</p></li>\n')
        html = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                f"<title>图标 第{page}页</title></head><body>\n<ul class=\"packs\">\n"
                + "".join(items) + "</ul>\n")
        filler = self.args.page_bytes - len(html.encode("utf-8")) - 20
        if filler > 0:
            html += "<!-- " + ("x" * filler) + " -->\n"
        return 200, html + "</body></html>\n"

    def refuse_from(self, fixture):
        """The "not now" answers of a new fixture, each repeated its times."""
        refusals = {}
        for path, answers in fixture.get("refuse", {}).items():
            queue = []
            for answer in answers:
                times = int(answer.get("times", 1)) if isinstance(answer, dict) else 1
                queue.extend([answer] * times)
            refusals[path] = queue
        with self.log_lock:
            self.refusals = refusals

    def take_refusal(self, path):
        """The next "not now" answer for a path, or None."""
        with self.log_lock:
            queue = self.refusals.get(path)
            return queue.pop(0) if queue else None

    def hold(self):
        """Waits for the release (at most HOLD_LIMIT seconds)."""
        with self.log_lock:
            self.held += 1
        self.released.wait(HOLD_LIMIT)
        with self.log_lock:
            self.held -= 1

    def detail_page(self, pack_id, generated=False):
        details = self.fixture.get("details", {})
        if pack_id in details and not generated:
            entry = details[pack_id]
            if isinstance(entry, int):
                return entry, f"status {entry}"
            return 200, (entry.replace("{archive}", self.archive_base())
                         .replace("{silent}", f"http://127.0.0.1:{self.silent_port}"))
        base = self.archive_base()
        # The captured text of each link ends in exactly 22 GBK bytes behind
        # the bare link: "' target='_blank'>" (18) and "点击" (4).
        html = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                f"<h1>{self.pack_name(pack_id)}</h1>\n"
                f"<a href='{base}/down/{pack_id}/telecom.rar' target='_blank'>点击电信下载</a>\n"
                f"<a href='{base}/down/{pack_id}/unicom.rar' target='_blank'>点击联通下载</a>\n"
                "</body></html>\n")
        return 200, html

    def archive_base(self):
        return f"http://127.0.0.1:{self.http_port}"

    def pattern(self, seed):
        if seed not in self.patterns:
            rnd = random.Random(hashlib.sha256(seed.encode("utf-8")).digest())
            block = b"Rar!\x1a\x07\x00" + rnd.randbytes(PATTERN_SIZE - 7)
            reps = SLICE // PATTERN_SIZE + 2
            self.patterns[seed] = block * reps
        return self.patterns[seed]

    def body_bytes(self, seed, start, end):
        """Bytes [start, end) of the endless deterministic body for seed."""
        pat = self.pattern(seed)
        out = bytearray()
        pos = start
        while pos < end:
            off = pos % PATTERN_SIZE
            n = min(end - pos, SLICE)
            out += pat[off:off + n]
            pos += n
        return bytes(out)

    # ---- log -----------------------------------------------------------
    def log(self, record):
        with self.log_lock:
            self.records.append(record)
            if self.args.log:
                with open(self.args.log, "a", encoding="utf-8") as f:
                    f.write(json.dumps(record, ensure_ascii=False) + "\n")

    def clear_log(self):
        with self.log_lock:
            self.records = []

    def log_text(self):
        """The log as plain text, one block per request: a line
        "METHOD PATH START_MS END_MS SCHEME BODY_BASE64", the header lines as
        received, then an empty line."""
        out = []
        with self.log_lock:
            for r in self.records:
                out.append(f"{r['method']} {r['path']} {int(r['t'] * 1000)} "
                           f"{int(r['t_end'] * 1000)} {r['scheme']} {r['body'] or '-'}\r\n")
                out.extend(f"{k}: {v}\r\n" for k, v in r["headers"])
                out.append("\r\n")
        return "".join(out)


def make_handler(site, scheme):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "TuvalenSite/1.0"

        def log_message(self, *a):
            pass

        def handle_one_request(self):
            self.started = time.time()
            self.record = None
            try:
                super().handle_one_request()
            except (ConnectionError, ssl.SSLError, socket.timeout):
                self.close_connection = True
            if self.record is not None:
                self.record["t_end"] = time.time()
                site.log(self.record)

        def parse_request(self):
            # On a kept-alive connection the wait for the next request begins
            # as soon as the last one ends: its start is when its line came.
            self.started = time.time()
            return super().parse_request()

        def note(self, body):
            self.record = {
                "t": self.started, "scheme": scheme, "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": base64.b64encode(body).decode("ascii"),
            }

        def do_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            self.note(body)
            self.cut_half = False
            self.shape_changes = {}
            if scheme == "silent":
                return self.silent(float(site.fixture.get("silence", 60)))
            url = urllib.parse.urlsplit(self.path)
            query = dict(urllib.parse.parse_qsl(url.query))
            path = url.path
            try:
                refusal = None if path.startswith("/_control/") else site.take_refusal(path)
                if refusal is None or not self.refuse(refusal):
                    self.route(path, query, body)
            except (ConnectionError, ssl.SSLError, socket.timeout):
                self.close_connection = True

        def refuse(self, answer):
            """Answers a "not now" of the fixture; False when the usual
            answer is to follow (cut short)."""
            if isinstance(answer, int):
                answer = {"status": answer}
            if answer.get("serve"):
                if isinstance(answer["serve"], dict):
                    self.shape_changes = answer["serve"]
                return False
            if answer.get("cut"):
                self.cut_half = True
                return False
            if answer.get("close"):
                self.close_connection = True
                return True
            headers = []
            if "retry_after" in answer:
                headers.append(("Retry-After", str(answer["retry_after"])))
            if "retry_after_in" in answer:
                when = time.time() + float(answer["retry_after_in"])
                headers.append(("Retry-After", email.utils.formatdate(when, usegmt=True)))
            status = int(answer.get("status", 503))
            self.reply(status, f"<html>status {status}</html>", headers=headers)
            return True

        def cut(self):
            """Ends the answer here: the connection is closed."""
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)

        do_GET = do_POST = do_HEAD = do_PUT = do_OPTIONS = do_DELETE = do_TRACE = do_any

        # ---- replies ---------------------------------------------------
        def reply(self, status, body, ctype="text/html; charset=utf-8", headers=()):
            if isinstance(body, str):
                body = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            for k, v in headers:
                self.send_header(k, v)
            self.end_headers()
            if self.command == "HEAD":
                return
            if self.cut_half:
                self.wfile.write(body[:len(body) // 2])
                return self.cut()
            self.wfile.write(body)

        def route(self, path, query, body):
            if path == "/tubiao/index.html":
                return self.page(site.catalogue_page(1))
            if path.startswith("/tubiao/index_") and path.endswith(".html"):
                num = path[len("/tubiao/index_"):-len(".html")]
                if num.isdigit() and str(int(num)) == num and int(num) >= 2:
                    return self.page(site.catalogue_page(int(num)))
            if path.startswith("/tubiao/") and path.endswith(".htm"):
                pack_id = urllib.parse.unquote(path[8:-4])
                entry = site.fixture.get("details", {}).get(pack_id)
                if isinstance(entry, dict) and "hold" in entry:
                    site.hold()
                    return self.reply(*site.detail_page(pack_id, generated=True))
                if isinstance(entry, dict):
                    return self.page(entry)
                return self.reply(*site.detail_page(pack_id))
            if path.startswith("/down/") and path.endswith(".rar"):
                parts = path[len("/down/"):-len(".rar")].split("/")
                if len(parts) == 2:
                    key = "/".join(parts)
                    shape = dict(site.fixture.get("archives", {}).get(key, {}))
                    shape.setdefault("bytes", site.fixture.get("archive_bytes", site.args.archive_bytes))
                    return self.archive(key, shape)
            if path.startswith("/files/"):
                shape = {"bytes": int(query.get("bytes", "1024")),
                        "mode": query.get("mode", "normal"),
                        "after": int(query.get("after", "0")),
                        "stall": float(query.get("stall", "600")),
                        "silence": float(query.get("silence", "60")),
                        "range": query.get("range", ""),
                        "piece": int(query.get("piece", "16384")),
                        "delay": float(query.get("delay", "0.5"))}
                if "ranged" in query:
                    # ranged=MODE, and ranged_KEY=VALUE for the rest of its shape
                    shape["ranged"] = {"mode": query["ranged"]}
                    shape["ranged"].update((k[len("ranged_"):], v) for k, v in query.items()
                                           if k.startswith("ranged_"))
                for key in ("etag", "last_modified", "seed", "html_at", "if_range"):
                    if key in query:
                        shape[key] = query[key]
                return self.archive(path[len("/files/"):], shape)
            if path.startswith("/status/"):
                code = int(path[len("/status/"):])
                return self.reply(code, f"<html>status {code}</html>")
            if path == "/redirect":
                return self.reply(302, "moved", headers=[("Location", query.get("to", "/"))])
            if path == "/setcookie":
                return self.reply(200, "cookies", headers=[
                    ("Set-Cookie", "sid=abc; path=/; HttpOnly"),
                    ("Set-Cookie", "lang=zh"),
                    ("Set-Cookie", "old=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT"),
                ])
            if path == "/big":
                n = int(query.get("bytes", str(1 << 20)))
                return self.reply(200, site.body_bytes("big", 0, n), "application/octet-stream")
            if path.startswith("/_control/"):
                return self.control(path[len("/_control/"):], body)
            if path == "/echo":
                return self.reply(200, json.dumps(self.record, ensure_ascii=False),
                                  "application/json")
            return self.reply(404, "<html>not found</html>")

        def control(self, what, body):
            """Lets a test program set the fixture and read the log."""
            if what == "fixture":
                site.fixture = json.loads(body.decode("utf-8") or "{}")
                site.refuse_from(site.fixture)
                site.released.clear()
                self.record = None
                return self.reply(200, "ok", "text/plain")
            if what == "release":
                site.released.set()
                self.record = None
                return self.reply(200, "ok", "text/plain")
            if what == "held":
                self.record = None
                return self.reply(200, str(site.held), "text/plain")
            if what == "clear-log":
                site.clear_log()
                self.record = None
                return self.reply(200, "ok", "text/plain")
            if what == "log":
                self.record = None
                return self.reply(200, site.log_text(), "text/plain; charset=utf-8")
            return self.reply(404, "no such control")

        def archive(self, seed, shape):
            shape = {**shape, **self.shape_changes}
            ranged = shape.get("ranged")
            if ranged is not None and self.headers.get("Range"):
                shape = {**shape, **(ranged if isinstance(ranged, dict) else {"mode": ranged})}
            seed = shape.get("seed", seed)
            total = int(shape.get("bytes", 0))
            mode = shape.get("mode", "normal")
            after = int(shape.get("after", 0))
            if mode == "error":
                return self.reply(404, "<html>no such archive</html>")
            if mode == "silent":
                return self.silent(float(shape.get("silence", 60)))
            if mode in NOTICE_MODES:
                return self.notice(mode)
            if mode == "range":
                return self.stated_range(seed, total, shape.get("range", ""))
            if mode in COMPRESSING_MODES:
                return self.compressed_archive(seed, total, mode)
            start = 0
            rng = self.headers.get("Range")
            if rng and rng.startswith("bytes=") and mode in ("normal", "drop", "pause", "cut"):
                first = rng[len("bytes="):].split("-")[0]
                if first.isdigit():
                    start = min(int(first), total)
            if_range = self.headers.get("If-Range")
            if start and if_range is not None and shape.get("if_range") != "ignore":
                if if_range.strip() not in self.validators(shape):
                    start = 0  # the file is not the one asked about: all of it
            status = 206 if start or (rng and mode == "wrongrange") else 200
            self.send_response(status)
            self.send_header("Content-Type", "application/x-rar-compressed")
            if "etag" in shape:
                self.send_header("ETag", self.entity_tag(shape["etag"]))
            if "last_modified" in shape:
                self.send_header("Last-Modified", shape["last_modified"])
            if mode == "nolength":
                self.send_header("Connection", "close")
                self.close_connection = True
            else:
                self.send_header("Content-Length", str(total - start))
            if status == 206:
                self.send_header("Content-Range", f"bytes {start}-{total - 1}/{total}")
            self.end_headers()
            if self.command == "HEAD":
                return
            end = total
            if mode in ("drop", "stall"):
                end = min(after, total)
            elif mode == "cut":
                end = min(start + after, total)
            if self.cut_half:
                end = start + (end - start) // 2
            pos = start
            piece = int(shape.get("piece", 16384)) if mode == "slow" else SLICE
            paused = mode != "pause" or start >= after
            while pos < end:
                if mode == "slow" and pos > start:
                    self.wfile.flush()
                    time.sleep(float(shape.get("delay", 0.5)))
                if not paused and pos >= after:
                    self.wfile.flush()
                    time.sleep(float(shape.get("stall", 600)))
                    paused = True
                n = min(end - pos, piece if paused else min(piece, max(after - pos, 1)))
                self.wfile.write(self.file_bytes(seed, shape, pos, pos + n))
                pos += n
            self.wfile.flush()
            if mode == "drop" or (mode == "cut" and end < total) or self.cut_half:
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif mode == "stall":
                time.sleep(float(shape.get("stall", 600)))
                self.close_connection = True

        @staticmethod
        def entity_tag(etag):
            """The ETag header of a shape's "etag": quoted, weak (W/"...")
            when it begins with "W/"."""
            return f'W/"{etag[2:]}"' if etag.startswith("W/") else f'"{etag}"'

        @staticmethod
        def validators(shape):
            """What identifies the file a shape serves, as its answers name it."""
            named = []
            if "etag" in shape:
                named.append(Handler.entity_tag(shape["etag"]))
            if "last_modified" in shape:
                named.append(shape["last_modified"])
            return named

        @staticmethod
        def file_bytes(seed, shape, start, end):
            """Bytes [start, end) of the file a shape serves."""
            data = site.body_bytes(seed, start, end)
            if "html_at" not in shape:
                return data
            markup = b"<html><body>"
            at = int(shape["html_at"])
            lo, hi = max(start, at), min(end, at + len(markup))
            if lo >= hi:
                return data
            return data[:lo - start] + markup[lo - at:hi - at] + data[hi - start:]

        def page(self, answer):
            """A page: (status, body) as reply() takes it, or a dict that
            says how the page misbehaves ({"silence": SECONDS} or
            {"endless": MIB})."""
            if not isinstance(answer, dict):
                return self.reply(*answer)
            if "endless" in answer:
                return self.endless(float(answer["endless"]))
            return self.silent(float(answer.get("silence", 60)))

        def endless(self, mib):
            """HTML without a length that goes on for `mib` MiB, or until
            the client closes."""
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            self.wfile.write(b"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n")
            line = ("<p>" + "无尽" * 20 + "</p>\n").encode("utf-8")
            block = line * (65536 // len(line))
            sent = 0
            while sent < mib * (1 << 20):
                self.wfile.write(block)
                sent += len(block)
            self.wfile.write(b"</body></html>\n")

        def notice(self, mode):
            """What a download site sends in place of an archive."""
            if mode == "page":
                return self.reply(200, NOTICE_PAGE)
            if mode == "octet-page":
                body = b"\xef\xbb\xbf \r\n\t" + NOTICE_PAGE.upper().encode("utf-8")
                return self.reply(200, body, "application/octet-stream")
            if mode == "text-notice":
                return self.reply(200, TEXT_NOTICE, "text/plain; charset=utf-8")
            if mode == "json-notice":
                return self.reply(200, JSON_NOTICE, "application/json")
            if mode == "empty":
                return self.reply(200, b"", "application/x-rar-compressed")
            self.send_response(204)
            self.end_headers()

        def stated_range(self, seed, count, content_range):
            """A 206 with the Content-Range as given and `count` bytes of the
            file from where that range says it begins."""
            first = content_range.partition(" ")[2].partition("-")[0]
            start = int(first) if first.isdigit() else 0
            self.send_response(206)
            self.send_header("Content-Type", "application/x-rar-compressed")
            self.send_header("Content-Length", str(count))
            self.send_header("Content-Range", content_range)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(site.body_bytes(seed, start, start + count))

        def silent(self, seconds):
            """Answers nothing; closes the connection after `seconds`."""
            # Logged now: a test looks while the connection still waits.
            self.record["t_end"] = time.time()
            site.log(self.record)
            self.record = None
            time.sleep(seconds)
            self.close_connection = True

        def compressed_archive(self, seed, total, mode):
            coding = "deflate" if mode == "deflate" else "gzip"
            allowed = accepts_coding(self.headers.get("Accept-Encoding"), coding)
            body = site.body_bytes(seed, 0, total)
            if not (allowed or mode == "gzip-always"):
                return self.reply(200, body, "application/x-rar-compressed",
                                  headers=[("Vary", "Accept-Encoding")])
            packed = compress(body, coding)
            self.send_response(200)
            self.send_header("Content-Type", "application/x-rar-compressed")
            self.send_header("Content-Encoding", coding)
            self.send_header("Vary", "Accept-Encoding")
            if mode != "gzip-chunked":
                self.send_header("Content-Length", str(len(packed)))
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(packed)
                return
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            if self.command == "HEAD":
                return
            for at in range(0, len(packed), 8192):
                piece = packed[at:at + 8192]
                self.wfile.write(f"{len(piece):x}\r\n".encode("ascii") + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")

    return Handler


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def make_certificate(directory):
    cert = os.path.join(directory, "site.crt")
    key = os.path.join(directory, "site.key")
    if not (os.path.exists(cert) and os.path.exists(key)):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
             "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8443, help="HTTPS port (0: any free one)")
    ap.add_argument("--http-port", type=int, default=0, help="plain HTTP port for archives")
    ap.add_argument("--silent-port", type=int, default=0,
                    help="plain HTTP port of a server that never answers")
    ap.add_argument("--log", help="append a JSON line per request to this file")
    ap.add_argument("--ready-file", help="write the ports here as JSON once serving")
    ap.add_argument("--pages", type=int, default=288)
    ap.add_argument("--packs", type=int, default=40, help="packs per catalogue page")
    ap.add_argument("--page-bytes", type=int, default=0, help="pad catalogue pages to this size")
    ap.add_argument("--archive-bytes", type=int, default=65536)
    ap.add_argument("--fixture")
    ap.add_argument("--cert-dir", help="where the certificate is kept (default: a temp dir)")
    args = ap.parse_args()

    site = Site(args)
    cert_dir = args.cert_dir or tempfile.mkdtemp(prefix="tuvalen-site-")
    os.makedirs(cert_dir, exist_ok=True)
    cert, key = make_certificate(cert_dir)

    https = Server(("127.0.0.1", args.port), make_handler(site, "https"))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake happens on first read, in the request thread, so a slow
    # client never holds up accepting the next one.
    https.socket = context.wrap_socket(https.socket, server_side=True,
                                       do_handshake_on_connect=False)
    plain = Server(("127.0.0.1", args.http_port), make_handler(site, "http"))
    silent = Server(("127.0.0.1", args.silent_port), make_handler(site, "silent"))
    site.https_port = https.server_address[1]
    site.http_port = plain.server_address[1]
    site.silent_port = silent.server_address[1]

    for server in (https, plain, silent):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    ready = {"https_port": site.https_port, "http_port": site.http_port,
             "silent_port": site.silent_port, "pid": os.getpid()}
    if args.ready_file:
        tmp = args.ready_file + ".part"
        with open(tmp, "w") as f:
            json.dump(ready, f)
        os.replace(tmp, args.ready_file)
    print(f"site ready: https://127.0.0.1:{site.https_port}/tubiao/index.html "
          f"(archives on http://127.0.0.1:{site.http_port})", flush=True)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    signal.signal(signal.SIGINT, lambda *a: stop.set())
    stop.wait()
    for server in (https, plain, silent):
        server.shutdown()


if __name__ == "__main__":
    sys.exit(main())
