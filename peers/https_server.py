#!/usr/bin/env python3
"""HTTPS server with a test certificate authority made at start with the openssl command.

Usage: https_server.py --dir DIR [--plain] [--host NAME] [--status N] [--body TEXT]
                       [--delay SECONDS] [--script FILE]
  --dir     folder for the test CA and server certificate; the CA is DIR/ca.pem
  --plain   speak plain HTTP (no certificate is made)
  --host    name the server certificate is made for (default: localhost and 127.0.0.1)
  --status  status of every answer (default 200)
  --body    body of every answer (UTF-8); default: the received body (or query) echoed
  --delay   wait this long before answering
  --script  answer from a JSON script instead, writing the scripted bytes on the socket
            (answers http.server cannot send); see raw_answer()
Prints READY <port>, then for each request:
  "REQ <method> <target>", "HDR <name>: <value>" for Content-Type, Accept and
  Proxy-Authorization, and "BODY <body>" (raw bytes) for a request with a body.
  With --script: "REQ <method> <target>", "LINE <line>" for every head line, "HEADEND".
"""
import argparse
import json
import os
import zlib
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from peerlib import make_certificates

lock = threading.Lock()
opts = None


def out(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    with lock:
        sys.stdout.buffer.write(data + b"\n")
        sys.stdout.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self, method):
        out("REQ %s %s" % (method, self.path))
        for name in ("Content-Type", "Accept", "Proxy-Authorization"):
            if self.headers.get(name) is not None:
                out("HDR %s: %s" % (name, self.headers.get(name)))
        n = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(n) if n > 0 else b""
        if method == "POST":
            out(b"BODY " + body)
        if opts.delay > 0:
            time.sleep(opts.delay)
        if opts.body is not None:
            reply = opts.body.encode("utf-8", "surrogateescape")
        elif method == "POST":
            reply = body
        else:
            reply = self.path.split("?", 1)[1].encode() if "?" in self.path else b""
        try:
            self.send_response(opts.status)
            self.send_header("Content-Type", "application/json; charset=utf-8")
            self.send_header("Content-Length", str(len(reply)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(reply)
        except OSError:
            pass
        self.close_connection = True

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


def raw_answer(conn, spec):
    """Writes one scripted answer. spec keys (all optional):
    status   the status line (default "HTTP/1.1 200 OK"; null: none at all)
    headers  further head lines, in order
    body / body_file   the body as text or from a file
    encoding "gzip" or "deflate": the body is sent compressed with a Content-Encoding line
    length   "auto" (default: the length sent), "none" (no length line) or a declared number
    length_name  the length field's name (default "Content-Length")
    pad_head a head made longer than this many bytes with X-Pad lines
    no_blank the head ends without its blank line
    send     send only this many body bytes
    slow     seconds between body pieces of 512 bytes
    close    close after the answer (default: keep the connection until the client closes)
    """
    if "body_file" in spec:
        with open(spec["body_file"], "rb") as f:
            body = f.read()
    else:
        body = spec.get("body", "").encode("utf-8", "surrogateescape")
    lines = []
    status = spec.get("status", "HTTP/1.1 200 OK")
    if status is not None:
        lines.append(status)
    enc = spec.get("encoding")
    if enc == "gzip":
        c = zlib.compressobj(6, zlib.DEFLATED, 31)
        body = c.compress(body) + c.flush()
        lines.append("Content-Encoding: gzip")
    elif enc == "deflate":
        body = zlib.compress(body)
        lines.append("Content-Encoding: deflate")
    lines += spec.get("headers", [])
    length = spec.get("length", "auto")
    if length != "none":
        lines.append("%s: %d" % (spec.get("length_name", "Content-Length"), len(body) if length == "auto" else int(length)))
    pad = spec.get("pad_head", 0)
    n = 0
    while sum(len(l) + 2 for l in lines) <= pad:
        lines.append("X-Pad-%d: %s" % (n, "p" * 60))
        n += 1
    head = "".join(l + "\r\n" for l in lines)
    if not spec.get("no_blank"):
        head += "\r\n"
    if "send" in spec:
        body = body[: int(spec["send"])]
    conn.sendall(head.encode("latin-1"))
    slow = spec.get("slow", 0)
    step = 512 if slow else max(len(body), 1)
    for i in range(0, len(body), step):
        if slow:
            time.sleep(slow)
        conn.sendall(body[i:i + step])


def raw_serve(conn, script):
    try:
        conn.settimeout(60)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(4096)
            if not chunk:
                return
            data += chunk
        head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        parts = head[0].split(" ")
        target = parts[1] if len(parts) > 1 else ""
        out("REQ %s %s" % (parts[0], target))
        for line in head:
            out("LINE " + line)
        out("HEADEND")
        spec = script.get(target.split("?", 1)[0], {"status": "HTTP/1.1 404 Not Found", "close": True})
        raw_answer(conn, spec)
        if not spec.get("close"):
            while conn.recv(4096):
                pass
    except (OSError, ssl.SSLError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def raw_main(ctx):
    with open(opts.script, encoding="utf-8") as f:
        script = json.load(f)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    out("READY %d" % listener.getsockname()[1])
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=raw_accepted, args=(conn, ctx, script), daemon=True).start()


def raw_accepted(conn, ctx, script):
    if ctx is not None:
        try:
            conn.settimeout(60)
            conn = ctx.wrap_socket(conn, server_side=True)
        except (OSError, ssl.SSLError) as e:
            out("TLSFAIL %s" % e.__class__.__name__)
            conn.close()
            return
    raw_serve(conn, script)


def main():
    global opts
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--plain", action="store_true")
    ap.add_argument("--host", default="")
    ap.add_argument("--status", type=int, default=200)
    ap.add_argument("--body", default=None)
    ap.add_argument("--delay", type=float, default=0.0)
    ap.add_argument("--script", default=None)
    opts = ap.parse_args()
    if opts.script:
        ctx = None
        if not opts.plain:
            cert, key = make_certificates(opts.dir, opts.host)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(cert, key)
        raw_main(ctx)
        return
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if not opts.plain:
        cert, key = make_certificates(opts.dir, opts.host)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    out("READY %d" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
