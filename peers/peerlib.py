"""What the peers share: printing a line at a time, byte relays, the threaded server,
the command line of the proxy peers and the test certificates of the TLS peers."""
import argparse
import os
import socket
import socketserver
import subprocess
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


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder, host):
    """A test CA (folder/ca.pem) and a server certificate it signed for host (default:
    localhost and 127.0.0.1); returns the server's certificate and key paths."""
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", ca_key)
    openssl("req", "-x509", "-new", "-key", ca_key, "-sha256", "-days", "2", "-subj", "/CN=Test CA", "-out", ca)
    openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", key)
    openssl("req", "-new", "-key", key, "-subj", "/CN=" + (host or "localhost"), "-out", csr)
    san = ("DNS:" + host) if host else "DNS:localhost,IP:127.0.0.1"
    with open(ext, "w") as f:
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\n" % san)
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
            "-sha256", "-extfile", ext, "-out", cert)
    return cert, key
