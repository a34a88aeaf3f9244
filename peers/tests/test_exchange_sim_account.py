#!/usr/bin/env python3
"""The exchange simulation's account: positions and storage follow the fills; risk notices for
the demo account and another one."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_exchange_sim import Sim, field, order  # noqa: E402


def posi(sim):
    answer = sim.request("102000", {"oper_flag": "1"})
    return {r["prod_code"]: r for r in answer["data"]["query_value_defer"]}


class AccountFollowsFills(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()

    def tearDown(self):
        self.sim.close()

    def test_start_has_both_kinds_and_sides(self):
        p = posi(self.sim)
        self.assertEqual((p["Au(T+D)"]["long_amt"], p["Au(T+D)"]["short_amt"]), (3, 2))
        self.assertEqual((p["Au(T+N1)"]["long_amt"], p["Au(T+N1)"]["short_amt"]), (2, 1))
        stor = self.sim.request("102002", {})["data"]["query_value"]
        self.assertEqual(stor, [{"variety_id": "Au9999", "curr_amt": 3000, "curr_can_use": 2500}])

    def test_fills_table(self):
        # (order, filled) -> Au(T+D) long, short, usable long and the long average price
        cases = [
            ("open long at the ask", order("421.50", amount=2, serial="A1"), (5, 2, 5, 419.7)),
            ("resting open adds nothing", order("421.00", amount=1, serial="A2"), (5, 2, 5, 419.7)),
            ("close long at the bid", dict(order("421.30", amount=4, bs="s", serial="A3"), offset_flag="1"),
             (1, 2, 1, 419.7)),
            ("close short at the ask", dict(order("421.50", amount=2, serial="A4"), offset_flag="1"), (1, 0, 1, 419.7)),
        ]
        for name, o, (lng, sht, use, avg) in cases:
            with self.subTest(name):
                self.assertEqual(self.sim.request("400101", o)["rsp_code"], "ZY0000")
                td = posi(self.sim)["Au(T+D)"]
                self.assertEqual((td["long_amt"], td["short_amt"], td["can_use_long"]), (lng, sht, use))
                self.assertAlmostEqual(td["long_posi_price"], avg, places=2)
        self.assertAlmostEqual(posi(self.sim)["Au(T+D)"]["long_margin"], round(1 * 419.7 * 100, 2), places=2)

    def test_spot_sell_takes_storage(self):
        self.assertEqual(self.sim.request("400101", order("421.10", amount=2, bs="s", inst="Au99.99"))["rsp_code"],
                         "ZY0000")
        stor = self.sim.request("102002", {})["data"]["query_value"][0]
        self.assertEqual((stor["curr_amt"], stor["curr_can_use"]), (1000, 500))

    def test_risk_notices(self):
        self.sim.command("risk demo")
        self.sim.command("risk other")
        notices = []  # one read may bring both (and any other push)
        while len(notices) < 2:
            got = self.sim.pushes(1)
            self.assertTrue(got, "the push channel closed")
            notices += [b for b in got if field(b, "ApiName") == "onRiskNotify"]
        demo, other = notices[:2]
        self.assertEqual(field(demo, "ApiName"), "onRiskNotify")
        self.assertEqual((field(demo, "acct_no"), field(demo, "risk_idx1"), field(demo, "call_margin")),
                         ("0100000001", "0.8599", "2500000.5"))
        self.assertNotEqual(field(other, "acct_no"), "0100000001", notices)


if __name__ == "__main__":
    unittest.main()
