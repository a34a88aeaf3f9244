#!/usr/bin/env python3
"""SMTP peer: one session at a time, AUTH LOGIN, optional STARTTLS.

Prints "READY <port>", then one line per command received ("CMD <line>"; the AUTH
LOGIN answers are printed decoded as "USER <text>" and "PASS <text>"), "TLS" once the
handshake is done and "MESSAGE <bytes>" after the data (its raw bytes, dot-stuffing
included, are written to the --save file).

Options:
  --tls CERT KEY        offer STARTTLS with that certificate
  --save FILE           where the message data goes
  --refuse STEP CODE    answer CODE (e.g. 550) at STEP: greet ehlo starttls auth user
                        pass mail rcpt data end
"""
import base64
import socket
import ssl
import sys

OK = {"greet": "220 peer ready", "ehlo": "250", "starttls": "220 go ahead", "auth": "334 VXNlcm5hbWU6",
      "user": "334 UGFzc3dvcmQ6", "pass": "235 ok", "mail": "250 ok", "rcpt": "250 ok", "data": "354 go",
      "end": "250 queued"}


def out(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Session:
    def __init__(self, conn, opts):
        self.conn = conn
        self.opts = opts
        self.buf = b""
        self.tls = False

    def send(self, step, text=None):
        code = self.opts["refuse"].get(step)
        line = ("%s refused" % code) if code else (text or OK[step])
        self.conn.sendall(line.encode() + b"\r\n")
        return code is None

    def readline(self):
        while b"\n" not in self.buf:
            d = self.conn.recv(65536)
            if not d:
                return None
            self.buf += d
        line, self.buf = self.buf.split(b"\n", 1)
        return line.rstrip(b"\r")

    def ehlo(self):
        code = self.opts["refuse"].get("ehlo")
        if code:
            self.conn.sendall(b"%s refused\r\n" % code.encode())
            return
        lines = ["peer", "AUTH LOGIN"]
        if self.opts["tls"] and not self.tls:
            lines.append("STARTTLS")
        for i, l in enumerate(lines):
            sep = " " if i == len(lines) - 1 else "-"
            self.conn.sendall(("250%s%s\r\n" % (sep, l)).encode())

    def run(self):
        if not self.send("greet"):
            return
        while True:
            line = self.readline()
            if line is None:
                return
            text = line.decode("latin-1")
            out("CMD " + text)
            verb = text.split(" ")[0].upper()
            if verb in ("EHLO", "HELO"):
                self.ehlo()
            elif verb == "STARTTLS" and self.opts["tls"]:
                if not self.send("starttls"):
                    continue
                ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                ctx.load_cert_chain(*self.opts["tls"])
                try:
                    self.conn = ctx.wrap_socket(self.conn, server_side=True)
                except (ssl.SSLError, OSError) as e:
                    out("TLS-FAIL %s" % e.__class__.__name__)
                    return
                self.tls = True
                self.buf = b""
                out("TLS")
            elif verb == "AUTH":
                if not self.send("auth"):
                    continue
                u = self.readline()
                if u is None:
                    return
                out("USER " + base64.b64decode(u).decode("latin-1"))
                if not self.send("user"):
                    continue
                p = self.readline()
                if p is None:
                    return
                out("PASS " + base64.b64decode(p).decode("latin-1"))
                self.send("pass")
            elif verb == "MAIL":
                self.send("mail")
            elif verb == "RCPT":
                self.send("rcpt")
            elif verb == "DATA":
                if not self.send("data"):
                    continue
                data = b""
                while True:
                    l = self.readline()
                    if l is None:
                        return
                    if l == b".":
                        break
                    data += l + b"\r\n"
                if self.opts["save"]:
                    with open(self.opts["save"], "wb") as f:
                        f.write(data)
                out("MESSAGE %d" % len(data))
                self.send("end")
            elif verb == "QUIT":
                self.conn.sendall(b"221 bye\r\n")
                return
            else:
                self.conn.sendall(b"502 unknown\r\n")


def main(argv):
    opts = {"tls": None, "save": None, "refuse": {}}
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--tls":
            opts["tls"] = (argv[i + 1], argv[i + 2])
            i += 3
        elif a == "--save":
            opts["save"] = argv[i + 1]
            i += 2
        elif a == "--refuse":
            opts["refuse"][argv[i + 1]] = argv[i + 2]
            i += 3
        else:
            sys.stderr.write("unknown argument %s\n" % a)
            return 2
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    out("READY %d" % srv.getsockname()[1])
    while True:
        conn, _ = srv.accept()
        try:
            Session(conn, opts).run()
        except (OSError, ValueError) as e:
            out("ERROR %s" % e)
        finally:
            try:
                conn.close()
            except OSError:
                pass
        out("CLOSED")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
