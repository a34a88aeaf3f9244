#!/usr/bin/env python3
"""Update server peer: plain HTTP/1.1 GET of files under a folder.

Usage: update_server.py --root DIR [options]
  --encn NAME          serve NAME (plain XML in DIR) as an ENCN frame scrambled with --key
  --key KEY            key of the ENCN frame
  --sign-key PEM       answer NAME.sig with the Ed25519 signature (openssl) of NAME as served
  --corrupt NAME       serve NAME with its last byte flipped (after signing)
  --wrong-length NAME  announce 100 bytes more than NAME holds, send it, close
  --stall NAME         send the headers and half of NAME, then go silent
  --fail NAME:N        answer 404 to the first N requests of NAME, then serve it
  /redir/N/PATH        N redirects (302) down to /PATH; /redir/0/PATH serves PATH
Missing files get 404. Prints READY <port>, then "GET <path>" for every request.
"""
import argparse
import http.server
import os
import socketserver
import subprocess
import tempfile
import threading
import time

from peerlib import say


def encn(payload, key):
    n = len(payload)
    frame = bytearray(b"ENCN" + n.to_bytes(4, "little") + b"\0\0\0\0" + payload)
    k = key.encode("latin-1")
    for i in range(len(frame)):
        frame[i] ^= k[i % len(k)]
    return bytes(frame)


def sign(pem, data):
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "in")
        out = os.path.join(d, "out")
        with open(src, "wb") as f:
            f.write(data)
        subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", pem, "-in", src, "-out", out],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def served_bytes(self, name, signing=False):
        path = os.path.join(ARGS.root, *[p for p in name.split("/") if p not in ("", ".", "..")])
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        if name in ARGS.encn:
            data = encn(data, ARGS.key)
        if not signing and name in ARGS.corrupt and data:
            data = data[:-1] + bytes([data[-1] ^ 0x01])
        return data

    def send(self, code, body, extra=()):
        self.send_response(code)
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        say("GET " + self.path)
        path = self.path
        if path.startswith("/redir/"):
            rest = path[len("/redir/"):]
            n, _, target = rest.partition("/")
            n = int(n)
            if n > 0:
                loc = "/" + target if n == 1 else "/redir/%d/%s" % (n - 1, target)
                self.send(302, b"", [("Location", loc)])
                return
            path = "/" + target
        name = path.lstrip("/").split("?")[0]
        from urllib.parse import unquote
        name = unquote(name)
        if name.endswith(".sig") and ARGS.sign_key:
            data = self.served_bytes(name[:-4], signing=True)
            if data is None:
                self.send(404, b"not found")
                return
            self.send(200, sign(ARGS.sign_key, data))
            return
        with FAIL_LOCK:
            left = FAILS.get(name, 0)
            if left > 0:
                FAILS[name] = left - 1
        if left > 0:
            self.send(404, b"not found")
            return
        data = self.served_bytes(name)
        if data is None:
            self.send(404, b"not found")
            return
        if name in ARGS.wrong_length:
            self.send_response(200)
            self.send_header("Content-Length", str(len(data) + 100))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            return
        if name in ARGS.stall:
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            time.sleep(600)
            return
        self.send(200, data)


FAILS = {}
FAIL_LOCK = threading.Lock()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--encn", action="append", default=[])
    ap.add_argument("--key", default="")
    ap.add_argument("--sign-key", dest="sign_key", default="")
    ap.add_argument("--corrupt", action="append", default=[])
    ap.add_argument("--wrong-length", dest="wrong_length", action="append", default=[])
    ap.add_argument("--stall", action="append", default=[])
    ap.add_argument("--fail", action="append", default=[])
    ARGS = ap.parse_args()
    for f in ARGS.fail:
        name, _, n = f.rpartition(":")
        FAILS[name] = int(n)
    srv = Server(("127.0.0.1", 0), Handler)
    say("READY %d" % srv.server_address[1])
    srv.serve_forever()


if __name__ == "__main__":
    main()
