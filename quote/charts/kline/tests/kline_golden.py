#!/usr/bin/env python3
"""Reference values of the fifteen indicators, written from the formula tables.

Input (argv[1]): a line "BARS n", n lines "open high low close volume", then one line per
indicator "CODE lines p1 p2 ...". Output: per indicator a line "CODE lines", then one line per
indicator line with n tokens, "-" for an empty bar, else the value (repr).
"""
import math
import sys


def in_order(vals):
    """The plain left-to-right sum (the built-in sum of newer Pythons compensates)."""
    s = 0.0
    for v in vals:
        s += v
    return s


def first(x):
    for i, v in enumerate(x):
        if v is not None:
            return i
    return -1


def empty(n):
    return [None] * n


def val(f, *args):
    """f over non-empty operands; empty when an operand is empty or the result not finite."""
    if any(a is None for a in args):
        return None
    try:
        r = f(*args)
    except ZeroDivisionError:
        return None
    return r if math.isfinite(r) else None


def ew(f, *series):
    return [val(f, *vs) for vs in zip(*series)]


def MA(x, N):
    n, f, out = len(x), first(x), empty(len(x))
    if f < 0:
        return out
    k = N - 1 if N > 1 else 0
    for i in range(f + k, n):
        if k == 0:
            out[i] = x[i]
            continue
        vals = [x[j] for j in range(i - k, i + 1) if x[j] is not None]
        if vals:
            out[i] = val(lambda s: s / (k + 1), in_order(vals))
    return out


def EMA(x, N):
    out = empty(len(x))
    if N < 0:
        return out
    y = None
    for i, v in enumerate(x):
        if v is None:
            continue
        if y is None:
            y = ((N - 1) * v + 2 * v) / (N + 1)
            continue
        y = (2 * v + (N - 1) * y) / (N + 1)
        out[i] = val(lambda a: a, y)
    return out


def SMA(x, N, M):
    out = empty(len(x))
    if not (N > 0 and M > 0 and N >= M):
        return out
    y = None
    for i, v in enumerate(x):
        if v is None:
            continue
        if y is None:
            y = ((N - M) * v + M * v) / N
            continue
        y = (M * v + (N - M) * y) / N
        out[i] = val(lambda a: a, y)
    return out


def windows(x, N):
    n, f = len(x), first(x)
    if f < 0:
        return
    k = max(N, 1) - 1
    for i in range(f + k, n):
        lo = i - k if k > 0 else 0
        yield i, [x[j] for j in range(lo, i + 1) if x[j] is not None]


def SUM(x, N):
    out = empty(len(x))
    for i, vals in windows(x, N):
        if vals:
            out[i] = in_order(vals)
    return out


def COUNT(x, N):
    out = empty(len(x))
    for i, vals in windows(x, N):
        c = sum(1 for v in vals if v != 0.0)
        if c > 0:
            out[i] = float(c)
    return out


def REF(x, N):
    out = empty(len(x))
    for i in range(len(x)):
        if 0 <= i - N < len(x) and x[i - N] is not None:
            out[i] = x[i - N]
    return out


def extreme(x, N, pick):
    n, f, out = len(x), first(x), empty(len(x))
    if f < 0:
        return out
    for i in range(f, n):
        j0 = i - N + 1 if N > 0 and i >= N else 0
        vals = [x[j] for j in range(j0, i + 1) if x[j] is not None]
        if vals:
            out[i] = pick(vals)
    return out


def HHV(x, N):
    return extreme(x, N, max)


def LLV(x, N):
    return extreme(x, N, min)


def STD(x, N):
    n, f, out = len(x), first(x), empty(len(x))
    if f < 0:
        return out
    for i in range(max(0, f + N - 1), n):
        vals = [x[j] for j in range(max(0, i - N + 1), i + 1) if x[j] is not None]
        s1 = in_order(vals)
        s2 = in_order(v * v for v in vals)
        if s1 != 0 and s2 != 0:
            var = val(lambda a, b: (N * b - a * a) / (N * (N - 1)), s1, s2)
            if var is not None:
                out[i] = math.sqrt(max(0.0, var))
    return out


def AVEDEV(x, N):
    n, out = len(x), empty(len(x))
    if N <= 1:
        return out
    for i in range(N - 1, n):
        if x[i] is None:
            continue
        vals = [x[j] for j in range(i - N + 1, i + 1) if x[j] is not None]
        s = in_order(vals)
        if s == 0:
            continue
        mean = s / N
        d = in_order(abs(v - mean) for v in vals)
        if d != 0:
            out[i] = d / N
    return out


def ABS(x):
    return ew(abs, x)


def MAXC(x, c):
    return ew(lambda a: max(a, c), x)


def MAX2(x, y):
    return ew(lambda a, b: a if b < a else b, x, y)


def GT(x, y):
    return ew(lambda a, b: 1.0 if a > b else 0.0, x, y)


def indicator(code, P, nlines, O, C, L, H, V):
    n = len(C)
    I = [int(p) for p in P]  # integer parameters truncate toward zero
    C1 = REF(C, 1)
    none = [empty(n) for _ in range(nlines)]
    need = {"MA": (len(P), len(P)), "VOL": (len(P), len(P) + 1), "BOLL": (2, 3), "MACD": (3, 3),
            "KDJ": (3, 3), "RSI": (3, 3), "CR": (4, 4), "PSY": (1, 1), "WR": (1, 1), "DMA": (3, 2),
            "TRIX": (2, 2), "BIAS": (3, 3), "ARBR": (1, 2), "CCI": (1, 1), "DMI": (2, 4)}
    if code not in need or need[code] != (len(P), nlines):
        return none
    if code == "MA":
        return [MA(C, p) for p in I]
    if code == "VOL":
        return [list(V)] + [MA(V, p) for p in I]
    if code == "BOLL":
        mid, sd, K = MA(C, I[0]), STD(C, I[0]), P[1]
        return [mid, ew(lambda m, d: m + K * d, mid, sd), ew(lambda m, d: m - K * d, mid, sd)]
    if code == "MACD":
        dif = ew(lambda a, b: a - b, EMA(C, I[1]), EMA(C, I[0]))
        dea = EMA(dif, I[2])
        return [dif, dea, ew(lambda a, b: (a - b) * 2, dif, dea)]
    if code == "KDJ":
        llv, hhv = LLV(L, I[0]), HHV(H, I[0])
        rsv = [val(lambda c, l, h: (c - l) / (h - l) * 100, c, l, h) if h != l else None
               for c, l, h in zip(C, llv, hhv)]
        k = SMA(rsv, I[1], 1)
        d = SMA(k, I[2], 1)
        return [k, d, ew(lambda a, b: 3 * a - 2 * b, k, d)]
    if code == "RSI":
        D = ew(lambda a, b: a - b, C, C1)
        return [ew(lambda a, b: a / b * 100, SMA(MAXC(D, 0.0), p, 1), SMA(ABS(D), p, 1)) for p in I]
    if code == "CR":
        mid = ew(lambda c, l, h: (c + l + h) / 3, C, L, H)
        m1d = REF(mid, 1)
        up = SUM(MAXC(ew(lambda h, m: h - m, H, m1d), 0.0), I[0])
        dn = SUM(MAXC(ew(lambda m, l: m - l, m1d, L), 0.0), I[0])
        cr = ew(lambda a, b: a / b * 100, up, dn)
        return [cr] + [REF(MA(cr, m), int(m / 2.5 + 1)) for m in I[1:]]
    if code == "PSY":
        N = I[0]
        return [ew(lambda c: c / N * 100, COUNT(GT(C, C1), N))]
    if code == "WR":
        hhv, llv = HHV(H, I[0]), LLV(L, I[0])
        return [ew(lambda h, c, l: (h - c) * 100 / (h - l), hhv, C, llv)]
    if code == "DMA":
        dma = ew(lambda a, b: a - b, MA(C, I[0]), MA(C, I[1]))
        return [dma, MA(dma, I[2])]
    if code == "TRIX":
        tr = EMA(EMA(EMA(C, I[0]), I[0]), I[0])
        trix = ew(lambda t, r: (t - r) / r * 100, tr, REF(tr, 1))
        return [trix, MA(trix, I[1])]
    if code == "BIAS":
        return [ew(lambda c, m: (c - m) / m * 100, C, MA(C, p)) for p in I]
    if code == "ARBR":
        N = I[0]
        ar = ew(lambda a, b: a / b * 100, SUM(ew(lambda h, o: h - o, H, O), N), SUM(ew(lambda o, l: o - l, O, L), N))
        br = ew(lambda a, b: a / b * 100, SUM(MAXC(ew(lambda h, r: h - r, H, C1), 0.0), N),
                SUM(MAXC(ew(lambda r, l: r - l, C1, L), 0.0), N))
        return [ar, br]
    if code == "CCI":
        typ = ew(lambda c, l, h: (c + l + h) / 3, C, L, H)
        return [ew(lambda t, m, d: (t - m) / (0.015 * d), typ, MA(typ, I[0]), AVEDEV(typ, I[0]))]
    if code == "DMI":
        N, M = I
        HL = ew(lambda h, l: h - l, H, L)
        HC = ew(lambda h, r: h - r, H, C1)
        LC = ew(lambda l, r: l - r, L, C1)
        TR = SUM(MAX2(MAX2(HL, ABS(HC)), ABS(LC)), N)
        HD = ew(lambda h, r: h - r, H, REF(H, 1))
        LD = ew(lambda r, l: r - l, REF(L, 1), L)
        DP = ew(lambda u, d: u if u > 0 and d < u else 0.0, HD, LD)
        DM = ew(lambda u, d: d if d > 0 and u < d else 0.0, HD, LD)
        l1 = ew(lambda s, t: s * 100 / t, SUM(DP, N), TR)
        l2 = ew(lambda s, t: s * 100 / t, SUM(DM, N), TR)
        l3 = MA(ew(lambda a, b: abs(b - a) / (a + b) * 100, l1, l2), M)
        return [l1, l2, l3, ew(lambda a, b: (a + b) / 2, l3, REF(l3, M))]
    return none


def main():
    lines = open(sys.argv[1]).read().split("\n")
    n = int(lines[0].split()[1])
    bars = [[float(t) for t in lines[1 + i].split()] for i in range(n)]
    O, H, L, C, V = ([b[k] for b in bars] for k in range(5))
    out = []
    for entry in lines[1 + n:]:
        if not entry.strip():
            continue
        t = entry.split()
        code, nlines, P = t[0], int(t[1]), [float(p) for p in t[2:]]
        out.append("%s %d" % (code, nlines))
        for series in indicator(code, P, nlines, O, C, L, H, V):
            out.append(" ".join("-" if v is None else repr(float(v)) for v in series))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
