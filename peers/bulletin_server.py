#!/usr/bin/env python3
"""Bulletin server: one framed JSON request and one framed JSON reply per connection.

Frame (both ways): a 4-byte big-endian signed head counting the whole packet (head, JSON text,
closing NUL), the compact JSON text, one NUL. Requests {"data":{"topid":"100510",...}} (list)
and {"data":{"topid":"100511","id":...}} (detail); replies in UTF-8.

Usage: bulletin_server.py [--port N] [--today YYYY-MM-DD] [--new-after MS]
  --port N        listen on N (default 0: a free port)
  --today DATE    the peer's clock for the "pubtime" of its set (default: the local date)
  --new-after MS  publish one more bulletin dated today MS ms after the start
Prints READY <port>, then per request
  REQ head=<n> len=<json length> ok=<1|0> topid=<topid> json=<text as received>
(ok: the head counts the whole packet, the text is compact JSON and the NUL closes it),
"PUBLISHED <id>" per new bulletin and "OK <command>" per command read on standard input:
  next MODE       the next reply (one connection) is made as MODE says:
                  head4 | neghead | bighead | early | notjson | empty | code-1 | code0num |
                  silent | nodata | nolist
  set JSON        replaces the bulletin set by a JSON array of objects (members sent as they
                  stand; "content" only in detail replies)
  publish ID TITLE  adds a bulletin dated now
"""
import argparse
import datetime
import json
import socket
import struct
import sys
import threading
import time

from peerlib import Server, recv_exact, say

lock = threading.Lock()
modes = []
bulletins = []
today = [None]


def pubtime(days_before, hhmmss):
    d = today[0] - datetime.timedelta(days=days_before)
    return "%s %s" % (d.strftime("%Y-%m-%d"), hhmmss)


def page(title, paragraphs):
    return "<h3>%s</h3>" % title + "".join("<p>%s</p>" % p for p in paragraphs)


def default_set():
    return [
        {"id": "1024", "title": "关于调整黄金T+D保证金比例的通知", "pubtime": pubtime(0, "08:30:00"),
         "viewcount": 12,
         "content": page("关于调整黄金T+D保证金比例的通知",
                         ["各会员单位：", "自下一交易日起，Au(T+D) 保证金比例调整为 10%。", "请各会员做好资金安排。"])},
        {"id": "1023", "title": "白银延期交收合约节假日交易安排", "pubtime": pubtime(2, "16:05:00"),
         "viewcount": 48,
         "content": page("白银延期交收合约节假日交易安排",
                         ["节假日前一交易日夜市暂停。", "Ag(T+D) 于节后第一个交易日正常开市。"])},
        {"id": "1022", "title": "会员服务系统升级公告", "pubtime": pubtime(6, "20:00:00"), "viewcount": 103,
         "content": page("会员服务系统升级公告", ["系统将于周六 09:00 至 17:00 升级，期间暂停出入金。"])},
        {"id": "1021", "title": "交割仓库名录更新", "pubtime": pubtime(7, "09:15:00"), "viewcount": 230,
         "content": page("交割仓库名录更新", ["新增上海、深圳两家指定交割仓库。"])},
    ]


def frame(body):
    return struct.pack(">i", 4 + len(body) + 1) + body + b"\0"


def take_mode():
    with lock:
        return modes.pop(0) if modes else ""


def compact(text):
    try:
        return json.dumps(json.loads(text), separators=(",", ":"), ensure_ascii=False) == text
    except ValueError:
        return False


def same_id(a, b):
    try:
        return int(float(a)) == int(float(b))
    except (TypeError, ValueError):
        return str(a) == str(b)


def reply_for(req, mode):
    data = req.get("data", {}) if isinstance(req, dict) else {}
    topid = data.get("topid", "")
    code = 0 if mode == "code0num" else ("-1" if mode == "code-1" else "0")
    out = {"code": code, "msg": "系统繁忙，请稍后再试" if mode == "code-1" else "成功"}
    if mode == "nodata":
        return out
    with lock:
        items = [dict(b) for b in bulletins]
    if topid == "100511":
        found = [b for b in items if same_id(b.get("id"), data.get("id"))]
        if not found:
            return {"code": "2001", "msg": "公告不存在"}
        out["data"] = found[0]
    elif mode == "nolist":
        out["data"] = {"hasmore": "0"}
    else:
        for b in items:
            b.pop("content", None)
        out["data"] = {"hasmore": "0", "list": items}
    return out


class Handler:
    def __init__(self, request, client_address, server):
        self.c = request
        try:
            self.handle()
        except (OSError, EOFError):
            pass
        finally:
            try:
                self.c.close()
            except OSError:
                pass

    def handle(self):
        head = recv_exact(self.c, 4)
        n = struct.unpack(">i", head)[0]
        body = recv_exact(self.c, n - 4) if 4 < n <= (1 << 20) else b""
        text = body[:-1].decode("utf-8", "replace") if body else ""
        ok = len(body) == n - 4 and body.endswith(b"\0") and b"\0" not in body[:-1] and compact(text)
        try:
            req = json.loads(text)
        except ValueError:
            req = {}
        topid = req.get("data", {}).get("topid", "") if isinstance(req, dict) else ""
        say("REQ head=%d len=%d ok=%d topid=%s json=%s" % (n, len(text), 1 if ok else 0, topid, text))
        self.answer(req, take_mode())

    def answer(self, req, mode):
        if mode == "head4":
            self.c.sendall(struct.pack(">i", 4))
        elif mode == "neghead":
            self.c.sendall(struct.pack(">i", -1))
        elif mode == "bighead":
            self.c.sendall(struct.pack(">i", 0x7FFFFFF0) + b"{" * 64)
        elif mode == "early":
            self.c.sendall(struct.pack(">i", 200) + b'{"code":"0","data":{')
        elif mode == "notjson":
            self.c.sendall(frame("<html>502 Bad Gateway</html>".encode()))
        elif mode == "empty":
            self.c.sendall(frame(b""))
        elif mode == "silent":
            self.c.settimeout(60)
            try:
                self.c.recv(1)
            except OSError:
                pass
        else:
            body = json.dumps(reply_for(req, mode), separators=(",", ":"), ensure_ascii=False)
            self.c.sendall(frame(body.encode("utf-8")))


def publish(bid, title):
    now = datetime.datetime.now()
    b = {"id": bid, "title": title, "pubtime": now.strftime("%Y-%m-%d %H:%M:%S"), "viewcount": 0,
         "content": page(title, ["请各会员单位知悉。"])}
    with lock:
        bulletins.insert(0, b)
    say("PUBLISHED %s" % bid)


def commands():
    for raw in sys.stdin:
        line = raw.strip()
        name, _, arg = line.partition(" ")
        if name == "next":
            with lock:
                modes.append(arg)
        elif name == "set":
            items = json.loads(arg)
            with lock:
                bulletins[:] = items
        elif name == "publish":
            bid, _, title = arg.partition(" ")
            publish(bid, title)
        else:
            continue
        say("OK %s" % name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--today", default="")
    ap.add_argument("--new-after", type=int, default=0)
    args = ap.parse_args()
    today[0] = (datetime.datetime.strptime(args.today, "%Y-%m-%d").date() if args.today
                else datetime.date.today())
    bulletins.extend(default_set())
    srv = Server(("127.0.0.1", args.port), Handler)
    say("READY %d" % srv.server_address[1])
    threading.Thread(target=commands, daemon=True).start()
    if args.new_after > 0:
        def later():
            time.sleep(args.new_after / 1000.0)
            publish("1025", "关于延长夜市交易时间的通知")
        threading.Thread(target=later, daemon=True).start()
    srv.serve_forever()


if __name__ == "__main__":
    main()
