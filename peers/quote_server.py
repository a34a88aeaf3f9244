#!/usr/bin/env python3
"""Quote server: the binary quote protocol ("2010" packets) for the quote connection's tests.

Usage: quote_server.py [--port N] [--markets FILE | --contracts N | --demo SCRIPT] [--password TEXT]
  Serves one connection after another (across client reconnects). Every received message
  is printed as "MSG <type> <json>": time, connection, type, index, key, flags, length, count,
  codes, hex, the inner messages of a combined request and the protocol violations found
  (also printed as "VIOLATION <conn> <text>").
Markets: a JSON file (default quote_markets.json beside this script) or N synthetic
contracts (child types 1 and 2, spread over 0x6100, 0x6300 and 0x8100).
Demo (--demo SCRIPT, e.g. demo_market.json beside this script): the script's markets with its
instruments and indexes, dated the current trading day, each contract's prices a random walk
(its seed, tick and limits) that its history answers read; every second, without any command,
a full push to the connection's 0x0A01 set and a short push to its 0x0A02 set.
Commands on stdin, one a line:
  mode plain|zip|combined|combinedzip   answer form (combined: behind an 8-byte inner head)
  writes whole|split|merged             one write a packet / each packet in pieces / one write
  junk N                                N junk bytes before the next write
  overcount                             the next realtime answer or push announces one more
  silent on|off                         answer and push nothing
  hold on|off                           hold back market-initialisation answers
  delay MS                              delay market-initialisation answers
  kline bars|0206|020C|0D03             answer of K-line requests
  fenshi N | P:V,P:V,...                0x0301 answers: N made-up points or these (price, cumulative volume)
  hfenshi N | P:V,...                   0x0304 answers: these points, dated the asked date (a day offset d
                                        counts back from the market date); default 20 points, the asked value
  hfenshi_date D                        0x0304 answers carry date D (-1: no such day)
  mvalues V,V,...                       0x060B answers: these open-interest values
  pushat MARKET:CODE K LAST CUM [HOLD AVG]  one 0x0A01 push record for trading minute K
  push N                                N full-push records over the 0x0A01 set ("PUSHED n")
  spush [MARKET:CODE,...]               one short push (default: the 0x0A02 set)
  stream RATE SECONDS                   tick stream of full pushes ("STREAMED n" at the end)
  one_market MARKET                     a single-market answer (0x0105)
  send HEX                              raw bytes to the client
  close | reset                         end the connection (reset: RST)
  down MS                               refuse connections for MS ms
  restart MS                            reset, then refuse connections for MS ms
  stats                                 "STATS <json>": connection, push sets, counts
  pushone MARKET:CODE [CUM]             one full-push record (with depth) of that contract, its cumulative
                                        volume CUM when given ("PUSHEDONE <key>")
  shortticks                            the next 0x0601/0x0603 answer announces one tick more than it holds
  badcharts on|off                      0x0304 answers with their points 8 bytes apart, 0x0402 answers
                                        announcing one bar more than they hold
K-line answers: the bars of the asked positions (0: today), the oldest first, then a 0x020C with
the position of the block's oldest bar.
Prints READY <port>, "CONN <n>" per connection, "CLOSED <n>" at its end and "DONE <command>"
once a command has been carried out.
"""
import argparse
import datetime
import json
import math
import os
import random
import socket
import struct
import sys
import threading
import time
import zlib

from peerlib import recv_exact, say

DEFAULT_PASSWORD = "5D0C7A19E3B84F26A1C9D07E4B2F8A63"
MAX_BODY = 1 << 20

T_LOGIN, T_INIT, T_ONE, T_AFTER, T_HELLO = 0x0102, 0x0101, 0x0105, 0x0902, 0x0905
T_RT, T_FS, T_HFS, T_KL, T_TICK, T_LTICK, T_MV = 0x0201, 0x0301, 0x0304, 0x0402, 0x0601, 0x0603, 0x060B
T_PUSH, T_SPUSH, T_COMB, T_ZIP = 0x0A01, 0x0A02, 0x8FFE, 0x8001


def category(market):
    hi = market >> 12
    if hi == 0x6:
        return 2 if (market >> 8) & 0xF == 0x3 else 1
    return {0x8: 3, 0x5: 4}.get(hi, 0)


def record_len(market, child):
    cat = category(market)
    if cat == 3:
        return 56
    if cat == 4:
        return 144
    if cat in (1, 2):
        return 196 if child == 3 else 144
    return 32


def code_bytes(market, code):
    return struct.pack("<H", market) + code.encode("ascii")[:6].ljust(6, b"\0")


def parse_code(b):
    return "%04X:%s" % (struct.unpack_from("<H", b)[0], b[2:8].rstrip(b"\0").decode("latin-1"))


def head(mtype, index=0, key=0, count=0, flags=0, code=b"\0" * 8, count32=False):
    h = struct.pack("<HBBI", mtype, index, flags, key) + code
    return h + (struct.pack("<i", count) if count32 else struct.pack("<hH", count, 0))


def trading_day(date, back):
    """The trading date YYYYMMDD `back` weekdays before date."""
    d = datetime.date(date // 10000, date // 100 % 100, date % 100)
    while back > 0:
        d -= datetime.timedelta(days=1)
        if d.weekday() < 5:
            back -= 1
    return d.year * 10000 + d.month * 100 + d.day


def packet(body):
    return b"2010" + struct.pack("<I", len(body)) + body


OPEN_AT = 120  # the trading minute today has reached when the server starts
SEGMENTS = [(570, 690), (780, 900)]


class Contract:
    """One contract's market: past days and today, minute by minute, that every answer and push
    reads, so that realtime records, minutes, day and minute bars and ticks agree. Today's price
    moves one trading minute every three trades; a day's high and low are those of its minutes;
    prices are in the market's unit (the price divisor) and depth volumes are multiplied by it,
    as the client divides them by it. Prices step by the contract's tick."""

    tick = 1

    def __init__(self, market, code, name, child, prev_close, minutes=240, unit=100, date=20261217,
                 segments=None):
        self.market, self.code, self.name, self.child = market, code, name, child
        self.prev_close = prev_close
        self.total, self.unit, self.date = max(1, minutes), max(1, unit), date
        self.segments = segments or SEGMENTS
        self.amp = max(3, prev_close * 25 // 10000)
        self.phase = sum(code.encode("latin-1", "replace")) % 11  # each contract its own course
        self.ticks = 0
        self.second = 30
        self.hold = 20000 + prev_close % 997 if child == 3 else 0
        self.mins = []    # today's points: (price, cumulative volume, open interest) by trading minute
        self.trades = []  # (minute, second, price, cumulative volume, bid, ask, open interest)
        self.volume = 0
        self.minute = 0
        self.price = prev_close
        for k in range(min(OPEN_AT, self.total) + 1):
            self.minute = k
            self.volume += self.minute_volume(0, k)
            if child == 3:
                self.hold += (k * 5) % 7 - 3
            self.record(self.path(0, k))

    def key(self):
        return "%04X:%s" % (self.market, self.code)

    # ---- the days ----------------------------------------------------------------------
    def close_of(self, back):
        """Close of the day `back` trading days ago (1: the previous close; 0: today's course)."""
        a = self.amp
        f = self.phase
        if back <= 0:
            return self.prev_close + round(a * 0.9 * math.sin(f))
        return self.prev_close + round(a * 1.5 * (math.sin((back + f) / 4.0) - math.sin((1 + f) / 4.0))
                                       + a * 0.4 * (math.sin(back * 1.7 + f) - math.sin(1.7 + f)))

    def open_of(self, back):
        return self.close_of(back + 1) + round(self.amp * 0.2 * math.sin(back * 2.3))

    def path(self, back, k):
        """Price at trading minute k (0: the opening) of the day `back` days ago."""
        o, c, m = self.open_of(back), self.close_of(back), float(self.total)
        b = back + self.phase
        wave = math.sin(math.pi * k / m) * (0.8 * math.sin(3 * math.pi * k / m + b) + 0.3 * math.sin(k / 5.0 + b))
        return round(o + (c - o) * k / m + self.amp * wave)

    def minute_volume(self, back, k):
        return (120 if k == 0 else 8) + (k * 37 + k * k * 11 + (back + self.phase) * 13) % 40

    def past_points(self, back):
        """The whole day `back` >= 1: (price, cumulative volume, volume) per minute 0 .. total."""
        out, cum = [], 0
        for k in range(self.total + 1):
            v = self.minute_volume(back, k)
            cum += v
            out.append((self.path(back, k), cum, v))
        return out

    # ---- today -------------------------------------------------------------------------
    def record(self, price):
        self.price = price
        point = (price, self.volume, self.hold)
        if self.minute < len(self.mins):
            self.mins[self.minute] = point
        else:
            self.mins.append(point)
        t = self.tick
        self.trades.append((self.minute, self.second, price, self.volume, price - t, price + t, self.hold))
        del self.trades[:-2000]

    def step(self):
        """One trade at the price of the current minute (a new minute every three trades)."""
        self.ticks += 1
        if self.ticks % 3 == 0 and self.minute < self.total:
            self.minute += 1
        self.second = (30 + self.ticks * 13) % 60
        self.volume += 1 + self.ticks % 5
        if self.child == 3:
            self.hold += self.ticks % 3 - 1
        self.record(self.within(self.path(0, self.minute) + self.tick * ((self.minute * 7) % 5 - 2)))

    def within(self, price):
        return price

    def set_volume(self, cum):
        self.volume = cum
        p, _, h = self.mins[self.minute]
        self.mins[self.minute] = (p, cum, h)

    def high_low(self):
        prices = [p for p, _, _ in self.mins]
        return max(prices), min(prices)

    def average(self):
        """The day's average price, volume-weighted over the minutes."""
        total, last = 0, 0
        for p, cum, _ in self.mins:
            total += p * (cum - last)
            last = cum
        return total // last if last else self.price

    def amount(self):
        """Turnover in yuan: a price per gram, volumes in kilograms."""
        total, last = 0, 0
        for p, cum, _ in self.mins:
            total += p * (cum - last) * 1000 / self.unit
            last = cum
        return total

    def realtime(self):
        n = record_len(self.market, self.child)
        r = bytearray(n)
        r[0:8] = code_bytes(self.market, self.code)
        struct.pack_into("<HBB", r, 8, self.minute, self.second, 0)
        if n < 48:
            return bytes(r)
        p = self.price
        high, low = self.high_low()
        struct.pack_into("<i", r, 24, self.prev_close)
        struct.pack_into("<iiii", r, 32, self.mins[0][0], high, low, p)
        cat = category(self.market)
        t = self.tick
        if n == 56:
            struct.pack_into("<ii", r, 48, p - t, p + t)
        elif cat in (1, 2):
            struct.pack_into("<I", r, 48, self.volume)
            bid, ask = (116, 156) if n == 196 else (56, 96)
            if n == 196:
                struct.pack_into("<ii", r, 52, self.hold, self.prev_close)
                struct.pack_into("<iii", r, 104, self.average(), self.prev_close, int(self.amount() // 10000))
            else:
                struct.pack_into("<f", r, 52, self.amount() / 10000.0)
                if cat == 1:
                    struct.pack_into("<i", r, 140, self.average())
            for lv in range(5):
                bv = 6 + (self.ticks * 3 + lv * 7) % 25
                av = 5 + (self.ticks * 5 + lv * 11) % 23
                struct.pack_into("<ii", r, bid + 8 * lv, p - t * (1 + lv), bv * self.unit)
                struct.pack_into("<ii", r, ask + 8 * lv, p + t * (1 + lv), av * self.unit)
        return bytes(r)

    # ---- answers -----------------------------------------------------------------------
    def fenshi(self):
        """Today's points of a 0x0301 answer: price and the volume as the category counts it."""
        out, last = [], 0
        for p, cum, _ in self.mins:
            out.append((p, cum - last if category(self.market) == 3 else cum))
            last = cum
        return out

    def holds(self):
        return [h for _, _, h in self.mins]

    def clock(self, k):
        """HHMM at the end of trading minute k (1-based) by the sessions."""
        for start, stop in self.segments:
            if k <= stop - start:
                m = start + k
                return m // 60 * 100 + m % 60
            k -= stop - start
        stop = self.segments[-1][1]
        return stop // 60 * 100 + stop % 60

    def day_bar(self, back):
        """(open, high, low, close, volume, open interest) of one day; 0: today so far."""
        if back == 0:
            high, low = self.high_low()
            return self.mins[0][0], high, low, self.price, self.volume, self.hold
        pts = self.past_points(back)
        prices = [p for p, _, _ in pts]
        return pts[0][0], max(prices), min(prices), pts[-1][0], pts[-1][1], self.hold

    def bars(self, base, mult, begin, n):
        """The bars of positions begin .. begin + n - 1 back from the newest, the oldest first:
        day bars (mult days a bar) or minute bars (base 192: mult minutes, base 48: 5 x mult)."""
        out = []
        if base in (192, 48):
            # one bar a period slot of each day (slots from the day's first minute), the newest
            # maybe still open
            step = max(1, mult) * (5 if base == 48 else 1)
            groups = []
            for m in self.backward_minutes(step * (begin + n + 1)):
                slot = (m[0], (m[1] - 1) // step)
                if not groups or groups[-1][0] != slot:
                    groups.append((slot, []))
                groups[-1][1].append(m)
            for p in range(min(begin + n, len(groups)) - 1, begin - 1, -1):
                (back, slot), part = groups[p]
                open_ = part[-1][3]
                prices = [x[2] for x in part] + [open_]
                date = trading_day(self.date, back)
                t = (date // 10000 - 1990) * 100000000 + date % 10000 * 10000 + self.clock((slot + 1) * step)
                out.append(struct.pack("<IiiiiiIi", t, open_, max(prices), min(prices), part[0][2], self.hold,
                                       sum(x[4] for x in part), 0))
            return out
        days = max(1, mult)
        for p in range(begin + n - 1, begin - 1, -1):
            group = [self.day_bar(b) for b in range(p * days + days - 1, p * days - 1, -1)]
            out.append(struct.pack("<IiiiiiIi", trading_day(self.date, p * days), group[0][0],
                                   max(g[1] for g in group), min(g[2] for g in group), group[-1][3],
                                   group[-1][5], sum(g[4] for g in group), 0))
        return out

    def backward_minutes(self, count):
        """(day back, minute, price, price before, volume) from now backwards, minutes total .. 1."""
        out, back = [], 0
        while len(out) < count and back < 400:
            pts = [(p, cum) for p, cum, _ in self.mins] if back == 0 else \
                [(p, cum) for p, cum, _ in self.past_points(back)]
            for k in range(len(pts) - 1, 0, -1):
                out.append((back, k, pts[k][0], pts[k - 1][0], pts[k][1] - pts[k - 1][1]))
                if len(out) >= count:
                    break
            back += 1
        return out


class DemoContract(Contract):
    """A contract whose minutes are a seeded random walk in ticks and within its limits, the
    same walk a day for every answer and push: today's from the previous close, each past day's
    ending at its close, which the next day opens from with a gap of a few ticks."""

    def __init__(self, market, code, name, child, open_, seed, tick, low, high, **kw):
        self.seed, self.tick = seed, max(1, tick)
        self.low, self.high = low or 1, high or 1 << 30
        self.walks = {}
        self.closes = [open_]  # the close of 1, 2, ... days ago, as far as asked
        Contract.__init__(self, market, code, name, child, open_, **kw)

    def within(self, price):
        return min(self.high, max(self.low, price))

    def close(self, back):
        """The close of the day `back` >= 1 days ago."""
        while len(self.closes) < back:
            b = len(self.closes)
            rnd = random.Random(self.seed * 104729 + b)
            self.closes.append(self.within(self.walk(b)[0] + self.tick * rnd.choice((-3, -2, -1, 0, 1, 2, 3))))
        return self.closes[back - 1]

    def walk(self, back):
        w = self.walks.get(back)
        if w is None:
            rnd = random.Random(self.seed * 7919 + back)
            p, w = self.prev_close if back <= 0 else self.close(back), []
            for _ in range(self.total + 1):
                w.append(p)
                p = self.within(p + self.tick * rnd.choice((-2, -1, -1, 0, 0, 1, 1, 2)))
            if back > 0:
                w.reverse()  # (walked back from its close)
            self.walks[back] = w
        return w

    def path(self, back, k):
        w = self.walk(back)
        return w[min(max(k, 0), len(w) - 1)]


def current_trading_day():
    d = datetime.date.today()
    while d.weekday() >= 5:
        d -= datetime.timedelta(days=1)
    return d.year * 10000 + d.month * 100 + d.day


def load_demo(path):
    """The markets of a demo script: its markets with their instruments' and indexes' contracts."""
    with open(path, encoding="utf-8") as f:
        script = json.load(f)
    date = current_trading_day()
    markets = []
    for m in script["markets"]:
        mk = Market(dict(m, date=date, contracts=[]))
        mk.value = int(m.get("value", 1))
        markets.append(mk)
    by_type = {m.type: m for m in markets}
    seen = set()
    for c in script.get("instruments", []) + script.get("indexes", []):
        mk = by_type[int(str(c["market"]), 0)]
        if (mk.type, c["code"]) in seen:
            continue
        seen.add((mk.type, c["code"]))
        mk.contracts.append(DemoContract(mk.type, c["code"], c.get("name", c["code"]), int(c.get("child_type", 0)),
                                         int(c["open"]), int(c.get("seed", 1)), int(c.get("tick", 1)),
                                         int(c.get("limit_down", 0)), int(c.get("limit_up", 0)),
                                         minutes=mk.minutes, unit=mk.unit, date=date, segments=mk.segments))
    return markets


class Market:
    def __init__(self, m):
        self.type = int(str(m["type"]), 0)
        self.name = m.get("name", "")
        self.unit = int(m.get("price_unit", 100))
        self.minutes = int(m.get("minutes", 240))
        self.segments = [tuple(s) for s in m.get("segments", [[570, 690], [780, 900]])]
        self.date = int(m.get("date", 20261217))
        self.value = int(m.get("value", 0))
        self.contracts = [Contract(self.type, c["code"], c.get("name", c["code"]), int(c.get("child_type", 0)),
                                   int(c.get("prev_close", 45000)), self.minutes, self.unit, self.date,
                                   self.segments) for c in m.get("contracts", [])]

    def time_entry(self):
        e = bytearray(80)
        name = self.name.encode("gbk")[:19]
        e[0:len(name)] = name
        struct.pack_into("<H", e, 20, self.type)
        struct.pack_into("<HH", e, 26, self.unit, self.minutes)
        for i in range(11):
            seg = self.segments[i] if i < len(self.segments) else (-1, -1)
            struct.pack_into("<hh", e, 32 + 4 * i, seg[0], seg[1])
        return bytes(e)

    def stock_records(self):
        out = b""
        for c in self.contracts:
            name = c.name.encode("gbk")[:15].ljust(16, b"\0")
            out += name + code_bytes(c.market, c.code) + struct.pack("<II", c.prev_close, 5000)
        return out


def load_markets(args):
    if getattr(args, "demo", ""):
        return load_demo(args.demo)
    if args.contracts:
        types = [0x6100, 0x6300, 0x8100]
        ms = [{"type": t, "name": "M%04X" % t, "contracts": []} for t in types]
        for i in range(args.contracts):
            ms[i % 3]["contracts"].append({"code": "C%05d" % i, "child_type": 1 + (i // 3) % 2,
                                           "prev_close": 40000 + i})
        return [Market(m) for m in ms]
    path = args.markets or os.path.join(os.path.dirname(os.path.abspath(__file__)), "quote_markets.json")
    with open(path, encoding="utf-8") as f:
        return [Market(m) for m in json.load(f)["markets"]]


class State:
    def __init__(self, args):
        self.args = args
        self.markets = load_markets(args)
        self.by_key = {}
        for m in self.markets:
            for c in m.contracts:
                self.by_key[c.key()] = c
        self.lock = threading.Lock()
        self.mode = "plain"
        self.writes = "whole"
        self.junk = 0
        self.overcount = False
        self.short_ticks = False
        self.bad_charts = False
        self.silent = False
        self.hold = False
        self.delay_ms = 0
        self.kline = "bars"
        self.fs_points = None   # [(price, cumulative)] of 0x0301 answers
        self.hfs_points = None  # [(price, cumulative)] of 0x0304 answers
        self.hfs_date = None
        self.mvalues = None     # open-interest values of 0x060B answers
        self.conn = None
        self.conn_no = -1
        self.down_until = 0.0
        self.pushed = 0
        self.streamed = 0
        self.listener = None

    def contract(self, key):
        c = self.by_key.get(key)
        if c is None:
            market, _, code = key.partition(":")
            c = Contract(int(market, 16), code, code, 0, 45000)
            self.by_key[key] = c
        return c


class Conn:
    def __init__(self, state, sock, no):
        self.state, self.sock, self.no = state, sock, no
        self.send_lock = threading.Lock()
        self.sets = {T_PUSH: [], T_SPUSH: []}
        self.closed = False
        self.init_answered = False
        self.logged_in = False

    # ---- writing -----------------------------------------------------------------------
    def wrap(self, bodies):
        """Packets in the configured answer form."""
        mode = self.state.mode
        big = [b for b in bodies if len(b) > 0xFFFF]
        if mode in ("combined", "combinedzip") and big:
            # an inner body's length is 16-bit: the long ones travel on their own
            return self.wrap([b for b in bodies if len(b) <= 0xFFFF]) + [packet(b) for b in big]
        if mode in ("combined", "combinedzip") and bodies:
            comb = struct.pack("<H", T_COMB) + b"\0" * 14 + struct.pack("<H", len(bodies))
            comb += b"".join(struct.pack("<H", len(b)) for b in bodies) + b"".join(bodies)
            payload = b"\0" * 8 + comb
            if mode == "combinedzip":
                z = zlib.compress(payload)
                return [packet(struct.pack("<HHII", T_ZIP, 0, len(z), len(payload)) + z)]
            return [packet(payload)]
        if mode == "zip":
            out = []
            for b in bodies:
                z = zlib.compress(b)
                out.append(packet(struct.pack("<HHII", T_ZIP, 0, len(z), len(b)) + z))
            return out
        return [packet(b) for b in bodies]

    def junk_bytes(self, n):
        # no "2" at all: the junk can neither hold a head flag nor end in the flag's "2"
        pool = bytes(x for x in range(256) if x != 0x32)
        rnd = random.Random(n)
        return bytes(rnd.choice(pool) for _ in range(n))

    def write(self, bodies, wrap=True):
        if not bodies or self.closed:
            return
        pkts = self.wrap(bodies) if wrap else bodies
        with self.send_lock:
            try:
                if self.state.junk:
                    self.sock.sendall(self.junk_bytes(self.state.junk))
                    self.state.junk = 0
                if self.state.writes == "merged":
                    self.sock.sendall(b"".join(pkts))
                elif self.state.writes == "split":
                    for p in pkts:
                        cuts = [1, 5, len(p) // 2]
                        at = 0
                        for c in cuts:
                            if c > at and c < len(p):
                                self.sock.sendall(p[at:c])
                                at = c
                                time.sleep(0.02)
                        self.sock.sendall(p[at:])
                else:
                    for p in pkts:
                        self.sock.sendall(p)
            except OSError:
                self.closed = True

    # ---- checking ----------------------------------------------------------------------
    def check_body(self, body, rec, inner=False):
        v = rec["violations"]
        if len(body) < 2:
            v.append("short body")
            return
        t = struct.unpack_from("<H", body)[0]
        rec["type"] = "0x%04X" % t
        if t == T_HELLO:
            if len(body) != 4 or body[2:4] != b"\0\0":
                v.append("heartbeat of %d bytes" % len(body))
            if inner:
                v.append("heartbeat inside a combined request")
            if not (self.logged_in and self.init_answered):
                v.append("heartbeat before initialisation")
            return
        if t == T_ZIP:
            self.check_zip(body, rec)
            return
        if len(body) < 20:
            v.append("body of %d bytes" % len(body))
            return
        _, index, flags, key = struct.unpack_from("<HBBI", body)
        count = struct.unpack_from("<H", body, 16)[0]
        rec.update(index=index, key=key, flags=flags, count=count)
        if body[18:20] != b"\0\0":
            v.append("reserved bytes not 0")
        if flags != (0x04 if t in (T_LOGIN, T_INIT) else 0):
            v.append("flags 0x%02X" % flags)
        subscription = t in (T_PUSH, T_SPUSH)
        if inner and subscription:
            if index != 0 or key != 0:
                v.append("numbered subscription inside a combined request")
        elif not 1 <= index <= 126:
            v.append("index %d" % index)
        expect = {T_LOGIN: (156, 16), T_INIT: (36, 1), T_AFTER: (28, 0), T_FS: (28, 1), T_TICK: (28, 1),
                  T_MV: (28, 1), T_HFS: (44, 2), T_LTICK: (36, 1), T_KL: (44, 2)}
        if t in expect:
            length, cnt = expect[t]
            if len(body) != length or count != cnt:
                v.append("length %d count %d" % (len(body), count))
        elif t == T_RT:
            if count < 1 or len(body) != 20 + 8 * count:
                v.append("length %d count %d" % (len(body), count))
        elif subscription:
            if len(body) != 20 + 8 * max(count, 1):
                v.append("length %d count %d" % (len(body), count))
        else:
            v.append("unknown type")
            return
        if t in (T_FS, T_TICK, T_MV) and body[8:16] != body[20:28]:
            v.append("head code differs")
        elif t not in (T_FS, T_TICK, T_MV) and body[8:16] != b"\0" * 8:
            v.append("head code not 0")
        if t == T_INIT and body[20:36] != b"\0" * 16:
            v.append("market request bytes not 0")
        if t == T_AFTER and body[20:28] != b"\0" * 8:
            v.append("post-login bytes not 0")
        if t in (T_RT, T_PUSH, T_SPUSH):
            rec["codes"] = [parse_code(body[20 + 8 * i:28 + 8 * i]) for i in range(count)
                            if 28 + 8 * i <= len(body)]
        elif t in (T_FS, T_TICK, T_MV, T_HFS, T_LTICK):
            rec["codes"] = [parse_code(body[20:28])]
        elif t == T_KL:
            rec["codes"] = [parse_code(body[32:40])]
            pn, size, begin, day, period = struct.unpack_from("<hHiHh", body, 20)
            rec["kline"] = {"num": pn, "size": size, "begin": begin, "day": day, "period": period}
        if t == T_HFS and len(body) >= 32:
            rec["day"] = struct.unpack_from("<i", body, 28)[0]
        rec["summary"] = summary(rec)
        if t == T_LOGIN:
            self.check_login(body, rec)

    def check_login(self, body, rec):
        v = rec["violations"]
        user_field, pwd_field = body[20:84], body[84:156]
        user = user_field.split(b"\0")[0].decode("latin-1")
        pwd = pwd_field.split(b"\0")[0].decode("latin-1")
        rec["user"] = user
        if len(user) != 16 or any(ch not in "0123456789abcdefABCDEF" for ch in user):
            v.append("user identifier %r" % user)
        if user_field[len(user):] != b"\0" * (64 - len(user)) or pwd_field[len(pwd):] != b"\0" * (72 - len(pwd)):
            v.append("login fields not NUL-padded")
        rec["password_ok"] = pwd == self.state.args.password
        if not rec["password_ok"]:
            v.append("wrong password")

    def check_zip(self, body, rec):
        v = rec["violations"]
        if len(body) < 12:
            v.append("compressed body of %d bytes" % len(body))
            return
        _, zero, zlen, ulen = struct.unpack_from("<HHII", body)
        rec.update(zlen=zlen, ulen=ulen)
        if zero != 0:
            v.append("compressed head bytes not 0")
        if len(body) != bound(ulen) + 12:
            v.append("compressed body %d bytes for %d" % (len(body), ulen))
        if zlen > len(body) - 12 or body[12 + zlen:] != b"\0" * (len(body) - 12 - zlen):
            v.append("compressed padding")
        try:
            plain = zlib.decompress(body[12:12 + zlen])
        except zlib.error:
            v.append("broken zlib")
            return
        if len(plain) != ulen:
            v.append("uncompressed %d bytes, announced %d" % (len(plain), ulen))
        if len(plain) < 18 or struct.unpack_from("<H", plain)[0] != T_COMB:
            v.append("compressed payload is not a combined body")
            return
        n = struct.unpack_from("<H", plain, 16)[0]
        lens = struct.unpack_from("<%dH" % n, plain, 18) if len(plain) >= 18 + 2 * n else ()
        if len(lens) != n:
            v.append("combined length table")
            return
        at = 18 + 2 * n
        if plain[2:16] != b"\0" * 14:
            v.append("combined head bytes not 0")
        if at + sum(lens) != len(plain):
            v.append("combined lengths %d for %d" % (at + sum(lens), len(plain)))
        rec["inner"] = []
        rec["inner_bodies"] = []
        for ln in lens:
            sub = plain[at:at + ln]
            at += ln
            irec = {"violations": []}
            self.check_body(sub, irec, inner=True)
            v.extend("inner: " + x for x in irec["violations"])
            rec["inner"].append(irec)
            rec["inner_bodies"].append(sub)
        rec["inner_summary"] = ";".join(i.get("summary", "?") for i in rec["inner"])

    # ---- answering ---------------------------------------------------------------------
    def realtime_body(self, mtype, contracts, index=0, key=0):
        recs = b"".join(c.realtime() for c in contracts)
        count = len(contracts) + (1 if self.state.overcount else 0)
        self.state.overcount = False
        return head(mtype, index, key, count) + recs

    def answer(self, body):
        t = struct.unpack_from("<H", body)[0]
        if t == T_HELLO or len(body) < 20:
            return []
        _, index, _, key = struct.unpack_from("<HBBI", body)
        st = self.state
        if t == T_LOGIN:
            self.logged_in = True
            return [head(T_LOGIN, index, key, 0) + struct.pack("<i", 1) + b"QC000001".ljust(32, b"\0")]
        if t == T_INIT:
            if st.hold:
                return []
            if st.delay_ms:
                time.sleep(st.delay_ms / 1000.0)
            self.init_answered = True
            out = head(T_INIT, index, key, len(st.markets))
            for m in st.markets:
                out += b"\0" * 20 + struct.pack("<HhII", m.type, 1, m.date, m.value) + m.time_entry()
                out += struct.pack("<hH", len(m.contracts), 0) + m.stock_records()
            return [out]
        if t == T_AFTER:
            return [head(T_AFTER, index, key)]
        if t in (T_PUSH, T_SPUSH):
            count = struct.unpack_from("<H", body, 16)[0]
            with st.lock:
                self.sets[t] = [parse_code(body[20 + 8 * i:28 + 8 * i]) for i in range(count)]
            return []
        if t == T_RT:
            count = struct.unpack_from("<H", body, 16)[0]
            cs = [st.contract(parse_code(body[20 + 8 * i:28 + 8 * i])) for i in range(count)]
            return [self.realtime_body(T_RT, cs, index, key)]
        code = body[20:28]
        c = st.contract(parse_code(code)) if t != T_KL else st.contract(parse_code(body[32:40]))
        if t == T_FS and st.fs_points is not None:
            pts = st.fs_points
            out = bytearray(head(T_FS, index, key, len(pts), code=code) + b"\0" * 188)
            prices = [p for p, _ in pts] or [c.prev_close]
            struct.pack_into("<iii", out, 44, c.prev_close, max(prices), min(prices))
            struct.pack_into("<i", out, 68, c.prev_close)
            struct.pack_into("<i", out, 120, c.prev_close)
            return [bytes(out) + b"".join(struct.pack("<iI", p, v) for p, v in pts)]
        if t == T_HFS and st.hfs_points is not None:
            day = struct.unpack_from("<i", body, 28)[0]
            pts = st.hfs_points
            date = st.hfs_date if st.hfs_date is not None else (day if day > 0 else st.markets[0].date + day)
            prices = [p for p, _ in pts] or [c.prev_close]
            out = bytearray(head(T_HFS, index, key) + b"\0" * 172)
            struct.pack_into("<ii", out, 16, date, c.prev_close)
            struct.pack_into("<ii", out, 28, max(prices), min(prices))
            struct.pack_into("<h", out, 188, len(pts))
            gap = 8 if st.bad_charts else 20  # badcharts: the points 8 bytes apart
            return [bytes(out) + b"".join(struct.pack("<iI", p, v) + b"\0" * (gap - 8) for p, v in pts)]
        if t == T_MV and st.mvalues is not None:
            return [head(T_MV, index, key, len(st.mvalues), code=code) + b"".join(struct.pack("<i", v) for v in st.mvalues)]
        if t == T_FS:
            # today's minutes so far; the head's high and low are theirs
            pts = c.fenshi()
            high, low = c.high_low()
            out = bytearray(head(T_FS, index, key, len(pts), code=code) + b"\0" * 188)
            struct.pack_into("<iii", out, 44, c.prev_close, high, low)
            struct.pack_into("<i", out, 68, c.prev_close)
            struct.pack_into("<i", out, 120, c.prev_close)
            return [bytes(out) + b"".join(struct.pack("<iI", p, v) for p, v in pts)]
        if t == T_HFS:
            # the whole past day (-d: d trading days back), its high and low those of its minutes
            day = struct.unpack_from("<i", body, 28)[0]
            back = -day if day < 0 else 1
            pts = c.past_points(back)
            prices = [p for p, _, _ in pts]
            date = st.hfs_date if st.hfs_date is not None else (day if day > 0 else trading_day(c.date, back))
            out = bytearray(head(T_HFS, index, key) + b"\0" * 172)
            struct.pack_into("<ii", out, 16, date, c.close_of(back + 1))
            struct.pack_into("<ii", out, 28, max(prices), min(prices))
            struct.pack_into("<h", out, 188, len(pts))
            gap = 8 if st.bad_charts else 20
            return [bytes(out) + b"".join(struct.pack("<iI", p, v) + b"\0" * (gap - 8) for p, v, _ in pts)]
        if t == T_KL:
            if st.kline == "0206":
                return [head(0x0206, index, key)]
            if st.kline == "0D03":
                return [head(0x0D03, index, key)]
            if st.kline == "020C":
                return [head(0x020C, index, key, 1234, count32=True)]
            mult, size, begin, _, base = struct.unpack_from("<hHiHh", body, 20)
            n = max(0, min((size - begin) & 0xFFFF, 200))
            # positions begin .. begin + n - 1 counted back from the newest bar, the oldest first
            bars = b"".join(c.bars(base, mult, begin, n))
            n = len(bars) // 32
            counted = n + (1 if st.bad_charts else 0)  # badcharts: one bar more than it holds
            # the position of the block's oldest bar: the next block begins behind it
            return [head(T_KL, index, key, counted, count32=True) + bars,
                    head(0x020C, index, key, begin + n - 1, count32=True)]
        if t in (T_TICK, T_LTICK):
            # the latest trades, the oldest first, up to the last push
            n = struct.unpack_from("<H", body, 28)[0] if t == T_LTICK else 20
            trades = c.trades[-n:] if n > 0 else []
            n = len(trades)
            ticks = b"".join(struct.pack("<HBBiiiii", m, 1 if p >= a else 0, sec, p, cum, b, a, h)
                             for m, sec, p, cum, b, a, h in trades)
            counted = n + (1 if st.short_ticks else 0)  # once after shortticks: one tick it does not hold
            st.short_ticks = False
            return [head(t, index, key, counted, count32=True) + ticks]
        if t == T_MV:
            holds = c.holds()  # today's open interest by minute (0 without any)
            return [head(T_MV, index, key, len(holds), code=code) + b"".join(struct.pack("<i", v) for v in holds)]
        return []

    def push(self, n):
        """n full-push records over the 0x0A01 set, one to four a packet; the number sent."""
        with self.state.lock:
            keys = list(self.sets[T_PUSH])
        if not keys or self.state.silent:
            return 0
        sent = 0
        rnd = random.Random(self.no * 7919 + n)
        at = 0
        while sent < n and not self.closed:
            k = min(rnd.randint(1, 4), n - sent)
            cs = []
            for _ in range(k):
                c = self.state.contract(keys[at % len(keys)])
                at += 1
                c.step()
                cs.append(c)
            self.write([self.realtime_body(T_PUSH, cs)])
            if not self.closed:
                sent += k
        return sent

    def short_push(self, keys):
        if self.state.silent:
            return
        recs = b""
        for key in keys:
            c = self.state.contract(key)
            c.step()
            recs += code_bytes(c.market, c.code) + struct.pack("<i", c.price) + b"\0" * 20
        self.write([head(T_SPUSH, 0, 0, len(keys)) + recs])

    def stream(self, rate, seconds):
        start = time.time()
        sent = 0
        while not self.closed and time.time() - start < seconds:
            k = self.push(min(4, max(1, rate // 100)))
            if k == 0:
                time.sleep(0.01)
                continue
            sent += k
            ahead = start + sent / float(rate) - time.time()
            if ahead > 0:
                time.sleep(ahead)
        with self.state.lock:
            self.state.streamed += sent
        say("STREAMED %d" % sent)

    # ---- the connection ----------------------------------------------------------------
    def serve(self):
        st = self.state
        while True:
            h = recv_exact(self.sock, 8)
            rec = {"t": round(time.time(), 3), "conn": self.no, "violations": []}
            if h[:4] != b"2010":
                rec["violations"].append("bad flag %s" % h.hex())
                self.report(rec, b"")
                return
            n = struct.unpack_from("<I", h, 4)[0]
            if n > MAX_BODY:
                rec["violations"].append("length %d" % n)
                self.report(rec, b"")
                return
            body = recv_exact(self.sock, n)
            rec["len"] = n
            self.check_body(body, rec)
            inner = rec.pop("inner_bodies", None)
            self.report(rec, h + body)
            if st.silent:
                continue
            answers = []
            for b in (inner if inner is not None else [body]):
                answers += self.answer(b)
            self.write(answers)

    def report(self, rec, raw):
        rec["hex"] = raw.hex() if len(raw) <= 4096 else raw[:4096].hex()
        say("MSG %s %s" % (rec.get("type", "?"), json.dumps(rec, sort_keys=True)))
        for x in rec["violations"]:
            say("VIOLATION %d %s" % (self.no, x))


def summary(rec):
    """type, then the codes after ':' (comma-separated), then '@day' for a history request."""
    out = rec.get("type", "?")
    if "codes" in rec:
        out += ":" + ",".join(rec["codes"])
    if "day" in rec:
        out += "@%d" % rec["day"]
    return out


def parse_points(arg, make):
    """'N' made-up points or 'P:V,P:V,...'."""
    if ":" in arg:
        return [tuple(int(x) for x in p.split(":")) for p in arg.split(",") if p]
    return [make(i) for i in range(int(arg))]


def bound(n):
    # zlib's compressBound
    return n + (n >> 12) + (n >> 14) + (n >> 25) + 13


def command(st, line):
    words = line.split()
    if not words:
        return
    cmd, args = words[0], words[1:]
    c = st.conn
    if cmd == "mode":
        st.mode = args[0]
    elif cmd == "writes":
        st.writes = args[0]
    elif cmd == "junk":
        st.junk = int(args[0])
    elif cmd == "overcount":
        st.overcount = True
    elif cmd == "shortticks":
        st.short_ticks = True
    elif cmd == "pushone" and c:
        k = st.contract(args[0])
        k.step()
        if len(args) > 1:
            k.set_volume(int(args[1]))
        c.write([c.realtime_body(T_PUSH, [k])])
        say("PUSHEDONE %s" % k.key())
    elif cmd == "badcharts":
        st.bad_charts = args[0] == "on"
    elif cmd == "silent":
        st.silent = args[0] == "on"
    elif cmd == "hold":
        st.hold = args[0] == "on"
        say("HOLD %s" % args[0])
    elif cmd == "delay":
        st.delay_ms = int(args[0])
    elif cmd == "kline":
        st.kline = args[0]
    elif cmd == "fenshi":
        st.fs_points = parse_points(args[0], lambda i: (45000 + (i * 7) % 41 - 20, 100 * (i + 1)))
    elif cmd == "hfenshi":
        st.hfs_points = parse_points(args[0], lambda i: (45000 + i % 11 - 5, 10 * (i + 1)))
    elif cmd == "hfenshi_date":
        st.hfs_date = int(args[0])
    elif cmd == "mvalues":
        st.mvalues = [int(x) for x in args[0].split(",") if x]
    elif cmd == "pushat" and c:
        k = st.contract(args[0])
        minute, last, cum = int(args[1]), int(args[2]), int(args[3])
        n = record_len(k.market, k.child)
        r = bytearray(n)
        r[0:8] = code_bytes(k.market, k.code)
        struct.pack_into("<H", r, 8, minute)
        if n >= 56:
            struct.pack_into("<i", r, 24, k.prev_close)
            # the day's high and low cover the minutes served and the pushed price
            served = [p for p, _ in st.fs_points] if st.fs_points is not None else [p for p, _, _ in k.mins]
            first = served[0] if served else last
            struct.pack_into("<iiiiI", r, 32, first, max(served + [last]), min(served + [last]), last, cum)
        if n == 196:
            hold = int(args[4]) if len(args) > 4 else 0
            avg = int(args[5]) if len(args) > 5 else last
            struct.pack_into("<ii", r, 52, hold, k.prev_close)
            struct.pack_into("<i", r, 104, avg)
        c.write([head(T_PUSH, 0, 0, 1) + bytes(r)])
        say("PUSHEDAT %s %d" % (args[0], minute))
    elif cmd == "push" and c:
        n = c.push(int(args[0]))
        with st.lock:
            st.pushed += n
        say("PUSHED %d" % n)
    elif cmd == "spush" and c:
        keys = args[0].split(",") if args else list(c.sets[T_SPUSH])
        c.short_push(keys)
        say("SPUSHED %d" % len(keys))
    elif cmd == "stream" and c:
        threading.Thread(target=c.stream, args=(int(args[0]), float(args[1])), daemon=True).start()
    elif cmd == "one_market" and c:
        m = next((m for m in st.markets if m.type == int(args[0], 0)), None)
        if m:
            body = head(T_ONE, 0, 0, len(m.contracts)) + b"\0" * 20
            body += struct.pack("<HhII", m.type, 1, m.date, m.value) + m.time_entry()
            body += m.stock_records() if m.contracts else b"\0" * 32
            c.write([body])
    elif cmd == "send" and c:
        c.write([bytes.fromhex(args[0])], wrap=False)
    elif cmd in ("close", "reset", "restart") and c:
        if cmd == "restart":
            st.down_until = time.time() + int(args[0]) / 1000.0
        end(c, cmd != "close")
    elif cmd == "down":
        st.down_until = time.time() + int(args[0]) / 1000.0
    elif cmd == "stats":
        with st.lock:
            sets = {"a01": list(c.sets[T_PUSH]) if c else [], "a02": list(c.sets[T_SPUSH]) if c else []}
            say("STATS " + json.dumps({"conn": st.conn_no, "sets": sets, "pushed": st.pushed,
                                       "streamed": st.streamed}, sort_keys=True))
    else:
        say("BADCMD " + line.strip())


def end(c, abrupt):
    c.closed = True
    try:
        # wakes the serving thread's blocked recv at once (closing alone leaves it waiting)
        c.sock.shutdown(socket.SHUT_RD)
    except OSError:
        pass
    try:
        if abrupt:
            c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        else:
            c.sock.shutdown(socket.SHUT_RDWR)
        c.sock.close()
    except OSError:
        pass


def demo_pushes(st):
    """Every second: a full push to the 0x0A01 set and a short push to the 0x0A02 set."""
    while True:
        time.sleep(1.0)
        c = st.conn
        if c is None or c.closed or st.silent:
            continue
        try:
            with st.lock:
                full, short = list(c.sets[T_PUSH]), list(c.sets[T_SPUSH])
            if full:
                c.push(len(full))
            if short:
                c.short_push(short)
        except (OSError, ValueError):
            pass


def read_commands(st):
    for line in sys.stdin:
        try:
            command(st, line)
        except Exception as e:  # a bad command must not end the server
            say("BADCMD %s %s" % (line.strip(), e))
        say("DONE " + line.strip())


def listen(port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(8)
    s.settimeout(0.05)
    return s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--markets", default="")
    ap.add_argument("--contracts", type=int, default=0)
    ap.add_argument("--demo", default="")
    ap.add_argument("--password", default=DEFAULT_PASSWORD)
    st = State(ap.parse_args())
    srv = listen(st.args.port)
    port = srv.getsockname()[1]
    say("READY %d" % port)
    threading.Thread(target=read_commands, args=(st,), daemon=True).start()
    if st.args.demo:
        threading.Thread(target=demo_pushes, args=(st,), daemon=True).start()
    n = 0
    while True:
        if time.time() < st.down_until:
            if srv:
                srv.close()
                srv = None
                say("DOWN")
            time.sleep(0.02)
            continue
        if srv is None:
            srv = listen(port)
            say("UP")
        try:
            sock, _ = srv.accept()
        except (socket.timeout, OSError):
            continue
        sock.settimeout(None)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        c = Conn(st, sock, n)
        st.conn, st.conn_no = c, n
        say("CONN %d" % n)
        try:
            c.serve()
        except (EOFError, OSError):
            pass
        end(c, False)
        say("CLOSED %d" % n)
        n += 1


if __name__ == "__main__":
    main()
