#!/usr/bin/env python3
"""HTTP proxy peer: CONNECT tunnels and absolute-form requests.

Usage: proxy_http.py [--auth user:pass] [--record]
  --auth    require Proxy-Authorization Basic with these credentials (else 407)
  --record  also print the first line the client sends through a tunnel
Prints READY <port>, then for each request: "REQ <request line>",
"AUTH none|ok|bad <user>" when --auth is set, "TUNNEL <line>" with --record.
"""
import base64
import socket
import socketserver
import threading

from peerlib import pump, run_proxy, say


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        b = sock.recv(4096)
        if not b:
            return None, b""
        data += b
        if len(data) > 65536:
            return None, b""
    head, _, rest = data.partition(b"\r\n\r\n")
    return head.decode("latin-1"), rest


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        c = self.request
        head, rest = read_head(c)
        if head is None:
            return
        lines = head.split("\r\n")
        say("REQ " + lines[0])
        headers = {}
        for l in lines[1:]:
            k, _, v = l.partition(":")
            headers[k.strip().lower()] = v.strip()
        if self.args.auth:
            got = headers.get("proxy-authorization", "")
            if not got.lower().startswith("basic "):
                say("AUTH none")
                ok = False
            else:
                try:
                    cred = base64.b64decode(got[6:].strip()).decode("latin-1")
                except Exception:
                    cred = ""
                ok = cred == self.args.auth
                say("AUTH %s %s" % ("ok" if ok else "bad", cred.partition(":")[0]))
            if not ok:
                c.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                          b"Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n"
                          b"Connection: close\r\n\r\n")
                return
        parts = lines[0].split(" ")
        if len(parts) < 3:
            c.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            return
        method, target = parts[0], parts[1]
        if method.upper() == "CONNECT":
            host, _, port = target.rpartition(":")
            try:
                up = socket.create_connection((host.strip("[]"), int(port)), timeout=10)
            except (OSError, ValueError):
                c.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            up.settimeout(None)
            c.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if self.args.record:
                first = rest
                while b"\n" not in first:
                    b = c.recv(4096)
                    if not b:
                        break
                    first += b
                say("TUNNEL " + first.split(b"\r\n")[0].decode("latin-1"))
                rest = first
            if rest:
                up.sendall(rest)
            t = threading.Thread(target=pump, args=(up, c), daemon=True)
            t.start()
            pump(c, up)
            t.join()
            up.close()
            return
        # absolute-form request: http://host:port/path
        from urllib.parse import urlsplit
        u = urlsplit(target)
        if u.scheme != "http" or not u.hostname:
            c.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            return
        try:
            up = socket.create_connection((u.hostname, u.port or 80), timeout=10)
        except OSError:
            c.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        up.settimeout(None)
        path = (u.path or "/") + ("?" + u.query if u.query else "")
        out = ["%s %s %s" % (method, path, parts[2])]
        for l in lines[1:]:
            k = l.partition(":")[0].strip().lower()
            if k in ("proxy-authorization", "proxy-connection", "connection"):
                continue
            out.append(l)
        out.append("Connection: close")
        up.sendall(("\r\n".join(out) + "\r\n\r\n").encode("latin-1") + rest)
        t = threading.Thread(target=pump, args=(c, up), daemon=True)
        t.start()
        pump(up, c)
        up.close()


def main():
    run_proxy(Handler)


if __name__ == "__main__":
    main()
