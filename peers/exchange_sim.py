#!/usr/bin/env python3
"""Exchange simulation: the trading server and the push server in one process over one order
book. Orders (400101) rest, fill when they cross the market and push their reports; cancels
(406101) of live orders push the cancel report and the "d" report.

Usage: exchange_sim.py [--port N] [--push-port N] [--tls --dir DIR] [--key KEY] [--delay MS]
                       [--quotes MS] [--demo SCRIPT] [STEP ...]
  STEPs are trade_server.py's; a request whose script names "code:..." or another reply step
  is answered by it as trade_server.py would (no order is booked then).
  --quotes MS: every MS ms the book's instruments take a random step and each is pushed as a
  packed quotation with ten levels a side (0, the default: no stream).
  --demo SCRIPT: the instruments of the demo market script (demo_market.json) in place of the
  built-in three: their prices follow the quote peer's seeded walk of the day (each step of the
  stream is one step of the walk, as one push is at the quote peer), best prices one tick either
  side, the script's limits, and the reference data's (100201) ticks and limits from the script.
Prints READY <trading port>, then READY <push port>. Records REC <json> per request (as
trade_server.py) and PUSHED <n> <count> per push write; BOOK <json> after each order event.
Commands on standard input: push LINE, pushb BODY, pushq SPEC, sync (as push_server.py), and
  fill now|part|none   how the next orders fill (now: at once when crossing, the default)
  delay MS             the delay of the reports (300 by default)
  cancelreport send|hold|drop   the next cancel reports go out, wait for "release", or vanish
  release              sends the held cancel reports
  quote INST BID ASK   the instrument's best prices
  qt INST              pushes the instrument's quotation now (ten levels a side)
  stream MS            the quotation stream's period (0 stops it)
  state INST CODE      pushes the instrument's trading state (onRecvRtn<kind>InstStateUpdate)
  risk demo|other      pushes a risk notice (onRiskNotify) for the demo account or for another one
  refused INST BS PRICE AMOUNT   an order of the account refused by the exchange (another
                       terminal's): its order report with status 2 and the refusal's code and text
The account follows the fills: 102000 answers its deferred and forward positions (starting from
trade_server.py's "102000_both"), 102002 its storage (Au9999: 3,000 g, 2,500 g usable); opening
fills add to a side (average prices and a 10 % margin), closing fills take off the usable amount,
spot sells take 1,000 g a hand off the storage.
"""
import argparse
import json
import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import push_server  # noqa: E402
import trade_server  # noqa: E402
from peerlib import say  # noqa: E402

# The demo market: instruments of the trading fixtures with their kinds, best prices, ticks and
# the day's figures of their quotations.
MARKET = {
    "Au(T+D)": {"api": "Defer", "bid": 421.30, "ask": 421.50, "tick": 0.01, "settle": 420.80, "close": 420.60},
    "Au99.99": {"api": "Spot", "bid": 421.10, "ask": 421.40, "tick": 0.01, "settle": 420.50, "close": 420.90},
    "Ag(T+D)": {"api": "Defer", "bid": 5420, "ask": 5430, "tick": 1, "settle": 5401, "close": 5398},
}
ACCOUNT = "0100000001"


def send(conn, data):
    """Writes data to the push connection at once, under the connection's send lock (the lock its
    own flushes take, so that two writers never interleave their frames on the socket)."""
    with push_server.send_lock:
        if conn.closed:
            return
        try:
            conn.c.sendall(data)
        except OSError:
            pass
# onRiskNotify bodies in push_server.py's pushb form: the demo account's and another account's.
RISK_NOTICES = {
    "demo": "#ApiName=onRiskNotify#acct_no=0100000001#risk_idx1=0.8599#risk_idx2=1.1#call_margin=2500000.5"
            "#exch_date=20261217#notify_title=风险通知书#notify_content=您的账户风险度已达到追保线，请及时追加保证金。#",
    "other": "#ApiName=onRiskNotify#acct_no=0200000002#risk_idx1=1.3#risk_idx2=1.3#call_margin=100"
             "#exch_date=20261217#notify_title=风险通知书#notify_content=另一账户#",
}


class Account:
    """The demo account's positions and storage as the fills change them."""

    def __init__(self):
        self.lock = threading.Lock()
        start = trade_server.FIXTURES["102000_both"]["data"]["query_value_defer"]
        self.posi = {r["prod_code"]: {k: (float(v) if k.endswith(("price", "margin")) else int(v) if k != "prod_code"
                                          else v) for k, v in r.items()} for r in start}
        self.storage = {"Au9999": {"curr_amt": 3000, "curr_can_use": 2500}}

    def fill(self, o, volume):
        with self.lock:
            kind = MARKET.get(o["inst"], {"api": "Defer"})["api"]
            price = float(o["price"] or 0)
            if kind == "Spot":
                if o["bs"] == "s":
                    st = self.storage.setdefault("Au9999", {"curr_amt": 0, "curr_can_use": 0})
                    st["curr_amt"] = max(0, st["curr_amt"] - 1000 * volume)
                    st["curr_can_use"] = max(0, st["curr_can_use"] - 1000 * volume)
                return
            p = self.posi.setdefault(o["inst"], {"prod_code": o["inst"]})
            opening = o["offset"] == "0"
            side = ("long" if o["bs"] == "b" else "short") if opening else ("short" if o["bs"] == "b" else "long")
            amt = p.get(side + "_amt", 0)
            if opening:
                for key in ("open", "posi"):
                    avg = p.get("%s_%s_price" % (side, key), 0.0)
                    p["%s_%s_price" % (side, key)] = round((avg * amt + price * volume) / (amt + volume), 2)
                p[side + "_amt"] = amt + volume
                p["can_use_" + side] = p.get("can_use_" + side, 0) + volume
                p["day_open_" + side] = p.get("day_open_" + side, 0) + volume
            else:
                p[side + "_amt"] = max(0, amt - volume)
                p["can_use_" + side] = max(0, p.get("can_use_" + side, 0) - volume)
                p["day_open_" + side] = min(p.get("day_open_" + side, 0), p[side + "_amt"])
            p[side + "_margin"] = round(p[side + "_amt"] * p.get(side + "_posi_price", 0.0) * 1000 * 0.1, 2)

    def defer_rows(self):
        with self.lock:
            return [dict(p) for p in self.posi.values()]

    def storage_rows(self):
        with self.lock:
            return [{"variety_id": v, "curr_amt": st["curr_amt"], "curr_can_use": st["curr_can_use"]}
                    for v, st in self.storage.items()]


class Book:
    def __init__(self, delay_ms):
        self.account = Account()
        self.lock = threading.Lock()
        self.orders = {}  # order number -> order
        self.next_order = 1
        self.next_match = 1
        self.delay = delay_ms / 1000.0
        self.fill = "now"
        self.cancel_mode = "send"
        self.held = []

    def push(self, body):
        with push_server.lock:
            conn = push_server.connections[-1] if push_server.connections else None
        if conn is None:
            say("NOPUSH " + body)
            return
        send(conn, push_server.frame(body.encode("gbk")))
        say("PUSHED %d 1" % conn.n)

    def push_raw(self, data):
        with push_server.lock:
            conn = push_server.connections[-1] if push_server.connections else None
        if conn is None:
            return
        send(conn, data)
        say("PUSHED %d 1" % conn.n)

    def later(self, bodies):
        def run():
            for b in bodies:
                time.sleep(self.delay)
                self.push(b)
        threading.Thread(target=run, daemon=True).start()

    @staticmethod
    def report(o, status, extra=""):
        api = "onRecvRtn%sOrder" % MARKET.get(o["inst"], {"api": "Defer"})["api"]
        return ("#ApiName=%s#acct_no=%s#instID=%s#localOrderNo=%s#orderNo=%s#buyOrSell=%s#offSetFlag=%s"
                "#price=%s#amount=%d#remainAmount=%d#status=%s#applyTime=%s#%s" %
                (api, ACCOUNT, o["inst"], o["local"], o["no"], o["bs"], o["offset"], o["price"], o["amount"],
                 o["remain"], status, o["time"], extra))

    def match(self, o, volume):
        api = "onRecvRtn%sMatch" % MARKET.get(o["inst"], {"api": "Defer"})["api"]
        no = "M%08d" % self.next_match
        self.next_match += 1
        o["remain"] -= volume
        self.account.fill(o, volume)
        return ("#ApiName=%s#acct_no=%s#instID=%s#localOrderNo=%s#orderNo=%s#matchNo=%s#buyOrSell=%s"
                "#offsetFlag=%s#price=%s#volume=%d#matchTime=%s#" %
                (api, ACCOUNT, o["inst"], o["local"], o["no"], no, o["bs"], o["offset"], o["price"], volume,
                 time.strftime("%H%M%S")))

    def order(self, body):
        with self.lock:
            o = {"inst": body.get("prod_code", ""), "bs": body.get("bs", "b"), "offset": body.get("offset_flag", "0"),
                 "price": body.get("entr_price", "0"), "amount": int(body.get("entr_amount", 0) or 0),
                 "time": time.strftime("%H%M%S"), "no": "%010d" % (800000000 + self.next_order)}
            o["local"] = body.get("client_serial_no") or "%08d" % (10000000 + self.next_order)
            o["remain"] = o["amount"]
            o["status"] = "o"
            self.next_order += 1
            self.orders[o["no"]] = o
            bodies = [self.report(o, "o")]
            quote = MARKET.get(o["inst"])
            price = float(o["price"] or 0)
            crossing = quote and ((o["bs"] == "b" and price >= quote["ask"]) or (o["bs"] == "s" and price <= quote["bid"]))
            if self.fill == "part" and o["amount"] > 1:
                bodies += [self.match(o, 1), self.report(o, "p")]
                o["status"] = "p"
            if crossing and self.fill != "none":
                bodies += [self.match(o, o["remain"]), self.report(o, "c")]
                o["status"] = "c"
            say("BOOK " + json.dumps(o))
        self.later(bodies)
        return o

    def refused(self, inst, bs, price, amount):
        """An order of the account refused by the exchange: its report with the refusal."""
        with self.lock:
            o = {"inst": inst, "bs": bs, "offset": "0", "price": price, "amount": int(amount), "remain": int(amount),
                 "time": time.strftime("%H%M%S"), "no": "%010d" % (800000000 + self.next_order),
                 "local": "%08d" % (20000000 + self.next_order), "status": "2"}
            self.next_order += 1
            self.orders[o["no"]] = o
            say("BOOK " + json.dumps(o))
        self.push(self.report(o, "2", "RspCode=RSP100023#RspMsg=可用资金不足#"))

    def cancel(self, order_no):
        with self.lock:
            o = self.orders.get(order_no)
            if o is None:
                return "ZY4001", "报单不存在"
            if o["status"] not in ("o", "p"):
                return "ZY4002", "报单已成交或已撤销"
            o["status"] = "d"
            api = "onRecvRtn%sOrderCancel" % MARKET.get(o["inst"], {"api": "Defer"})["api"]
            bodies = ["#ApiName=%s#acct_no=%s#instID=%s#localOrderNo=%s#orderNo=%s#status=d#rspMsg=撤单成功#" %
                      (api, ACCOUNT, o["inst"], o["local"], o["no"]), self.report(o, "d")]
            say("BOOK " + json.dumps(o))
            mode = self.cancel_mode
            if mode == "hold":
                self.held += bodies
                return "ZY0000", "处理成功"
        if mode != "drop":
            self.later(bodies)
        return "ZY0000", "处理成功"


class Quotes:
    """The packed quotations of the book's instruments (push_server.py's pushq form): every value
    times 1000 (volumes too), levels 1 to 5 under ids 8 to 27, levels 6 to 10 under ids 39 to 58."""

    def __init__(self, book, seed=7):
        self.book = book
        self.rand = random.Random(seed)
        self.seq = 0
        self.period = 0.0
        self.day = {}  # instrument -> open, high, low, volume
        self.wake = threading.Event()

    def figures(self, inst):
        m = MARKET.setdefault(inst, {"api": "Defer", "bid": 0, "ask": 0})
        tick = m.get("tick", 0.01)
        settle = m.get("settle", m["bid"])
        last = round((m["bid"] + m["ask"]) / 2 / tick) * tick if m["bid"] and m["ask"] else m["bid"] or m["ask"]
        d = self.day.setdefault(inst, {"open": last, "high": last, "low": last, "volume": 0})
        d["high"], d["low"] = max(d["high"], last), min(d["low"], last)
        walk = m.get("walk")
        if walk is not None:  # the day of the quote peer's contract
            high, low = walk.high_low()
            d.update(open=walk.mins[0][0] / walk.unit, high=max(high / walk.unit, last),
                     low=min(low / walk.unit, last), volume=walk.volume)
        return m, tick, settle, last, d

    def spec(self, inst):
        m, tick, settle, last, d = self.figures(inst)
        self.seq += 1
        now = time.localtime()
        fields = [(0, settle), (1, m.get("close", settle)), (2, d["open"]), (3, d["high"]), (4, d["low"]), (5, last),
                  (28, d["volume"]), (30, m.get("limit_up", round(settle * 1.07, 2))),
                  (31, m.get("limit_down", round(settle * 0.93, 2))), (36, self.seq)]
        for level in range(1, 11):
            bid, ask = m["bid"] - (level - 1) * tick, m["ask"] + (level - 1) * tick
            bid_lot, ask_lot = 5 + (level * 7 + self.seq) % 40, 3 + (level * 11 + self.seq) % 50
            if level <= 5:
                fields += [(8 + 2 * (level - 1), bid), (9 + 2 * (level - 1), bid_lot),
                           (18 + 2 * (level - 1), ask), (19 + 2 * (level - 1), ask_lot)]
            else:
                fields += [(39 + 2 * (level - 6), bid), (40 + 2 * (level - 6), bid_lot),
                           (49 + 2 * (level - 6), ask), (50 + 2 * (level - 6), ask_lot)]
        text = ",".join("%d=%d/6" % (fid, round(v * 1000)) for fid, v in fields if v >= 0)
        text += ",37=%d,59=%d" % (now.tm_hour * 10000 + now.tm_min * 100 + now.tm_sec,
                                  now.tm_year * 10000 + now.tm_mon * 100 + now.tm_mday)
        return "onRecv%sQuotation|%s|%s" % (m["api"], inst, text)

    def push(self, inst):
        with self.book.lock:
            spec = self.spec(inst)
        self.book.push_raw(push_server.frame(push_server.packed_quote(spec)))

    def step(self):
        """A random step of every instrument's book, one tick up, down or none, spread kept."""
        with self.book.lock:
            for inst, m in MARKET.items():
                if "walk" in m:
                    walk_step(m)
                    continue
                tick = m.get("tick", 0.01)
                move = self.rand.choice((-1, 0, 1)) * tick
                m["bid"], m["ask"] = round(m["bid"] + move, 6), round(m["ask"] + move, 6)
                d = self.figures(inst)[4]
                d["volume"] += self.rand.randint(1, 20)
        for inst in list(MARKET):
            self.push(inst)

    def run(self):
        while True:
            if self.period <= 0:
                self.wake.wait()
                self.wake.clear()
                continue
            if self.wake.wait(self.period):
                self.wake.clear()
                continue
            self.step()

    def set_period(self, ms):
        self.period = ms / 1000.0
        self.wake.set()


def walk_step(m, step=True):
    """The instrument's best prices one tick either side of its walk's price (on the tick), after
    one step."""
    c = m["walk"]
    if step:
        c.step()
    last = round(c.price / c.tick) * c.tick
    m["bid"], m["ask"] = (last - c.tick) / c.unit, (last + c.tick) / c.unit


def load_demo(path):
    """The demo script's instruments in place of the built-in market: each with the quote peer's
    contract (the same walk), its kind, tick, limits and last settlement in yuan."""
    import quote_server
    with open(path, encoding="utf-8") as f:
        script = json.load(f)
    contracts = {(m.type, c.code): c for m in quote_server.load_demo(path) for c in m.contracts}
    MARKET.clear()
    rows = {r["prod_code"]: r for r in trade_server.FIXTURES["100201"]["data"]["query_value"]}
    for i in script["instruments"]:
        c = contracts[(int(str(i["market"]), 0), i["code"])]
        digits = len(str(c.unit)) - 1
        m = {"api": i.get("kind", "Defer"), "walk": c, "tick": c.tick / c.unit, "settle": c.prev_close / c.unit,
             "close": c.prev_close / c.unit, "limit_up": c.high / c.unit, "limit_down": c.low / c.unit}
        walk_step(m, step=False)
        MARKET[i["trade_code"]] = m
        row = rows.get(i["trade_code"])
        if row is not None:
            row.update(tick=round(m["tick"], digits), upper_limit_value="%.*f" % (digits, m["limit_up"]),
                       lower_limit_value="%.*f" % (digits, m["limit_down"]))


def state_push(inst, code):
    api = "onRecvRtn%sInstStateUpdate" % MARKET.get(inst, {"api": "Defer"})["api"]
    return "#ApiName=%s#instID=%s#tradeState=%s#" % (api, inst, code)


class SimServer(trade_server.TradeServer):
    def __init__(self, opts, scripts, book):
        self.book = book
        super().__init__(opts, scripts)

    def run(self, c, steps, code, body):
        scripted = any(not st.startswith("fixture") for st in steps)
        if not scripted and code in ("102000", "102002"):
            answer = json.loads(json.dumps(trade_server.fixture(code, body)))
            if answer.get("rsp_code") == "ZY0000":
                if code == "102000":
                    answer["data"]["query_value_defer"] = self.book.account.defer_rows()
                else:
                    answer["data"]["query_value"] = self.book.account.storage_rows()
            c.sendall(trade_server.http_reply(json.dumps(answer, ensure_ascii=False).encode("utf-8")))
            return 0
        if scripted or code not in ("400101", "406101") or not isinstance(body, dict):
            return super().run(c, steps, code, body)
        if code == "400101":
            o = self.book.order(body)
            answer = trade_server.ok({"local_order_no": o["local"], "order_no": o["no"]})
        else:
            rc, msg = self.book.cancel(str(body.get("order_no", "")))
            answer = {"rsp_code": rc, "rsp_msg": msg} if rc != "ZY0000" else trade_server.ok({})
        c.sendall(trade_server.http_reply(json.dumps(answer, ensure_ascii=False).encode("utf-8")))
        return 0


def commands(book, quotes):
    for raw in sys.stdin:
        cmd, _, arg = raw.rstrip("\n").partition(" ")
        try:
            if cmd == "fill":
                book.fill = arg
            elif cmd == "delay":
                book.delay = int(arg) / 1000.0
            elif cmd == "cancelreport":
                book.cancel_mode = arg
            elif cmd == "release":
                with book.lock:
                    held, book.held = book.held, []
                book.later(held)
            elif cmd == "quote":
                inst, bid, ask = arg.split()
                MARKET.setdefault(inst, {"api": "Defer"}).update(bid=float(bid), ask=float(ask))
            elif cmd == "qt":
                quotes.push(arg.strip())
            elif cmd == "stream":
                quotes.set_period(int(arg))
            elif cmd == "refused":
                book.refused(*arg.split())
            elif cmd == "state":
                inst, code = arg.split()
                book.push(state_push(inst, code))
            elif cmd == "risk":
                if arg not in RISK_NOTICES:
                    say("BADCMD risk " + arg)
                    continue
                book.push(RISK_NOTICES[arg])
            elif cmd in push_server.PUSH_BYTES or cmd == "sync":
                conn = push_server.latest_connection(cmd)
                if conn is not None:
                    send(conn, push_server.PUSH_BYTES[cmd](arg))
            else:
                say("BADCMD " + cmd)
                continue
        except (ValueError, TypeError, IndexError, KeyError):  # a malformed argument
            say("BADCMD " + raw.strip())
            continue
        say("DONE " + cmd)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--push-port", type=int, default=0)
    ap.add_argument("--tls", action="store_true")
    ap.add_argument("--dir", default="")
    ap.add_argument("--key", default=None)
    ap.add_argument("--delay", type=int, default=300)
    ap.add_argument("--quotes", type=int, default=0)
    ap.add_argument("--demo", default="")
    ap.add_argument("steps", nargs="*")
    opts = ap.parse_args()
    if opts.demo:
        load_demo(opts.demo)
    if opts.key is None:
        with open(trade_server.DEMO_KEY_FILE, encoding="ascii") as f:
            opts.key = f.read().strip()
    scripts = [[st for st in opts.steps if not st.startswith("set:")]] if opts.steps else []
    book = Book(opts.delay)
    server = SimServer(opts, [s for s in scripts if s], book)
    listener = push_server.Listener(opts.push_port)
    threading.Thread(target=server.serve, daemon=True).start()
    while True:  # READY of the trading port first
        time.sleep(0.01)
        if server.port:
            break
    time.sleep(0.05)
    say("READY %d" % listener.port)
    threading.Thread(target=push_server.serve, args=(listener, [[]]), daemon=True).start()
    quotes = Quotes(book)
    threading.Thread(target=quotes.run, daemon=True).start()
    quotes.set_period(opts.quotes)
    commands(book, quotes)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
