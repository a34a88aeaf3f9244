#!/usr/bin/env python3
"""The quote peer's demo mode: started with its standard input at its end it serves the demo
script's contracts, dated the current trading day, and pushes every second without a command;
its time-share answers read the same walk as its pushes."""
import os
import socket
import struct
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.dirname(HERE)
sys.path.insert(0, PEERS)
import quote_server as qs  # noqa: E402


class Demo(unittest.TestCase):
    def setUp(self):
        self.p = subprocess.Popen([sys.executable, "-u", os.path.join(PEERS, "quote_server.py"), "--demo",
                                   os.path.join(PEERS, "demo_market.json")], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, text=True, encoding="utf-8")
        line = self.p.stdout.readline()
        self.assertTrue(line.startswith("READY "), line)
        self.sock = socket.create_connection(("127.0.0.1", int(line.split()[1])), timeout=10)
        self.buf = b""

    def tearDown(self):
        self.sock.close()
        self.p.kill()
        self.p.wait()
        self.p.stdout.close()

    def send(self, body):
        self.sock.sendall(qs.packet(body))

    def bodies(self, seconds):
        """The bodies received within seconds."""
        out, end = [], time.time() + seconds
        while time.time() < end:
            self.sock.settimeout(max(0.05, end - time.time()))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                break
            self.buf += data
            while len(self.buf) >= 8 and len(self.buf) >= 8 + struct.unpack_from("<I", self.buf, 4)[0]:
                n = struct.unpack_from("<I", self.buf, 4)[0]
                out.append(self.buf[8:8 + n])
                self.buf = self.buf[8 + n:]
        return out

    def test_markets_of_the_script_dated_today_and_pushes_every_second(self):
        st = qs.State(type("A", (), {"demo": os.path.join(PEERS, "demo_market.json"), "contracts": 0,
                                     "markets": ""})())
        keys = sorted(st.by_key)
        self.assertEqual(keys, ["6100:AGTD", "6100:AU99", "6100:AU9999", "6100:AUTD", "6100:AUTN1", "6300:XAU",
                                "8100:USDCNY"])
        for m in st.markets:
            self.assertEqual(m.date, qs.current_trading_day())
        codes = [qs.code_bytes(0x6100, "AUTD"), qs.code_bytes(0x6300, "XAU")]
        self.send(qs.head(qs.T_SPUSH, 0, 0, len(codes)) + b"".join(codes))
        pushes = [b for b in self.bodies(3.6) if struct.unpack_from("<H", b, 0)[0] == qs.T_SPUSH]
        self.assertGreaterEqual(len(pushes), 3)
        self.assertLessEqual(len(pushes), 4)
        for b in pushes:
            self.assertEqual(struct.unpack_from("<h", b, 16)[0], 2)
        # within the script's limits
        for b in pushes:
            price = struct.unpack_from("<i", b, 20 + 8)[0]
            self.assertTrue(41948 <= price <= 48262, price)

    def test_walk_in_ticks_within_limits_and_the_same_for_every_answer(self):
        for tick in (1, 100):
            c = qs.DemoContract(0x6100, "AGTD", "x", 3, 583000, 23, tick, 583000 - 200 * tick, 583000 + 200 * tick)
            days = {back: [c.path(back, k) for k in range(c.total + 1)] for back in (0, 1, 2, 5, 6)}
            for back, w in days.items():
                self.assertTrue(all(c.low <= p <= c.high for p in w))
                self.assertTrue(all(p % tick == 0 for p in w), (tick, back))
                self.assertTrue(all(abs(a - b) <= 2 * tick for a, b in zip(w, w[1:])))
                self.assertEqual(w, [c.path(back, k) for k in range(c.total + 1)])
            # today opens at the previous close; a day opens near the close before it
            self.assertEqual(days[0][0], 583000)
            self.assertEqual(days[1][-1], 583000)
            for back in (1, 5):
                self.assertLessEqual(abs(days[back][0] - days[back + 1][-1]), 3 * tick)
            self.assertNotEqual(days[1], days[2])
            # today's trades, prices and depth on the tick as well
            for _ in range(10):
                c.step()
                m, s, price, vol, bid, ask, hold = c.trades[-1]
                self.assertTrue(price % tick == 0 and bid == price - tick and ask == price + tick)
                self.assertTrue(c.low <= price <= c.high)


if __name__ == "__main__":
    unittest.main()
