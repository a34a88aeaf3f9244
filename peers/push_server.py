#!/usr/bin/env python3
"""Push server: eight-digit framed key/value packets pushed to registered clients.

Usage: push_server.py [--port P ...] [--ports N] [STEP ...] [next STEP ...] ...
  --port P     listen on port P (repeatable; 0 picks a free port); default one port 0
  --ports N    listen on N free ports
  Prints READY <port> for each port, in order. Each "next" starts the script of the following
  connection (counted over all ports); connections past the last script use the last one.
Steps (data steps collect bytes that go out in one write before any other step, or by split):
  push:LINE     a line in the .dat form, head as written
  pushb:BODY    a body ("#k=v#..."), head recomputed
  pushq:API|INST|ID=V[/LEN],...  a packed quotation: ApiName, instID and sZipBuff, the Base64 of
                each field's head byte (ID << 2) | (LEN - 3) and V in LEN big-endian bytes (LEN 4
                when left out; V as sent, prices already times 1000)
  file:PATH     every line of a .dat file, head as written (empty lines skipped)
  zip:API:INST:ID=V[/LEN],...   a packed quotation: per field a head byte (ID << 2) | (LEN - 3)
                and V in LEN big-endian bytes (LEN 4 unless given), Base64 in sZipBuff
  zeros | nondigit | huge   a head "00000000", "0000a012" or "99999999"
  short         four head bytes, then close
  split:A,B,... writes of A, B, ... bytes of what is pending, the rest last, pauses between
  flush         write what is pending
  waitreg       wait until this connection's registration arrived
  waithb:N      wait until this connection sent N heart-beats
  sleep:MS      pause
  close | reset close, or close abruptly (RST); "reset" first is a reset at accept
  down:MS       close, stop listening on this connection's port for MS ms, then listen again
  replay        push again every line pushed to earlier connections
  exit          end the process at once
At the end of a script the connection stays open until the client closes it.
Commands on standard input (to the newest open connection): push LINE, pushb BODY, pushq SPEC, close,
sync (prints SYNC). Records: CONN <n> <port> <ms>, REG <n> <port> <ms> <body>,
HB <n> <port> <ms>, MSG <n> <body> (anything else the client sent), EOF <n>, PUSHED <n> <count>.
The server answers nothing the client sends.
"""
import base64
import socket
import struct
import sys
import threading
import time

from peerlib import recv_exact, say

T0 = time.monotonic()
lock = threading.Lock()
send_lock = threading.RLock()  # a connection's pending bytes: added and sent by more than one thread
pushed_lines = []  # every line pushed so far, for replay
connections = []  # open Conn objects, newest last


def ms():
    return int((time.monotonic() - T0) * 1000)


def packed_quote(spec):
    """The body of a packed quotation from "API|INST|ID=V[/LEN],..."."""
    api, inst, fields = (spec.split("|") + ["", "", ""])[:3]
    data = b""
    for field in filter(None, fields.split(",")):
        fid, _, rest = field.partition("=")
        value, _, length = rest.partition("/")
        n = int(length or 4)
        data += bytes([(int(fid) << 2) | (n - 3)]) + int(value).to_bytes(n, "big")
    return ("#ApiName=%s#instID=%s#sZipBuff=%s#" % (api, inst, base64.b64encode(data).decode("ascii"))).encode("latin-1")


def frame(body):
    return b"%08d" % len(body) + body


def packed_quotation(arg):
    api, inst, fields = arg.split(":", 2)
    raw = b""
    for f in fields.split(","):
        fid, _, val = f.partition("=")
        val, _, length = val.partition("/")
        n = int(length or 4)
        raw += bytes([(int(fid) << 2) | (n - 3)]) + int(val).to_bytes(n, "big")
    body = "#ApiName=%s#instID=%s#sZipBuff=%s#" % (api, inst, base64.b64encode(raw).decode())
    return frame(body.encode("latin-1"))


class Conn:
    def __init__(self, n, sock, port):
        self.n, self.c, self.port = n, sock, port
        self.pending = b""
        self.closed = False
        self.registered = threading.Event()
        self.heartbeats = 0
        self.cond = threading.Condition()
        self.pushes = 0

    def reader(self):
        try:
            while True:
                head = recv_exact(self.c, 8)
                body = recv_exact(self.c, int(head))
                text = body.decode("latin-1")
                if "#ApiName=ConnectTest#" == text:
                    with self.cond:
                        self.heartbeats += 1
                        self.cond.notify_all()
                    say("HB %d %d %d" % (self.n, self.port, ms()))
                elif "ApiName=" not in text:
                    say("REG %d %d %d %s" % (self.n, self.port, ms(), text))
                    self.registered.set()
                else:
                    say("MSG %d %s" % (self.n, text))
        except (EOFError, OSError, ValueError):
            pass
        say("EOF %d" % self.n)
        self.close()

    def add(self, line, record=True):
        with send_lock:
            self.pending += line
        if record:
            with lock:
                pushed_lines.append(line)

    def flush(self):
        with send_lock:  # two flushes at once sent the same bytes twice
            data, self.pending = self.pending, b""
            if data and not self.closed:
                try:
                    self.c.sendall(data)
                except OSError:
                    pass

    def close(self, rst=False):
        if self.closed:
            return
        self.closed = True
        try:
            if rst:
                self.c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            else:
                self.c.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.c.close()
        with lock:
            if self in connections:
                connections.remove(self)

    def run(self, steps, listener):
        for st in steps:
            name, _, arg = st.partition(":")
            if name == "push":
                self.add(arg.encode("latin-1"))
            elif name == "pushb":
                self.add(frame(arg.encode("latin-1")))
            elif name == "pushq":
                self.add(frame(packed_quote(arg)))
            elif name == "file":
                with open(arg, "rb") as f:
                    for line in f.read().splitlines():
                        if line.strip():
                            self.add(line.strip())
            elif name == "zip":
                self.add(packed_quotation(arg))
            elif name == "zeros":
                self.add(b"00000000", False)
            elif name == "nondigit":
                self.add(b"0000a012", False)
            elif name == "huge":
                self.add(b"99999999", False)
            elif name == "short":
                self.add(b"0000", False)
                self.flush()
                time.sleep(0.05)
                self.close()
                return
            elif name == "split":
                data, self.pending = self.pending, b""
                for n in [int(x) for x in arg.split(",") if x]:
                    if not data:
                        break
                    self.c.sendall(data[:n])
                    data = data[n:]
                    time.sleep(0.1)
                if data:
                    self.c.sendall(data)
            elif name == "replay":
                with lock:
                    lines = list(pushed_lines)
                for line in lines:
                    self.add(line, False)
            else:
                self.flush()
                if name == "flush":
                    pass
                elif name == "waitreg":
                    self.registered.wait(30)
                elif name == "waithb":
                    with self.cond:
                        self.cond.wait_for(lambda: self.heartbeats >= int(arg), 60)
                elif name == "sleep":
                    time.sleep(int(arg) / 1000.0)
                elif name == "close":
                    self.close()
                    return
                elif name == "reset":
                    self.close(rst=True)
                    return
                elif name == "down":
                    self.close()
                    listener.pause(int(arg))
                    return
                elif name == "exit":
                    sys.stdout.flush()
                    import os
                    os._exit(0)
                else:
                    say("BADSTEP " + st)
        self.flush()


class Listener:
    def __init__(self, port):
        self.port = port
        self.sock = None
        self.open_socket()

    def open_socket(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", self.port))
        s.listen(8)
        self.port = s.getsockname()[1]
        self.sock = s

    def pause(self, pause_ms):
        s, self.sock = self.sock, None
        try:
            s.close()
        except OSError:
            pass
        time.sleep(pause_ms / 1000.0)
        self.open_socket()
        say("LISTEN %d" % self.port)


counter = [0]


def serve(listener, scripts):
    while True:
        s = listener.sock
        if s is None:
            time.sleep(0.01)
            continue
        try:
            c, _ = s.accept()
        except OSError:
            time.sleep(0.01)
            continue
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with lock:
            n = counter[0]
            counter[0] += 1
        conn = Conn(n, c, listener.port)
        script = scripts[min(n, len(scripts) - 1)]
        if script and script[0] == "reset":
            say("CONN %d %d %d" % (n, listener.port, ms()))
            conn.close(rst=True)
            say("EOF %d" % n)
            continue
        # Listed before it is announced: a command sent on seeing CONN finds the connection.
        with lock:
            connections.append(conn)
        say("CONN %d %d %d" % (n, listener.port, ms()))
        threading.Thread(target=conn.reader, daemon=True).start()
        threading.Thread(target=run_script, args=(conn, script, listener), daemon=True).start()


def run_script(conn, script, listener):
    try:
        conn.run(script, listener)
    except OSError as e:
        say("ERROR %s" % e)


# What the push commands send: the text as it stands, framed, or a framed packed quote.
PUSH_BYTES = {
    "push": lambda arg: arg.encode("latin-1"),
    "pushb": lambda arg: frame(arg.encode("latin-1")),
    "pushq": lambda arg: frame(packed_quote(arg)),
}


def latest_connection(cmd):
    """The newest connection a command goes to; None after "sync" (answered) or without one."""
    if cmd == "sync":
        say("SYNC")
        return None
    with lock:
        conn = connections[-1] if connections else None
    if conn is None:
        say("NOCONN")
    return conn


def commands():
    for raw in sys.stdin:
        cmd, _, arg = raw.rstrip("\n").partition(" ")
        conn = latest_connection(cmd)
        if conn is None:
            continue
        if cmd in PUSH_BYTES:
            conn.add(PUSH_BYTES[cmd](arg))
            conn.flush()
        elif cmd == "close":
            conn.close()
        say("DONE " + cmd)


def main():
    args = sys.argv[1:]
    ports = []
    rest = []
    i = 0
    while i < len(args):
        if args[i] == "--port":
            ports.append(int(args[i + 1]))
            i += 2
        elif args[i] == "--ports":
            ports += [0] * int(args[i + 1])
            i += 2
        else:
            rest.append(args[i])
            i += 1
    if not ports:
        ports = [0]
    scripts = [[]]
    for a in rest:
        if a == "next":
            scripts.append([])
        else:
            scripts[-1].append(a)
    listeners = [Listener(p) for p in ports]
    for ln in listeners:
        say("READY %d" % ln.port)
    for ln in listeners:
        threading.Thread(target=serve, args=(ln, scripts), daemon=True).start()
    commands()
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
