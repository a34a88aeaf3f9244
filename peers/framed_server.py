#!/usr/bin/env python3
"""Scriptable framed-message server (one connection at a time).

Usage: framed_server.py [--refuse-ms MS] STEP ... [next STEP ...] ...
  Each "next" starts the script of the following connection; connections past the last
  script use the last one. Data steps collect bytes in a pending buffer that is written
  by "flush" (one write), "split:A,B,..." (writes of A, B, ... bytes, the rest last, with
  a pause between) or automatically before any other step.
Data steps:
  frame:TEXT    "2010" + 32-bit little-endian length + TEXT
  frame8:TEXT   the length as eight decimal digits + TEXT
  head:N        a "2010" head announcing N, no body
  head8:N       an eight-digit head announcing N, no body
  raw:HEX       raw bytes
  text:TEXT     raw text (backslash escapes such as \r\n are decoded)
  fill:N        N bytes of the pattern i % 251
Other steps:
  flush | split:A,B,...
  sleep:MS      pause
  recv:N        read exactly N bytes, print "RECV <hex>"
  recvhead      read up to the end of an HTTP head, print "HDR <line>" for each line
  drain:N       read N bytes, print "DRAINED <n> ok|bad" (whether they follow i % 251)
  recvframe     read one "2010" message, print "FRAME <body>"
  recvframe8    read one eight-digit message, print "FRAME <body>"
  frames        print "FRAME <body>" for every "2010" message until the client closes
  close         close the connection
  reset         close abruptly (RST)
  down:MS       after this connection, stop listening for MS ms, then listen again
At the end of a script the server waits for the client to close ("EOF"), then closes.
--refuse-ms MS  refuse connections for the first MS ms (the port is bound, not listening).
Prints READY <port>, then "CONN <n>" per accepted connection and what the steps record.
"""
import socket
import struct
import sys
import time

from peerlib import recv_exact, say


def pattern(n):
    return (bytes(range(251)) * (n // 251 + 1))[:n]


def body_text(b):
    return b.decode("latin-1")


class Conn:
    def __init__(self, c):
        self.c = c
        self.pending = b""
        self.closed = False

    def flush(self):
        if self.pending:
            self.c.sendall(self.pending)
            self.pending = b""

    def split(self, sizes):
        data, self.pending = self.pending, b""
        for n in sizes:
            if not data:
                break
            self.c.sendall(data[:n])
            data = data[n:]
            time.sleep(0.15)
        if data:
            self.c.sendall(data)

    def run(self, steps):
        down = 0
        for st in steps:
            name, _, arg = st.partition(":")
            if name == "frame":
                b = arg.encode("latin-1")
                self.pending += b"2010" + struct.pack("<I", len(b)) + b
                continue
            if name == "frame8":
                b = arg.encode("latin-1")
                self.pending += b"%08d" % len(b) + b
                continue
            if name == "head":
                self.pending += b"2010" + struct.pack("<I", int(arg) & 0xFFFFFFFF)
                continue
            if name == "head8":
                self.pending += b"%08d" % int(arg)
                continue
            if name == "raw":
                self.pending += bytes.fromhex(arg)
                continue
            if name == "text":
                self.pending += arg.encode("latin-1").decode("unicode_escape").encode("latin-1")
                continue
            if name == "fill":
                self.pending += pattern(int(arg))
                continue
            if name == "split":
                self.split([int(x) for x in arg.split(",") if x])
                continue
            self.flush()
            if name == "flush":
                pass
            elif name == "sleep":
                time.sleep(int(arg) / 1000.0)
            elif name == "recv":
                say("RECV " + recv_exact(self.c, int(arg)).hex())
            elif name == "drain":
                n = int(arg)
                data = b""
                while len(data) < n:
                    b = self.c.recv(min(1 << 20, n - len(data)))
                    if not b:
                        break
                    data += b
                say("DRAINED %d %s" % (len(data), "ok" if data == pattern(len(data)) else "bad"))
            elif name == "recvhead":
                data = b""
                while b"\r\n\r\n" not in data:
                    data += recv_exact(self.c, 1)
                for line in data.decode("latin-1").split("\r\n"):
                    if line:
                        say("HDR " + line)
            elif name == "recvframe":
                head = recv_exact(self.c, 8)
                n = struct.unpack("<I", head[4:])[0]
                say("FRAME " + body_text(recv_exact(self.c, n)))
            elif name == "recvframe8":
                n = int(recv_exact(self.c, 8))
                say("FRAME " + body_text(recv_exact(self.c, n)))
            elif name == "frames":
                while True:
                    head = recv_exact(self.c, 8)
                    n = struct.unpack("<I", head[4:])[0]
                    say("FRAME " + body_text(recv_exact(self.c, n)))
            elif name == "close":
                self.c.close()
                self.closed = True
                return down
            elif name == "reset":
                self.c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.c.close()
                self.closed = True
                return down
            elif name == "down":
                down = int(arg)
            else:
                say("BADSTEP " + st)
        self.flush()
        while True:
            b = self.c.recv(65536)
            if not b:
                raise EOFError
        return down


def listener(port=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    return s


def main():
    args = sys.argv[1:]
    refuse_ms = 0
    if len(args) >= 2 and args[0] == "--refuse-ms":
        refuse_ms = int(args[1])
        args = args[2:]
    scripts = [[]]
    for a in args:
        if a == "next":
            scripts.append([])
        else:
            scripts[-1].append(a)
    srv = listener()
    port = srv.getsockname()[1]
    if refuse_ms:
        # bound but not listening: connections are refused until the pause ends
        say("READY %d" % port)
        time.sleep(refuse_ms / 1000.0)
        srv.listen(8)
    else:
        srv.listen(8)
        say("READY %d" % port)
    n = 0
    while True:
        c, _ = srv.accept()
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        say("CONN %d" % n)
        conn = Conn(c)
        down = 0
        try:
            down = conn.run(scripts[min(n, len(scripts) - 1)])
        except EOFError:
            say("EOF")
        except OSError as e:
            say("ERROR " + str(e))
        if not conn.closed:
            try:
                c.close()
            except OSError:
                pass
        n += 1
        if down:
            srv.close()
            time.sleep(down / 1000.0)
            srv = listener(port)
            srv.listen(8)
            say("UP")


if __name__ == "__main__":
    main()
