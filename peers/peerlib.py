"""What the peers share: printing a line at a time, byte relays, the threaded server,
and the command line of the proxy peers."""
import argparse
import socket
import socketserver
import sys
import threading

_lock = threading.Lock()


def say(text):
    """One line on stdout, whole and flushed, from any thread."""
    with _lock:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


def recv_exact(s, n):
    data = b""
    while len(data) < n:
        b = s.recv(n - len(data))
        if not b:
            raise EOFError
        data += b
    return data


def pump(src, dst):
    """Copies src to dst until src ends, then ends dst's sending side."""
    try:
        while True:
            b = src.recv(65536)
            if not b:
                break
            dst.sendall(b)
    except OSError:
        pass
    finally:
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def run_proxy(handler):
    """Parses --auth user:pass and --record, listens on a free loopback port, prints
    READY <port> and serves; returns the parsed arguments to the handler as handler.args."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--auth", default="")
    ap.add_argument("--record", action="store_true")
    handler.args = ap.parse_args()
    srv = Server(("127.0.0.1", 0), handler)
    say("READY %d" % srv.server_address[1])
    srv.serve_forever()
