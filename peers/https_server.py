#!/usr/bin/env python3
"""HTTPS server with a test certificate authority made at start with the openssl command.

Usage: https_server.py --dir DIR [--plain] [--host NAME] [--status N] [--body TEXT]
                       [--delay SECONDS]
  --dir     folder for the test CA and server certificate; the CA is DIR/ca.pem
  --plain   speak plain HTTP (no certificate is made)
  --host    name the server certificate is made for (default: localhost and 127.0.0.1)
  --status  status of every answer (default 200)
  --body    body of every answer (UTF-8); default: the received body (or query) echoed
  --delay   wait this long before answering
Prints READY <port>, then for each request:
  "REQ <method> <target>", "HDR <name>: <value>" for Content-Type, Accept and
  Proxy-Authorization, and "BODY <body>" (raw bytes) for a request with a body.
"""
import argparse
import os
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


def main():
    global opts
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--plain", action="store_true")
    ap.add_argument("--host", default="")
    ap.add_argument("--status", type=int, default=200)
    ap.add_argument("--body", default=None)
    ap.add_argument("--delay", type=float, default=0.0)
    opts = ap.parse_args()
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
