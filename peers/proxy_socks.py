#!/usr/bin/env python3
"""SOCKS proxy peer: SOCKS4, SOCKS4A and SOCKS5 (RFC 1928) with user/password (RFC 1929).

Usage: proxy_socks.py [--auth user:pass] [--record]
  --auth    SOCKS5: require method 2 with these credentials; SOCKS4/4A: the user id must
            equal the user name
  --record  also print the first line the client sends through the connection
Prints READY <port>, then per connection the greeting and request it received:
  "SOCKS4 CONNECT <ip>:<port> user=<id>", "SOCKS4A CONNECT <host>:<port> user=<id>",
  "SOCKS5 METHODS <m,...>", "SOCKS5 AUTH ok|bad <user>", "SOCKS5 CONNECT <host>:<port>",
  "REFUSED <why>" and with --record "TUNNEL <line>".
"""
import socket
import socketserver
import struct
import threading

from peerlib import pump, recv_exact, run_proxy, say


def recv_until_nul(s, limit=1024):
    data = b""
    while True:
        b = recv_exact(s, 1)
        if b == b"\0":
            return data
        data += b
        if len(data) > limit:
            raise EOFError


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            self.serve()
        except (EOFError, OSError, ValueError):
            pass

    def relay(self, c, up):
        if self.args.record:
            first = b""
            while b"\n" not in first:
                b = c.recv(4096)
                if not b:
                    break
                first += b
            say("TUNNEL " + first.split(b"\r\n")[0].decode("latin-1"))
            if first:
                up.sendall(first)
        t = threading.Thread(target=pump, args=(up, c), daemon=True)
        t.start()
        pump(c, up)
        t.join()
        up.close()

    def serve(self):
        c = self.request
        ver = recv_exact(c, 1)[0]
        user, _, pw = self.args.auth.partition(":")
        if ver == 4:
            cmd, port = struct.unpack(">BH", recv_exact(c, 3))
            ip = recv_exact(c, 4)
            uid = recv_until_nul(c).decode("latin-1")
            if ip[:3] == b"\0\0\0" and ip[3] != 0:
                host = recv_until_nul(c).decode("latin-1")
                say("SOCKS4A CONNECT %s:%d user=%s" % (host, port, uid))
            else:
                host = socket.inet_ntoa(ip)
                say("SOCKS4 CONNECT %s:%d user=%s" % (host, port, uid))
            if cmd != 1 or (self.args.auth and uid != user):
                say("REFUSED %s" % ("command" if cmd != 1 else "user"))
                c.sendall(b"\0\x5b" + b"\0" * 6)
                return
            try:
                up = socket.create_connection((host, port), timeout=10)
            except OSError:
                c.sendall(b"\0\x5b" + b"\0" * 6)
                return
            up.settimeout(None)
            c.sendall(b"\0\x5a" + b"\0" * 6)
            self.relay(c, up)
            return
        if ver != 5:
            say("REFUSED version %d" % ver)
            return
        n = recv_exact(c, 1)[0]
        methods = list(recv_exact(c, n))
        say("SOCKS5 METHODS " + ",".join(str(m) for m in methods))
        want = 2 if self.args.auth else 0
        if want not in methods:
            say("REFUSED methods")
            c.sendall(b"\x05\xff")
            return
        c.sendall(bytes([5, want]))
        if want == 2:
            sub = recv_exact(c, 1)[0]
            ulen = recv_exact(c, 1)[0]
            u = recv_exact(c, ulen).decode("latin-1")
            plen = recv_exact(c, 1)[0]
            p = recv_exact(c, plen).decode("latin-1")
            ok = sub == 1 and u == user and p == pw
            say("SOCKS5 AUTH %s %s" % ("ok" if ok else "bad", u))
            c.sendall(bytes([1, 0 if ok else 1]))
            if not ok:
                return
        v, cmd, _, atyp = recv_exact(c, 4)
        if atyp == 1:
            host = socket.inet_ntoa(recv_exact(c, 4))
        elif atyp == 3:
            host = recv_exact(c, recv_exact(c, 1)[0]).decode("latin-1")
        elif atyp == 4:
            host = socket.inet_ntop(socket.AF_INET6, recv_exact(c, 16))
        else:
            say("REFUSED address type %d" % atyp)
            c.sendall(b"\x05\x08\x00\x01" + b"\0" * 6)
            return
        port = struct.unpack(">H", recv_exact(c, 2))[0]
        say("SOCKS5 CONNECT %s:%d" % (host, port))
        if cmd != 1:
            say("REFUSED command")
            c.sendall(b"\x05\x07\x00\x01" + b"\0" * 6)
            return
        try:
            up = socket.create_connection((host, port), timeout=10)
        except OSError:
            c.sendall(b"\x05\x05\x00\x01" + b"\0" * 6)
            return
        up.settimeout(None)
        c.sendall(b"\x05\x00\x00\x01" + b"\0" * 6)
        self.relay(c, up)


def main():
    run_proxy(Handler)


if __name__ == "__main__":
    main()
