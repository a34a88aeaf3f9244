#!/usr/bin/env python3
"""The exchange simulation on the demo market script: the script's instruments, their quotations
following the quote peer's walk step by step, the script's limits in the quotations and in the
reference data, and orders filling against those prices."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, PEERS)
import quote_server  # noqa: E402
from test_exchange_quotes import fields  # noqa: E402
from test_exchange_sim import Sim, field, order  # noqa: E402

SCRIPT = os.path.join(PEERS, "demo_market.json")
# trading code -> (quote code, quotation kind, last settlement, limit up, limit down, tick) x 1000
EXPECTED = {
    "Au(T+D)": ("AUTD", "Defer", 451050, 482620, 419480, 10),
    "Ag(T+D)": ("AGTD", "Defer", 5830000, 6238000, 5422000, 1000),
    "Au99.99": ("AU99", "Spot", 450120, 481630, 418610, 10),
    "Au(T+N1)": ("AUTN1", "Forward", 451500, 483100, 419900, 10),
}


def quote_peer_contracts():
    """A fresh copy of the quote peer's demo contracts, by code."""
    return {c.code: c for m in quote_server.load_demo(SCRIPT) for c in m.contracts}


def on_tick(c):
    """The walk's price on the tick, times 1000 in yuan."""
    return round(c.price / c.tick) * c.tick * 1000 // c.unit


class DemoMarket(unittest.TestCase):
    def tearDown(self):
        self.sim.close()

    def test_quotation_of_each_instrument_is_the_quote_peers_price(self):
        self.sim = Sim("--demo", SCRIPT)
        contracts = quote_peer_contracts()
        for inst, (code, kind, settle, up, down, tick) in EXPECTED.items():
            with self.subTest(inst):
                self.sim.command("qt " + inst)
                body = self.sim.pushes(1)[0]
                self.assertEqual(field(body, "ApiName"), "onRecv%sQuotation" % kind)
                f = fields(body)
                last = on_tick(contracts[code])
                self.assertEqual((f[0], f[30], f[31], f[5]), (settle, up, down, last))
                self.assertEqual((f[8], f[18]), (last - tick, last + tick))  # best bid and ask
                self.assertEqual(f[2], contracts[code].mins[0][0] * 1000 // contracts[code].unit)  # the day's open
                self.assertTrue(down <= f[4] <= last <= f[3] <= up)

    def test_stream_follows_the_walk_step_by_step(self):
        self.sim = Sim("--demo", SCRIPT)
        contracts = quote_peer_contracts()
        self.sim.command("stream 30")  # once the push connection is there: no step goes unseen
        seen = {}
        for body in self.sim.pushes(24):  # six rounds of the four instruments
            seen.setdefault(field(body, "instID"), []).append(fields(body)[5])
        self.sim.command("stream 0")
        self.assertEqual(set(seen), set(EXPECTED))
        for inst, prices in seen.items():
            c = contracts[EXPECTED[inst][0]]
            walk = []
            for _ in prices:
                c.step()
                walk.append(on_tick(c))
            self.assertEqual(prices, walk, inst)
        self.assertGreater(len(set(seen["Au(T+D)"] + seen["Ag(T+D)"])), 2)  # the prices move

    def test_reference_data_carries_the_scripts_ticks_and_limits(self):
        self.sim = Sim("--demo", SCRIPT)
        rows = {r["prod_code"]: r for r in self.sim.request("100201", {})["data"]["query_value"]}
        self.assertEqual({k: (r["tick"], r["upper_limit_value"], r["lower_limit_value"]) for k, r in rows.items()},
                         {"Au(T+D)": (0.01, "482.62", "419.48"), "Ag(T+D)": (1.0, "6238.00", "5422.00"),
                          "Au99.99": (0.01, "481.63", "418.61"), "Au(T+N1)": (0.01, "483.10", "419.90")})

    def test_orders_fill_against_the_walks_prices(self):
        self.sim = Sim("--demo", SCRIPT)
        ask = (on_tick(quote_peer_contracts()["AGTD"]) + 1000) / 1000
        rest = self.sim.request("400101", order("%.2f" % (ask - 1), inst="Ag(T+D)", serial="D1"))
        self.assertEqual(rest["rsp_code"], "ZY0000")
        self.assertEqual([field(b, "status") for b in self.sim.pushes(1)], ["o"])
        self.sim.request("400101", order("%.2f" % ask, inst="Ag(T+D)", serial="D2"))
        bodies = self.sim.pushes(3)
        self.assertEqual([(field(b, "ApiName"), field(b, "status")) for b in bodies],
                         [("onRecvRtnDeferOrder", "o"), ("onRecvRtnDeferMatch", None), ("onRecvRtnDeferOrder", "c")])
        self.sim.request("400101", order("451.00", inst="Au(T+N1)", serial="D3"))
        self.assertEqual(field(self.sim.pushes(1)[0], "ApiName"), "onRecvRtnForwardOrder")

    def test_refused_order_report_on_command(self):
        self.sim = Sim("--demo", SCRIPT)
        self.sim.command("refused Ag(T+D) b 5830 3")
        body = self.sim.pushes(1)[0]
        self.assertEqual([field(body, k) for k in ("ApiName", "acct_no", "instID", "status", "amount", "RspCode",
                                                   "RspMsg")],
                         ["onRecvRtnDeferOrder", "0100000001", "Ag(T+D)", "2", "3", "RSP100023", "可用资金不足"])
        rc = self.sim.request("406101", {"order_no": field(body, "orderNo")})["rsp_code"]
        self.assertEqual(rc, "ZY4002")  # not a live order


if __name__ == "__main__":
    unittest.main()
