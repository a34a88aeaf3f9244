#!/usr/bin/env python3
"""The news service: per category a list path and a content path answered by POST with UTF-8
JSON, and the customer-service page by GET. Written from the news protocol description.

Usage: news_server.py [--port N] [--total N] [--total-text] [--per-page N] [--times LIST]
                      [--fault SPEC ...]
  --port N       listen on N (default: a free port)
  --total N      "data"."total_page" of every category (default 3)
  --total-text   total_page as a numeric text instead of a number
  --per-page N   articles per list page (default: the "count" asked)
  --times LIST   news_time of the first articles of page 1, comma-separated: a number, "t:N" for
                 the text N, or "none" for a missing member; later articles count on from a
                 morning time, numbers and texts in turn
  --fault SPEC   KIND:WHAT[:TIMES]: requests of KIND ("list" or "content") whose page (list) is
                 WHAT, or any for "*", get the fault WHAT2 ... written as list:PAGE:FAULT[:TIMES]
                 or content:FAULT[:TIMES]; TIMES uses, then the fault is spent (default: always)
Faults: rsp_text ("rsp_code" "1"), no_data, list_object ("list" not an array), not_json,
  no_list (content: an empty list), http500, delay:MS (answer after MS ms), close (close
  without an answer).
Commands on stdin: "fault SPEC" adds a fault, "clear" drops them all.
Paths: /news/<category>/list and /news/<category>/content for any category name; GET /kefu.
Prints READY <port>, then one line per request: REC {"path", "method", "content_type", "body"
(the bytes as received, decoded as UTF-8 with replacement), "utf8_json" (valid UTF-8 and JSON),
"page", "count", "news_id"}.
"""
import argparse
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, __import__("os").path.dirname(__file__))
from peerlib import say  # noqa: E402

TITLES = [
    "沪金早盘：现货黄金小幅走高",
    "白银/美元：短线震荡加剧",
    "央行今日公开市场操作？",
    "Au(T+D) 10:30 延期费支付方向?",
    "铂金库存变化及后市展望",
    "交易所关于调整保证金比例的通知",
    "国际金价站稳关键位置",
    "黄金ETF持仓连续三日增加",
]
MORNING = 1765929600  # 2025-12-17 00:00 UTC, 08:00 in China

opts = None
faults = []  # [kind, what (page or "*" or None), fault, remaining (None: always)]
lock = threading.Lock()


def parse_fault(spec):
    parts = spec.split(":")
    kind = parts[0]
    if kind == "list":
        what, rest = parts[1], parts[2:]
    else:
        what, rest = "*", parts[1:]
    fault = rest[0]
    if fault == "delay":
        fault = "delay:" + rest[1]
        rest = rest[2:]
    else:
        rest = rest[1:]
    times = int(rest[0]) if rest else None
    return [kind, what, fault, times]


def take_fault(kind, page):
    with lock:
        for f in faults:
            if f[0] != kind or (f[1] != "*" and f[1] != str(page)):
                continue
            if f[3] is not None:
                if f[3] <= 0:
                    continue
                f[3] -= 1
            return f[2]
    return None


def news_time(page, index):
    if page == 1 and index < len(opts.times):
        t = opts.times[index]
        if t == "none":
            return None
        if t.startswith("t:"):
            return t[2:]
        return int(t)
    n = MORNING + 60 * (page * 37 + index * 7)
    return n if index % 2 == 0 else str(n)


def article(category, page, index):
    number = page * 100 + index
    a = {"news_id": "%s%04d" % (category[:1] or "n", number),
         "news_title": "%s %d-%d" % (TITLES[(page + index) % len(TITLES)], page, index + 1)}
    t = news_time(page, index)
    if t is not None:
        a["news_time"] = t
    return a


def list_reply(category, page, count, fault):
    per_page = opts.per_page if opts.per_page else count
    items = [article(category, page, i) for i in range(max(per_page, 0))] if 1 <= page <= opts.total else []
    total = str(opts.total) if opts.total_text else opts.total
    doc = {"rsp_code": 1, "rsp_msg": "成功", "data": {"total_page": total, "page": page, "count": count,
                                                       "list": items}}
    if fault == "rsp_text":
        doc["rsp_code"] = "1"
    elif fault == "no_data":
        del doc["data"]
    elif fault == "list_object":
        doc["data"]["list"] = {"news_id": "x"}
    return doc


def content_reply(news_id, fault):
    if fault == "no_list":
        return {"rsp_code": 1, "data": {"list": []}}
    body = ("<h3>行情要点</h3>\\r\\\n<p>编号 %s：今日金价先抑后扬，成交活跃。</p>\\r\\\n"
            "<p>风险提示：市场有风险，投资需谨慎。\\ 以上内容仅供参考。</p>\n" % news_id)
    return {"rsp_code": 1, "data": {"list": [{"news_title": "资讯 %s 详情" % news_id, "news_content": body}]}}


KEFU = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>客户服务</title></head>"
        "<body><h2>客户服务中心</h2><p>服务时间：交易日 8:00-22:00</p><p>服务热线：400-000-0000</p>"
        "</body></html>").encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, ctype="application/json; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self, body, doc, page=None, count=None, news_id=None):
        say("REC " + json.dumps({
            "path": self.path, "method": self.command, "content_type": self.headers.get("Content-Type", ""),
            "body": body.decode("utf-8", "replace"), "utf8_json": doc is not None,
            "page": page, "count": count, "news_id": news_id}, ensure_ascii=False))

    def do_GET(self):
        self.record(b"", None)
        if self.path.split("?")[0] == "/kefu":
            self.reply(200, KEFU, "text/html; charset=utf-8")
        else:
            self.reply(404, b"not found", "text/plain")

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(n) if n > 0 else b""
        doc = None
        try:
            doc = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            doc = None
        parts = self.path.split("?")[0].strip("/").split("/")
        if len(parts) != 3 or parts[0] != "news" or parts[2] not in ("list", "content"):
            self.record(body, doc)
            self.reply(404, b"{}")
            return
        category, kind = parts[1], parts[2]
        obj = doc if isinstance(doc, dict) else {}
        if kind == "list":
            page, count = obj.get("page"), obj.get("count")
            self.record(body, doc, page=page, count=count)
            fault = take_fault("list", page)
        else:
            news_id = obj.get("news_id")
            self.record(body, doc, news_id=news_id)
            fault = take_fault("content", None)
        if fault and fault.startswith("delay:"):
            time.sleep(int(fault[6:]) / 1000.0)
            fault = None
        if fault == "close":
            self.close_connection = True
            self.connection.close()
            return
        if fault == "http500":
            self.reply(500, json.dumps({"error": "server"}).encode("utf-8"))
            return
        if fault == "not_json":
            self.reply(200, "<html>服务暂不可用</html>".encode("utf-8"), "text/html")
            return
        if kind == "list":
            answer = list_reply(category, page if isinstance(page, int) else 0,
                                count if isinstance(count, int) else 10, fault)
        else:
            answer = content_reply(str(news_id), fault)
        self.reply(200, json.dumps(answer, ensure_ascii=False).encode("utf-8"))


def commands():
    for line in sys.stdin:
        line = line.strip()
        with lock:
            if line == "clear":
                faults.clear()
            elif line.startswith("fault "):
                faults.append(parse_fault(line[6:]))
        say("OK " + line)


def main():
    global opts
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--total", type=int, default=3)
    ap.add_argument("--total-text", action="store_true")
    ap.add_argument("--per-page", type=int, default=0)
    ap.add_argument("--times", default="")
    ap.add_argument("--fault", action="append", default=[])
    opts = ap.parse_args()
    opts.times = [t for t in opts.times.split(",") if t] if opts.times else []
    for spec in opts.fault:
        faults.append(parse_fault(spec))
    srv = ThreadingHTTPServer(("127.0.0.1", opts.port), Handler)
    srv.daemon_threads = True
    threading.Thread(target=commands, daemon=True).start()
    say("READY %d" % srv.server_address[1])
    srv.serve_forever()


if __name__ == "__main__":
    main()
