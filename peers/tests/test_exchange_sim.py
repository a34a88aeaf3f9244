#!/usr/bin/env python3
"""Scripted order lives against the exchange simulation: the answers, the recorded requests and
the pushes in order."""
import json
import os
import queue
import socket
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import trade_server  # noqa: E402

DEADLINE = 60


class Sim:
    def __init__(self, *args):
        self.p = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(HERE), "exchange_sim.py"), "--delay", "20",
                                   *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        self.trade = int(self.wait("READY ").split()[1])
        self.push_port = int(self.wait("READY ").split()[1])
        with open(trade_server.DEMO_KEY_FILE, encoding="ascii") as f:
            self.key = f.read().strip()
        self.push = socket.create_connection(("127.0.0.1", self.push_port))
        self.wait("CONN ")
        self.buf = b""

    def read(self):
        for line in self.p.stdout:
            self.lines.put(line.rstrip("\n"))

    def wait(self, prefix):
        end = time.time() + DEADLINE
        while time.time() < end:
            try:
                line = self.lines.get(timeout=1)
            except queue.Empty:
                continue
            if line.startswith(prefix):
                return line
        raise AssertionError("no line " + prefix)

    def command(self, text):
        self.p.stdin.write(text + "\n")
        self.p.stdin.flush()
        self.wait("DONE ")

    def request(self, code, body):
        head, text = json.dumps({}), json.dumps(body)
        form = urllib.parse.urlencode({"exch_code": code, "head": head, "json": text,
                                       "verify_code": trade_server.check_code(self.key, code, head, text)},
                                      quote_via=urllib.parse.quote)
        with urllib.request.urlopen("http://127.0.0.1:%d/" % self.trade, form.encode(), timeout=DEADLINE) as r:
            answer = json.loads(r.read().decode("utf-8"))
        rec = json.loads(self.wait("REC ")[4:])
        assert rec["exch_code"] == code and rec["verified"]
        return answer

    def pushes(self, n):
        """The next n pushed bodies."""
        out = []
        self.push.settimeout(DEADLINE)
        while len(out) < n:
            while len(self.buf) >= 8 and len(self.buf) >= 8 + int(self.buf[:8]):
                size = int(self.buf[:8])
                out.append(self.buf[8:8 + size].decode("gbk"))
                self.buf = self.buf[8 + size:]
            if len(out) >= n:
                break
            data = self.push.recv(65536)
            if not data:
                break
            self.buf += data
        return out

    def close(self):
        self.push.close()
        self.p.kill()
        self.p.wait()
        self.p.stdin.close()
        self.p.stdout.close()


def field(body, name):
    for part in body.strip("#").split("#"):
        k, _, v = part.partition("=")
        if k == name:
            return v
    return None


def order(price, amount=2, bs="b", inst="Au(T+D)", serial="L0001"):
    return {"prod_code": inst, "bs": bs, "entr_price": price, "entr_amount": amount, "offset_flag": "0",
            "client_serial_no": serial}


class OrderLives(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()

    def tearDown(self):
        self.sim.close()

    def statuses(self, bodies):
        return [(field(b, "ApiName"), field(b, "status") or field(b, "matchNo")[:1]) for b in bodies]

    def test_table(self):
        cases = [
            # name, commands, order price, pushes expected (api, status or "M" for a match)
            ("fill at once", [], "421.50", [("onRecvRtnDeferOrder", "o"), ("onRecvRtnDeferMatch", "M"),
                                             ("onRecvRtnDeferOrder", "c")]),
            ("none", [], "421.00", [("onRecvRtnDeferOrder", "o")]),
            ("partial", ["fill part"], "421.00", [("onRecvRtnDeferOrder", "o"), ("onRecvRtnDeferMatch", "M"),
                                                  ("onRecvRtnDeferOrder", "p")]),
        ]
        for i, (name, commands, price, expected) in enumerate(cases):
            with self.subTest(name):
                for c in commands:
                    self.sim.command(c)
                answer = self.sim.request("400101", order(price, serial="L%d" % i))
                self.assertEqual(answer["rsp_code"], "ZY0000")
                self.assertEqual(answer["data"]["local_order_no"], "L%d" % i)
                self.assertEqual(self.statuses(self.sim.pushes(len(expected))), expected)

    def test_cancel_live_filled_unknown_and_held(self):
        live = self.sim.request("400101", order("421.00", serial="C1"))["data"]["order_no"]
        self.sim.pushes(1)
        self.assertEqual(self.sim.request("406101", {"order_no": live})["rsp_code"], "ZY0000")
        self.assertEqual(self.statuses(self.sim.pushes(2)), [("onRecvRtnDeferOrderCancel", "d"),
                                                             ("onRecvRtnDeferOrder", "d")])
        # cancelled, filled and unknown orders are refused with a message
        filled = self.sim.request("400101", order("421.50", serial="C2"))["data"]["order_no"]
        self.sim.pushes(3)
        for no in (live, filled, "nope"):
            answer = self.sim.request("406101", {"order_no": no})
            self.assertNotEqual(answer["rsp_code"], "ZY0000")
            self.assertTrue(answer["rsp_msg"])
        # a held cancel report goes out on release only
        held = self.sim.request("400101", order("421.00", serial="C3"))["data"]["order_no"]
        self.sim.pushes(1)
        self.sim.command("cancelreport hold")
        self.assertEqual(self.sim.request("406101", {"order_no": held})["rsp_code"], "ZY0000")
        self.sim.command("release")
        self.assertEqual(self.statuses(self.sim.pushes(2))[0], ("onRecvRtnDeferOrderCancel", "d"))

    def test_refused_by_script(self):
        self.sim.close()
        self.sim = Sim("code:ZY9999")
        self.assertEqual(self.sim.request("400101", order("421.50"))["rsp_code"], "ZY9999")


if __name__ == "__main__":
    unittest.main()
