#!/usr/bin/env python3
"""HTTP(S) peer: records usage-report posts, object uploads and file downloads.

Prints "READY <port>", then one line per request:
  POST <path> <length> <body>                 a plain post (usage report), body on one line
  GET <path>[?<query>] <status>               a download (served with --serve), a query as received
  PUT <path> <length> md5=<hex>               a whole object (a folder when the path ends in /)
  INIT <path> <upload id>                     a multipart upload begins
  PART <path> <number> <length>               one part
  COMPLETE <path> <parts> <length> md5=<hex>  the parts joined in the listed order
  ABORT <path>                                a multipart upload dropped
  DENY <method> <path>                        a request whose signature is wrong
  FAIL <method> <path> <status>               a request failed on purpose (--fail)
Paths are printed percent-decoded (UTF-8).

Options:
  --tls CERT KEY          speak HTTPS with that certificate
  --key ID SECRET         object requests must carry the signature made with SECRET
  --serve PATH FILE       answer GET PATH with the bytes of FILE (repeatable)
  --fail TEXT STATUS      answer STATUS to a request whose "METHOD path?query" contains TEXT
  --drop TEXT             close the connection without an answer instead
"""
import base64
import hashlib
import hmac
import re
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

opts = {"key": None, "serve": {}, "fail": [], "drop": []}
lock = threading.Lock()
uploads = {}
next_id = [1]


def out(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=None):
        self.send_response(status)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        n = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(n) if n > 0 else b""

    def forced(self, method):
        what = method + " " + self.path
        for text in opts["drop"]:
            if text in what:
                self.body()
                self.close_connection = True
                self.connection.shutdown(2)
                return True
        for text, status in opts["fail"]:
            if text in what:
                self.body()
                out("FAIL %s %s %d" % (method, self.plain_path(), status))
                self.reply(status, b"failed on request")
                return True
        return False

    def plain_path(self):
        return urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)

    def signed(self, method):
        if not opts["key"]:
            return True
        key_id, secret = opts["key"]
        date = self.headers.get("x-zy-date", "")
        auth = self.headers.get("Authorization", "")
        text = "%s\n%s\n%s" % (method, date, self.path)
        sig = base64.b64encode(hmac.new(secret.encode(), text.encode(), hashlib.sha256).digest()).decode()
        if auth == "ZYOSS %s:%s" % (key_id, sig):
            return True
        self.body()
        out("DENY %s %s" % (method, self.plain_path()))
        self.reply(403, b"<Error><Code>SignatureDoesNotMatch</Code></Error>")
        return False

    def do_GET(self):
        if self.forced("GET"):
            return
        path = self.plain_path()
        query = self.path.split("?", 1)[1] if "?" in self.path else ""
        shown = path + "?" + query if query else path
        f = opts["serve"].get(path)
        if f is None:
            out("GET %s 404" % shown)
            self.reply(404, b"not found")
            return
        with open(f, "rb") as fp:
            data = fp.read()
        out("GET %s 200" % shown)
        self.reply(200, data)

    def do_POST(self):
        if self.forced("POST"):
            return
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query, keep_blank_values=True)
        path = self.plain_path()
        if "uploads" in query or "uploadId" in query:
            if not self.signed("POST"):
                return
            data = self.body()
            if "uploads" in query:
                with lock:
                    uid = "up%d" % next_id[0]
                    next_id[0] += 1
                    uploads[uid] = {"path": path, "parts": {}}
                out("INIT %s %s" % (path, uid))
                self.reply(200, ("<InitiateMultipartUploadResult><UploadId>%s</UploadId>"
                                 "</InitiateMultipartUploadResult>" % uid).encode())
                return
            uid = query["uploadId"][0]
            with lock:
                up = uploads.pop(uid, None)
            if not up:
                self.reply(404, b"<Error><Code>NoSuchUpload</Code></Error>")
                return
            listed = re.findall(rb"<PartNumber>(\d+)</PartNumber>\s*<ETag>\"?([0-9a-f]+)\"?</ETag>", data)
            joined = b""
            for num, etag in listed:
                part = up["parts"].get(int(num))
                if part is None or hashlib.md5(part).hexdigest().encode() != etag:
                    self.reply(400, b"<Error><Code>InvalidPart</Code></Error>")
                    return
                joined += part
            out("COMPLETE %s %d %d md5=%s" % (path, len(listed), len(joined), hashlib.md5(joined).hexdigest()))
            self.reply(200, b"<CompleteMultipartUploadResult/>")
            return
        data = self.body()
        out("POST %s %d %s" % (path, len(data), data.decode("utf-8", "replace").replace("\n", " ")))
        self.reply(200, b'{"code":0}', {"Content-Type": "application/json"})

    def do_PUT(self):
        if self.forced("PUT"):
            return
        if not self.signed("PUT"):
            return
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        path = self.plain_path()
        data = self.body()
        md5 = hashlib.md5(data).hexdigest()
        if "uploadId" in query:
            uid = query["uploadId"][0]
            num = int(query.get("partNumber", ["0"])[0])
            with lock:
                up = uploads.get(uid)
                if up:
                    up["parts"][num] = data
            if not up:
                self.reply(404, b"<Error><Code>NoSuchUpload</Code></Error>")
                return
            out("PART %s %d %d" % (path, num, len(data)))
        else:
            out("PUT %s %d md5=%s" % (path, len(data), md5))
        self.reply(200, b"", {"ETag": '"%s"' % md5})

    def do_DELETE(self):
        if self.forced("DELETE"):
            return
        if not self.signed("DELETE"):
            return
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        uid = query.get("uploadId", [""])[0]
        with lock:
            uploads.pop(uid, None)
        out("ABORT %s" % self.plain_path())
        self.reply(204)


def main(argv):
    tls = None
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--tls":
            tls = (argv[i + 1], argv[i + 2])
            i += 3
        elif a == "--key":
            opts["key"] = (argv[i + 1], argv[i + 2])
            i += 3
        elif a == "--serve":
            opts["serve"][argv[i + 1]] = argv[i + 2]
            i += 3
        elif a == "--fail":
            opts["fail"].append((argv[i + 1], int(argv[i + 2])))
            i += 3
        elif a == "--drop":
            opts["drop"].append(argv[i + 1])
            i += 2
        else:
            sys.stderr.write("unknown argument %s\n" % a)
            return 2
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if tls:
        import ssl  # only when asked for: it is slow to load

        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(tls[0], tls[1])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    out("READY %d" % server.server_address[1])
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
