#!/usr/bin/env python3
"""The exchange simulation's quotations and trading states: a packed quotation with ten levels a
side on command, the stream's random steps, and a pushed trading state."""
import base64
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_exchange_sim import Sim, field  # noqa: E402


def fields(body):
    """The packed quotation's fields: id -> value as sent."""
    data = base64.b64decode(field(body, "sZipBuff"))
    out, pos = {}, 0
    while pos < len(data):
        head = data[pos]
        n = (head & 3) + 3
        out[head >> 2] = int.from_bytes(data[pos + 1:pos + 1 + n], "big")
        pos += n + 1
    return out


def level_ids(bid, level):
    """Price and volume ids of a level."""
    if level <= 5:
        base = (8 if bid else 18) + 2 * (level - 1)
        return base, base + 1
    base = (39 if bid else 49) + 2 * (level - 6)
    return base, base + 1


class Quotations(unittest.TestCase):
    def tearDown(self):
        self.sim.close()

    def test_one_quotation_has_ten_levels_times_1000(self):
        self.sim = Sim()
        self.sim.command("qt Au(T+D)")
        body = self.sim.pushes(1)[0]
        self.assertEqual(field(body, "ApiName"), "onRecvDeferQuotation")
        self.assertEqual(field(body, "instID"), "Au(T+D)")
        f = fields(body)
        self.assertEqual(f[0], 420800)  # last settlement
        self.assertEqual(f[5], 421400)  # last: the middle of the best prices
        for bid in (True, False):
            prices = [f[level_ids(bid, n)[0]] for n in range(1, 11)]
            volumes = [f[level_ids(bid, n)[1]] for n in range(1, 11)]
            step = -10 if bid else 10  # one tick of 0.01 apart, times 1000
            self.assertEqual(prices, [(421300 if bid else 421500) + step * i for i in range(10)])
            self.assertTrue(all(v > 0 and v % 1000 == 0 for v in volumes), volumes)
        self.assertGreater(f[59], 20260000)  # the date as it is, not times 1000

    def test_stream_steps_every_instrument_by_at_most_a_tick(self):
        self.sim = Sim("--quotes", "30")
        seen = {}
        for body in self.sim.pushes(12):
            f = fields(body)
            seen.setdefault(field(body, "instID"), []).append((f[36], f[8], f[18]))
        self.assertEqual(set(seen), {"Au(T+D)", "Au99.99", "Ag(T+D)"})
        for inst, rows in seen.items():
            tick = 1000 if inst == "Ag(T+D)" else 10
            for (s0, b0, a0), (s1, b1, a1) in zip(rows, rows[1:]):
                self.assertGreater(s1, s0)
                self.assertLessEqual(abs(b1 - b0), tick)
                self.assertEqual(a1 - b1, a0 - b0)  # the spread stays
        self.sim.command("stream 0")

    def test_trading_state_on_command(self):
        self.sim = Sim()
        self.sim.command("state Au(T+D) 3")
        self.sim.command("state Au99.99 6")
        bodies = self.sim.pushes(2)
        self.assertEqual([(field(b, "ApiName"), field(b, "instID"), field(b, "tradeState")) for b in bodies],
                         [("onRecvRtnDeferInstStateUpdate", "Au(T+D)", "3"),
                          ("onRecvRtnSpotInstStateUpdate", "Au99.99", "6")])


if __name__ == "__main__":
    unittest.main()
