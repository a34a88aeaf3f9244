#!/usr/bin/env python3
"""Writes the demo offline set of the setting folder: Setting/Simulate/Data.ini with the stored
answers an offline login asks for (taken from the trading-server peer's fixtures, so both give
the same answers for the same codes) and Setting/Simulate/Brc/demo.dat with push lines carrying
seqNo. Run from the repository root: python3 bundle/tools/make_simulate.py"""
import importlib.util
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# login, the eight reference-data downloads, the four account queries, an order and a cancel
CODES = ["U80101", "100101", "100201", "100401", "100501", "100601", "100701", "204101", "903001",
         "102000", "102001", "102002", "309901", "400101", "406101"]
USER = "0100000001"


def fixtures():
    sys.path.insert(0, os.path.join(ROOT, "peers"))
    spec = importlib.util.spec_from_file_location("trade_server", os.path.join(ROOT, "peers", "trade_server.py"))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod.FIXTURES


def frame(pairs):
    body = "#" + "".join("%s=%s#" % kv for kv in sorted(pairs.items()))
    return "%08d%s" % (len(body.encode("gbk")), body)


def demo_lines():
    order = {"ApiName": "onRecvRtnDeferOrder", "amount": "2", "applyTime": "09:30:01", "buyOrSell": "b",
             "instID": "Au(T+D)", "localOrderNo": "D0000001", "offSetFlag": "0", "orderNo": "DN000001",
             "price": "420.50", "remainAmount": "2", "status": "o", "seqNo": "1"}
    match = {"ApiName": "onRecvRtnDeferMatch", "amount": "2", "buyOrSell": "b", "instID": "Au(T+D)",
             "localOrderNo": "D0000001", "matchNo": "DM000001", "matchTime": "09:30:02", "offsetFlag": "0",
             "orderNo": "DN000001", "price": "420.50", "seqNo": "2"}
    defer = {"ApiName": "onRecvDeferQuotation", "instID": "Au(T+D)", "last": "420.80", "bid1": "420.70",
             "ask1": "420.90", "lastSettle": "419.00", "lastClose": "419.50", "quoteTime": "9:30:03", "seqNo": "3"}
    spot = {"ApiName": "onRecvSpotQuotation", "instID": "Au99.99", "last": "419.20", "bid1": "419.10",
            "ask1": "419.30", "lastClose": "418.00", "quoteTime": "9:30:04", "seqNo": "4"}
    state = {"ApiName": "onRecvRtnDeferInstStateUpdate", "instID": "Au(T+D)", "tradeState": "2",
             "SequenceNo": "1", "seqNo": "5"}
    return [frame(p) for p in (order, match, defer, spot, state)]


def write(path, text):
    full = os.path.join(ROOT, "bundle", path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(text.encode("gbk").replace(b"\n", b"\r\n"))


def main():
    fx = fixtures()
    lines = ["# Stored answers of the offline login (demo set)."]
    for code in CODES:
        answer = json.loads(json.dumps(fx[code]))
        if code == "U80101":
            answer["data"]["user_id"] = USER
        lines += ["[%s]" % code, "rsp_body=" + json.dumps(answer, ensure_ascii=False, separators=(",", ":")), ""]
    write("Setting/Simulate/Data.ini", "\n".join(lines))
    write("Setting/Simulate/Brc/demo.dat", "# Demo pushes of the offline session.\n" + "\n".join(demo_lines()) + "\n")


if __name__ == "__main__":
    main()
