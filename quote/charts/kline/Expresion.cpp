#include "Expresion.h"

#include <cmath>
#include <memory>
#include <vector>

#include "TechTarget.h"

namespace {

constexpr double kNull = CDouble::kNull;
constexpr int kInputs = 5;
const char* const kInputNames[kInputs] = {"OPEN", "CLOSE", "LOW", "HIGH", "VOL"};
const char* const kTechCodes[15] = {"MA", "BOLL", "VOL", "MACD", "KDJ", "RSI", "CR", "PSY",
                                    "WR", "DMA", "TRIX", "BIAS", "ARBR", "CCI", "DMI"};
enum { IN_OPEN, IN_CLOSE, IN_LOW, IN_HIGH, IN_VOL };

// A series seen as a block and its count, with what is known of its entries: dense, no
// entry is empty; ints, every non-empty entry is an integer of magnitude at most 2^33 and
// the series has at most kExactBars bars, so every sum of its entries is exact in double.
// Every operation below writes each entry of its output, a value or empty: no block needs
// emptying beforehand.
constexpr int kExactBars = 1 << 19;

struct S {
  CDouble* v = nullptr;
  int n = 0;
  bool dense = false;
  bool ints = false;
  int solid = -1;  // when not -1: every bar before it is empty, every bar from it on is not

  bool Has(int i) const { return !v[i].IsNull(); }
  double operator[](int i) const { return v[i].value; }
};
S View(CValueArray& a) { return S{a.GetData(), (int)a.GetCount()}; }
S View(const CValueArray& a) { return View(const_cast<CValueArray&>(a)); }

// A result that is not finite leaves its bar empty; true when a value was written.
inline bool Put(S out, long i, double v) {
  bool ok = std::isfinite(v);
  out.v[i].value = ok ? v : kNull;
  return ok;
}
inline void Empty(S out, long i) { out.v[i].value = kNull; }
void Empty(S out, long from, long to) {
  for (long i = std::max(0L, from); i < std::min(to, (long)out.n); ++i) out.v[i].value = kNull;
}

int First(S x) {
  if (x.dense || x.solid == 0) return x.n > 0 ? 0 : -1;
  if (x.solid > 0) return x.solid < x.n ? x.solid : -1;
  for (int i = 0; i < x.n; ++i)
    if (x.Has(i)) return i;
  return -1;
}

// MAX(v, 0) without a branch on v (the rises and falls of prices are unpredictable): 2v
// and its half are exact for the differences of prices it takes (a v above half the
// largest double would come out infinite).
inline double Positive(double v) { return (v + std::fabs(v)) * 0.5; }

// Integer parameters: truncated toward zero, saturating.
int IntParam(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (int)v;
}

// ---- series operations ----

// The sum of the non-empty values of a window of bars, slid one bar at a time. A sum that
// has cancelled (below 1/64 of its values' magnitude), whose magnitude fell far below the
// largest since its last fresh sum, or that has slid 1024 times is summed afresh in bar
// order: a result then equals the fresh sum within about 1e-10 of its size, and a fresh
// zero is exactly zero (the divisions and zero tests of the formulas rely on that). A
// window of zeros is summed afresh by the second rule (or by the first, when every value
// since the last fresh sum was 0).
class WindowSum {
 public:
  explicit WindowSum(S x) : m_x(x) {}
  void Add(long j) { Step(j, 1); }
  // Bar in joins, bar out leaves: one step on the sums.
  void Slide(long in, long out) {
    bool hi = m_x.Has(in), ho = m_x.Has(out);
    double vi = hi ? m_x[in] : 0.0, vo = ho ? m_x[out] : 0.0;
    m_sum += vi - vo;
    m_mag += std::fabs(vi) - std::fabs(vo);
    m_hits += (int)hi - (int)ho;
    ++m_slides;
  }
  // Slide over bars that both have values.
  void SlideDense(long in, long out) {
    double vi = m_x[in], vo = m_x[out];
    m_sum += vi - vo;
    m_mag += std::fabs(vi) - std::fabs(vo);
    ++m_slides;
  }
  int Hits() const { return m_hits; }
  double Get(long lo, long hi) {
    m_top = std::max(m_top, m_mag);
    if (std::fabs(m_sum) <= m_mag / 64 || m_mag < m_top / 16 || m_slides >= 1024) {
      m_sum = m_mag = 0;
      for (long j = lo; j <= hi; ++j)
        if (m_x.Has(j)) {
          m_sum += m_x[j];
          m_mag += std::fabs(m_x[j]);
        }
      m_top = m_mag;
      m_slides = 0;
    }
    return m_sum;
  }

 private:
  void Step(long j, int sign) {
    if (!m_x.Has(j)) return;
    double v = m_x[j];
    m_sum += sign * v;
    m_mag += sign * std::fabs(v);
    m_hits += sign;
  }
  S m_x;
  double m_sum = 0, m_mag = 0, m_top = 0;
  int m_hits = 0, m_slides = 0;
};

// No empty value from bar f on.
bool Dense(S x, int f) {
  if (x.dense || x.solid >= 0) return true;
  for (int i = f; i < x.n; ++i)
    if (!x.Has(i)) return false;
  return true;
}

// Window sums of k + 1 bars of an ints series with no empty entry from its first valid bar
// f on, for bars f + k on: one exact addition per bar (the difference is exact too).
template <class Out>
void SolidSums(S x, int f, long k, Out put) {
  double sum = 0;
  long i = f;
  for (; i < x.n && i < f + k; ++i) sum += x[i];
  if (i < x.n) {
    sum += x[i];  // the first full window
    put(i++, sum);
  }
  for (; i < x.n; ++i) {
    sum += x[i] - x[i - k - 1];
    put(i, sum);
  }
}

// SUM's window sums for k > 0, bars f + k on: put(i, s, exact) where one is written (a
// value in the window), exact when s is an exact sum; none(i) at the others. An ints series
// without gaps slides without error, any other through WindowSum.
template <class Sum, class None>
void WindowSums(S x, int f, long k, Sum put, None none) {
  if (x.ints && Dense(x, f)) return SolidSums(x, f, k, [put](long i, double s) { put(i, s, true); });
  bool dense = Dense(x, f);  // every bar from f has a value: the window is always full
  WindowSum w(x);
  for (long i = f; i < x.n; ++i) {
    if (i - k - 1 < f)
      w.Add(i);
    else if (dense)
      w.SlideDense(i, i - k - 1);
    else
      w.Slide(i, i - k - 1);
    if (i < f + k) continue;
    if (dense || w.Hits() > 0)
      put(i, w.Get(i - k, i), false);
    else
      none(i);
  }
}

// exact: exact sums are divided by N as written, where a difference of two averages follows
// (DMA); else sums are multiplied by 1 / N, within a unit in the last place of the quotient
// (far below what a slid sum may differ from a fresh one).
void OpMA(S x, int N, S out, bool exact = false) {
  int f = First(x);
  if (f < 0) return Empty(out, 0, x.n);
  long k = N > 1 ? N - 1 : 0;
  Empty(out, 0, (long)f + k);
  if (k == 0) {
    for (long i = f; i < x.n; ++i) out.v[i].value = x.v[i].value;  // an empty entry stays empty
    return;
  }
  const double div = (double)(k + 1), inv = 1.0 / div;
  WindowSums(
      x, f, k,
      [out, div, inv, exact](long i, double s, bool exactSum) {
        if (exactSum)  // finite quotients
          out.v[i].value = exact ? s / div : s * inv;
        else
          Put(out, i, s * inv);
      },
      [out](long i) { Empty(out, i); });
}

// EMA (a = 2, b = N - 1, d = N + 1) and SMA (a = M, b = N - M, d = N), fed bar by bar: an
// empty input is skipped; the first non-empty one starts y at X and its bar stays empty;
// at every later one y = (a X + b y) / d. EMA divides as written: its values are prices
// whose differences (MACD, TRIX) must not carry a rounding of the price's size. SMA's
// values are bounded averages and take a product by 1 / d. Recurrences that feed each
// other run in one pass, where their chains of operations overlap.
template <bool Divide>
class Smoother {
 public:
  Smoother(bool on, double a, double b, double d) : m_on(on), m_a(a), m_b(b), m_d(d), m_inv(1.0 / d) {}
  // True when the bar gets the value v (not empty, finite).
  bool Step(bool has, double x, double& v) {
    if (!has) return false;
    if (m_started) {
      m_y = Divide ? (m_a * x + m_b * m_y) / m_d : (m_a * x + m_b * m_y) * m_inv;
      v = m_y;
      return std::isfinite(m_y);
    }
    if (m_on) {  // a recurrence that is off never starts
      m_y = (m_b * x + m_a * x) / m_d;
      m_started = true;
    }
    return false;
  }

 private:
  bool m_on;
  double m_a, m_b, m_d, m_inv;
  bool m_started = false;
  double m_y = 0;
};
// EMA nothing when N < 0; SMA nothing unless N > 0, M > 0 and N >= M.
Smoother<true> Ema(int N) { return Smoother<true>(N >= 0, 2, N - 1.0, N + 1.0); }
Smoother<false> Sma(int N, int M) { return Smoother<false>(N > 0 && M > 0 && N >= M, M, (double)N - M, N); }

template <bool Divide>
void Smooth(S x, Smoother<Divide> sm, S out) {
  for (int i = 0; i < x.n; ++i) {
    double v;
    out.v[i].value = sm.Step(x.Has(i), x[i], v) ? v : kNull;
  }
}

void OpEMA(S x, int N, S out) { Smooth(x, Ema(N), out); }
void OpSMA(S x, int N, int M, S out) { Smooth(x, Sma(N, M), out); }

// SUM (count = false) and COUNT (count = true) over windows of k + 1 bars, or from bar 0.
void OpWindow(S x, int N, bool count, S out) {
  int f = First(x);
  if (f < 0) return Empty(out, 0, x.n);
  long k = (long)std::max(N, 1) - 1;
  if (k == 0) {  // from bar 0, accumulated in bar order
    double run = 0;
    int hits = 0;
    for (int i = 0; i < x.n; ++i) {
      if (x.Has(i) && (!count || x[i] != 0.0)) {
        run += x[i];
        ++hits;
      }
      if (i >= f && hits > 0)
        Put(out, i, count ? hits : run);
      else
        Empty(out, i);
    }
    return;
  }
  Empty(out, 0, f + k);
  if (count) {
    int hits = 0;  // non-empty values other than 0 in the window
    auto counts = [&](long j) { return x.Has(j) && x[j] != 0.0; };
    for (long i = f; i < x.n; ++i) {
      hits += counts(i);
      if (i - k - 1 >= f) hits -= counts(i - k - 1);
      if (i >= f + k) out.v[i].value = hits > 0 ? hits : kNull;
    }
    return;
  }
  WindowSums(
      x, f, k,
      [out](long i, double s, bool exact) {
        if (exact)  // finite
          out.v[i].value = s;
        else
          Put(out, i, s);
      },
      [out](long i) { Empty(out, i); });
}

void OpREF(S x, int N, S out) {
  for (long i = 0; i < x.n; ++i) {
    long j = i - (long)N;
    out.v[i].value = j >= 0 && j < x.n ? x.v[j].value : kNull;  // an empty entry copies as empty
  }
}

// HHV / LLV of a series without an empty entry: blocks of N bars from bar 0 with the
// running extreme from each block's start (g) and towards its end (h); the window of N bars
// ending at i is h at its first bar and g at i (van Herk, Gil and Werman), and the windows
// from bar 0 are g. No branch depends on the values.
template <bool High>
void DenseExtreme(S x, int N, S out) {
  auto pick = [](double a, double b) { return High ? std::max(a, b) : std::min(a, b); };
  const long n = x.n, block = N > 0 ? N : n;
  thread_local std::vector<double> g, h;
  if (g.size() < (size_t)n) {
    g.resize((size_t)n);
    h.resize((size_t)n);
  }
  for (long s = 0; s < n; s += block) {
    long e = std::min(s + block, n);
    g[s] = x[s];
    for (long i = s + 1; i < e; ++i) g[i] = pick(g[i - 1], x[i]);
    h[e - 1] = x[e - 1];
    for (long i = e - 2; i >= s; --i) h[i] = pick(h[i + 1], x[i]);
  }
  long i = 0;
  for (; i < n && i < block; ++i) out.v[i].value = g[i];
  for (; i < n; ++i) out.v[i].value = pick(h[i - N + 1], g[i]);
}

// HHV / LLV: a queue of the bars that can still be the window's extreme, best first.
template <bool High>
void Extreme(S x, int N, S out) {
  if (x.dense) return DenseExtreme<High>(x, N, out);
  int f = First(x);
  if (f < 0) return Empty(out, 0, x.n);
  Empty(out, 0, f);
  thread_local std::vector<int> q;
  if (q.size() < (size_t)x.n) q.resize((size_t)x.n);
  int head = 0, tail = 0;
  // windows from bar 0 up to bar N - 1 (all of them for N <= 0), then of N bars
  const long partial = N > 0 ? std::min<long>(N, x.n) : x.n;
  for (int i = f; i < x.n; ++i) {
    if (x.dense || x.Has(i)) {
      double v = x[i];
      while (tail > head && (High ? v >= x[q[tail - 1]] : v <= x[q[tail - 1]])) --tail;
      q[tail++] = i;
    }
    if (i >= partial)
      while (head < tail && q[head] <= i - N) ++head;
    out.v[i].value = head < tail ? x[q[head]] : kNull;
  }
}
void OpExtreme(S x, int N, bool high, S out) { high ? Extreme<true>(x, N, out) : Extreme<false>(x, N, out); }

// sqrt((N S2 - S1^2) / (N (N - 1))) when S1 and S2 are not 0; inv is 1 / (N (N - 1)).
inline void PutStd(S out, long i, int N, double inv, double s1, double s2) {
  if (s1 == 0 || s2 == 0) return Empty(out, i);
  double var = ((double)N * s2 - s1 * s1) * inv;
  if (!std::isfinite(var)) return Empty(out, i);
  Put(out, i, std::sqrt(std::max(var, 0.0)));  // rounding can take it below zero
}

// Squares of x and sums of N + 1 of them exact in double.
bool SquaresExact(S x, int N) {
  if (!x.ints || !x.dense || N < 2) return false;
  double top = 0;
  for (int i = 0; i < x.n; ++i) top = std::max(top, std::fabs(x[i]));
  return top * top * ((double)N + 1) < 9007199254740992.0;  // 2^53
}

void OpSTD(S x, int N, S out) {
  int f = First(x);
  if (f < 0) return Empty(out, 0, x.n);
  long start = std::max(0L, (long)f + N - 1);
  Empty(out, 0, start);
  const double inv = 1.0 / ((double)N * (N - 1.0));
  if (SquaresExact(x, N)) {  // both sums slide without error (f is 0)
    double s1 = 0, s2 = 0;
    for (long i = 0; i < x.n; ++i) {
      double v = x[i];
      s1 += v;
      s2 += v * v;
      if (i >= N) {
        double o = x[i - N];
        s1 -= o;
        s2 -= o * o;
      }
      if (i >= start) PutStd(out, i, N, inv, s1, s2);
    }
    return;
  }
  for (long i = start; i < x.n; ++i) {
    double s1 = 0, s2 = 0;
    for (long j = std::max(0L, i - N + 1); j <= i; ++j)
      if (x.Has(j)) {
        s1 += x[j];
        s2 += x[j] * x[j];
      }
    PutStd(out, i, N, inv, s1, s2);
  }
}

// Sum of |x - mean| over bars lo to hi: terms not below 0, whose sum is 0 only when each
// is, in any order; four chains of additions.
inline double Deviation(S x, long lo, long hi, double mean) {
  double d4[4] = {0, 0, 0, 0};
  long j = lo;
  for (; j + 3 <= hi; j += 4)
    for (int t = 0; t < 4; ++t) d4[t] += std::fabs(x[j + t] - mean);
  for (; j <= hi; ++j) d4[0] += std::fabs(x[j] - mean);
  return (d4[0] + d4[1]) + (d4[2] + d4[3]);
}

// For each bar i from N - 1 of a dense series: s, the sum of the window of N bars ending at
// i in bar order (as a zero sum must come out), and when it is not 0, d, the sum of the
// deviations from s / N; emit(i, has, s, d) with has false when either is 0. Bars go in
// pairs, whose sums are independent chains of additions.
template <class Emit>
void DenseDeviations(S x, int N, Emit emit) {
  long i = N - 1;
  for (; i + 1 < x.n; i += 2) {
    double s0 = 0, s1 = 0;
    for (long j = i - N + 1; j <= i; ++j) {
      s0 += x[j];
      s1 += x[j + 1];
    }
    double d0 = s0 != 0 ? Deviation(x, i - N + 1, i, s0 / N) : 0;
    double d1 = s1 != 0 ? Deviation(x, i - N + 2, i + 1, s1 / N) : 0;
    emit(i, s0 != 0 && d0 != 0, s0, d0);
    emit(i + 1, s1 != 0 && d1 != 0, s1, d1);
  }
  if (i < x.n) {
    double s0 = 0;
    for (long j = i - N + 1; j <= i; ++j) s0 += x[j];
    double d0 = s0 != 0 ? Deviation(x, i - N + 1, i, s0 / N) : 0;
    emit(i, s0 != 0 && d0 != 0, s0, d0);
  }
}

void OpAVEDEV(S x, int N, S out) {
  if (N <= 1) return Empty(out, 0, x.n);
  Empty(out, 0, N - 1);
  if (x.dense) {
    const double inv = 1.0 / N;
    DenseDeviations(x, N, [out, inv](long i, bool has, double, double d) {
      if (has)
        Put(out, i, d * inv);
      else
        Empty(out, i);
    });
    return;
  }
  for (long i = N - 1; i < x.n; ++i) {
    Empty(out, i);
    if (!x.Has(i)) continue;
    double s = 0, d = 0;
    for (long j = i - N + 1; j <= i; ++j)
      if (x.Has(j)) s += x[j];
    if (s == 0) continue;
    double mean = s / N;
    for (long j = i - N + 1; j <= i; ++j)
      if (x.Has(j)) d += std::fabs(x[j] - mean);
    if (d != 0) Put(out, i, d / N);
  }
}

// ---- element-wise steps: a value where every operand is non-empty; true when every bar
// got one ----

template <class F>
bool Map(S x, S out, F f) {
  bool all = true;
  for (int i = 0; i < x.n; ++i)
    all &= x.Has(i) ? Put(out, i, f(x[i])) : (Empty(out, i), false);
  return all;
}
template <class F>
bool Zip(S x, S y, S out, F f) {
  bool all = true;
  if (x.dense && y.dense) {
    for (int i = 0; i < x.n; ++i) all &= Put(out, i, f(x[i], y[i]));
    return all;
  }
  for (int i = 0; i < x.n; ++i)
    all &= x.Has(i) && y.Has(i) ? Put(out, i, f(x[i], y[i])) : (Empty(out, i), false);
  return all;
}
template <class F>
bool Zip3(S x, S y, S z, S out, F f) {
  bool all = true;
  if (x.dense && y.dense && z.dense) {
    for (int i = 0; i < x.n; ++i) all &= Put(out, i, f(x[i], y[i], z[i]));
    return all;
  }
  for (int i = 0; i < x.n; ++i)
    all &= x.Has(i) && y.Has(i) && z.Has(i) ? Put(out, i, f(x[i], y[i], z[i])) : (Empty(out, i), false);
  return all;
}

// Blocks of intermediate series, kept per thread between calls so that an evaluation does
// not fault fresh pages in for every series; taken and given back in stack order.
std::vector<std::unique_ptr<CValueArray>>& ScratchPool() {
  thread_local std::vector<std::unique_ptr<CValueArray>> pool;
  return pool;
}
thread_local size_t g_scratchUsed = 0;

// Intermediate series of one call, all of the inputs' count; their entries are whatever
// the last user left (every operation writes all of its output).
class Scratch {
 public:
  explicit Scratch(int n) : m_n(n), m_base(g_scratchUsed) {}
  ~Scratch() { g_scratchUsed = m_base; }
  S New() {
    auto& pool = ScratchPool();
    if (g_scratchUsed == pool.size()) pool.push_back(std::make_unique<CValueArray>());
    CValueArray& a = *pool[g_scratchUsed++];
    if (a.GetCount() != (UINT)m_n) a.Alloc((UINT)m_n);
    return View(a);
  }

 private:
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  int m_n;
  size_t m_base;
};

// The price series of this thread's evaluations, kept between them like the intermediate
// series. They hold record fields only: no entry empty, each an integer below 2^32.
thread_local CValueArray g_prepared[kInputs];
bool IsPrepared(const CValueArray* a) {
  for (const CValueArray& p : g_prepared)
    if (a == &p) return true;
  return false;
}

// What one indicator function works with: its inputs, parameters and outputs, checked.
// Each output that the function takes with Out is written in full by its operations; the
// others are emptied when the function ends, so every output entry not written is empty.
struct Calc {
  st_tech_calc_info* info;
  int n = 0;
  S in[kInputs];
  bool ok = false;
  std::vector<char> taken;

  // Inputs present with equal counts, and the counts of parameters and lines.
  Calc(st_tech_calc_info* p, std::initializer_list<int> needs, int params, int lines)
      : info(p), taken(p->outputs.GetCount(), 0) {
    if (params >= 0 && (int)p->params.GetCount() != params) return;
    if (lines >= 0 && (int)p->outputs.GetCount() != lines) return;
    bool firstInput = true;
    for (int id : needs) {
      CValueArray* a = p->inputs.Find(id);
      if (!a) return;
      in[id] = View(*a);
      in[id].dense = in[id].ints = IsPrepared(a) && in[id].n <= kExactBars;
      if (in[id].dense) in[id].solid = 0;
      if (!firstInput && in[id].n != n) return;
      n = in[id].n;
      firstInput = false;
    }
    if (n == 0 || p->output_count < (UINT)n) return;
    ok = true;
  }
  ~Calc() {
    for (UINT k = 0; k < info->outputs.GetCount(); ++k) {
      CDouble* o = info->outputs.GetAt(k);
      for (UINT i = taken[k] ? (UINT)n : 0; o && i < info->output_count; ++i) o[i].value = kNull;
    }
  }
  Calc(const Calc&) = delete;
  Calc& operator=(const Calc&) = delete;
  int P(int k) const { return IntParam(info->params.GetAt(k).value); }
  double R(int k) const { return info->params.GetAt(k).value; }
  int ParamCount() const { return (int)info->params.GetCount(); }
  int LineCount() const { return (int)info->outputs.GetCount(); }
  S Out(int k) {
    taken[k] = 1;
    return S{info->outputs.GetAt(k), n};
  }
};

// ---- the fifteen indicators ----

void TechMA(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, -1, -1);
  if (!c.ok || c.LineCount() != c.ParamCount()) return;
  for (int j = 0; j < c.LineCount(); ++j) OpMA(c.in[IN_CLOSE], c.P(j), c.Out(j));
}

void TechBOLL(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 2, 3);
  if (!c.ok) return;
  S mid = c.Out(0), up = c.Out(1), low = c.Out(2);
  int N = c.P(0);
  double K = c.R(1);
  OpMA(c.in[IN_CLOSE], N, mid);
  OpSTD(c.in[IN_CLOSE], N, up);  // STD first, then the bands in its place
  for (int i = 0; i < c.n; ++i) {
    double sd = up[i];
    if (mid.Has(i) && up.Has(i)) {
      Put(up, i, mid[i] + K * sd);
      Put(low, i, mid[i] - K * sd);
    } else {
      Empty(up, i);
      Empty(low, i);
    }
  }
}

void TechVOL(st_tech_calc_info* p) {
  Calc c(p, {IN_VOL}, -1, -1);
  if (!c.ok || c.LineCount() != c.ParamCount() + 1) return;
  S v = c.in[IN_VOL], line = c.Out(0);
  for (int i = 0; i < c.n; ++i) line.v[i].value = v.v[i].value;
  for (int j = 0; j < c.ParamCount(); ++j) OpMA(v, c.P(j), c.Out(j + 1));
}

void TechMACD(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 3, 3);
  if (!c.ok) return;
  S C = c.in[IN_CLOSE], dif = c.Out(0), dea = c.Out(1), bar = c.Out(2);
  Smoother<true> slow = Ema(c.P(0)), fast = Ema(c.P(1)), signal = Ema(c.P(2));
  for (int i = 0; i < c.n; ++i) {
    double vs = 0, vf = 0, vd = 0, ve = 0;
    bool has = C.Has(i);
    bool hs = slow.Step(has, C[i], vs), hf = fast.Step(has, C[i], vf);
    bool hd = hs && hf && Put(dif, i, vd = vf - vs);
    if (!hd) Empty(dif, i);
    bool he = signal.Step(hd, vd, ve);
    dea.v[i].value = he ? ve : kNull;
    if (hd && he)
      Put(bar, i, (vd - ve) * 2);
    else
      Empty(bar, i);
  }
}

void TechKDJ(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE, IN_LOW, IN_HIGH}, 3, 3);
  if (!c.ok) return;
  Scratch s(c.n);
  S llv = s.New(), hhv = s.New();
  OpExtreme(c.in[IN_LOW], c.P(0), false, llv);
  OpExtreme(c.in[IN_HIGH], c.P(0), true, hhv);
  S C = c.in[IN_CLOSE], k = c.Out(0), d = c.Out(1), j = c.Out(2);
  Smoother<false> ks = Sma(c.P(1), 1), ds = Sma(c.P(2), 1);
  for (int i = 0; i < c.n; ++i) {
    double r = 0, vk = 0, vd = 0;
    bool hr = C.Has(i) && llv.Has(i) && hhv.Has(i) && hhv[i] != llv[i];
    if (hr) {
      r = (C[i] - llv[i]) / (hhv[i] - llv[i]) * 100;
      hr = std::isfinite(r);
    }
    bool hk = ks.Step(hr, r, vk), hd = ds.Step(hk, vk, vd);
    k.v[i].value = hk ? vk : kNull;
    d.v[i].value = hd ? vd : kNull;
    if (hk && hd)
      Put(j, i, 3 * vk - 2 * vd);
    else
      Empty(j, i);
  }
}

// D = C - C1; line j = SMA(MAX(D, 0), Pj, 1) / SMA(ABS(D), Pj, 1) * 100, the six averages
// in one pass.
void TechRSI(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 3, 3);
  if (!c.ok) return;
  S C = c.in[IN_CLOSE], out[3] = {c.Out(0), c.Out(1), c.Out(2)};
  Smoother<false> up[3] = {Sma(c.P(0), 1), Sma(c.P(1), 1), Sma(c.P(2), 1)};
  Smoother<false> size[3] = {Sma(c.P(0), 1), Sma(c.P(1), 1), Sma(c.P(2), 1)};
  for (int i = 0; i < c.n; ++i) {
    double d = i > 0 ? C[i] - C[i - 1] : 0;
    bool hd = i > 0 && C.Has(i) && C.Has(i - 1) && std::isfinite(d);
    double u = Positive(d), a = std::fabs(d);
    for (int j = 0; j < 3; ++j) {
      double vu = 0, va = 0;
      bool hu = up[j].Step(hd, u, vu), ha = size[j].Step(hd, a, va);
      if (hu && ha)
        Put(out[j], i, vu / va * 100);
      else
        Empty(out[j], i);
    }
  }
}

void TechCR(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE, IN_LOW, IN_HIGH}, 4, 4);
  if (!c.ok) return;
  Scratch s(c.n);
  S H = c.in[IN_HIGH], L = c.in[IN_LOW];
  S C = c.in[IN_CLOSE], a = s.New(), b = s.New(), sa = s.New(), sb = s.New();
  Empty(a, 0);
  Empty(b, 0);
  bool all = true;
  for (int i = 1; i < c.n; ++i) {  // M1D: the previous bar's (C + L + H) / 3
    Empty(a, i);
    Empty(b, i);
    if (!C.Has(i - 1) || !L.Has(i - 1) || !H.Has(i - 1)) {
      all = false;
      continue;
    }
    double m = (C[i - 1] + L[i - 1] + H[i - 1]) / 3;
    bool ha = H.Has(i) && Put(a, i, Positive(H[i] - m));
    bool hb = L.Has(i) && Put(b, i, Positive(m - L[i]));
    all = all && ha && hb;
  }
  if (all && c.n > 1) a.solid = b.solid = 1;
  OpWindow(a, c.P(0), false, sa);
  OpWindow(b, c.P(0), false, sb);
  S cr = c.Out(0);
  Zip(sa, sb, cr, [](double x, double y) { return x / y * 100; });
  S ma = s.New();
  for (int j = 1; j <= 3; ++j) {
    int m = c.P(j);
    OpMA(cr, m, ma);
    OpREF(ma, IntParam(m / 2.5 + 1), c.Out(j));
  }
}

void TechPSY(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 1, 1);
  if (!c.ok) return;
  Scratch s(c.n);
  S C = c.in[IN_CLOSE], gt = s.New(), cnt = s.New();
  Empty(gt, 0);
  for (int i = 1; i < c.n; ++i)  // GT(C, C1)
    gt.v[i].value = !C.Has(i) || !C.Has(i - 1) ? kNull : C[i] > C[i - 1] ? 1.0 : 0.0;
  int N = c.P(0);
  OpWindow(gt, N, true, cnt);
  Map(cnt, c.Out(0), [N](double v) { return v / N * 100; });
}

void TechWR(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE, IN_LOW, IN_HIGH}, 1, 1);
  if (!c.ok) return;
  Scratch s(c.n);
  S hhv = s.New(), llv = s.New();
  OpExtreme(c.in[IN_HIGH], c.P(0), true, hhv);
  OpExtreme(c.in[IN_LOW], c.P(0), false, llv);
  Zip3(hhv, c.in[IN_CLOSE], llv, c.Out(0), [](double h, double cl, double l) { return (h - cl) * 100 / (h - l); });
}

void TechDMA(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 3, 2);
  if (!c.ok) return;
  S dma = c.Out(0), ama = c.Out(1);
  OpMA(c.in[IN_CLOSE], c.P(0), dma, true);
  OpMA(c.in[IN_CLOSE], c.P(1), ama, true);  // MA(C, N2) for a while in the second line's place
  Zip(dma, ama, dma, [](double x, double y) { return x - y; });
  OpMA(dma, c.P(2), ama);
}

void TechTRIX(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 2, 2);
  if (!c.ok) return;
  S C = c.in[IN_CLOSE], line = c.Out(0);
  int N = c.P(0);
  Smoother<true> e1 = Ema(N), e2 = Ema(N), e3 = Ema(N);  // TR = EMA(EMA(EMA(C, N), N), N)
  bool hadTr = false;
  double tr1 = 0;  // REF(TR, 1)
  for (int i = 0; i < c.n; ++i) {
    double v1 = 0, v2 = 0, tr = 0;
    bool h1 = e1.Step(C.Has(i), C[i], v1), h2 = e2.Step(h1, v1, v2), h3 = e3.Step(h2, v2, tr);
    if (h3 && hadTr)
      Put(line, i, (tr - tr1) / tr1 * 100);
    else
      Empty(line, i);
    hadTr = h3;
    tr1 = tr;
  }
  OpMA(line, c.P(1), c.Out(1));
}

void TechBIAS(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE}, 3, 3);
  if (!c.ok) return;
  S C = c.in[IN_CLOSE];
  for (int j = 0; j < 3; ++j) {
    S out = c.Out(j);
    OpMA(C, c.P(j), out);  // the average first, then the bias in its place
    for (int i = 0; i < c.n; ++i) {
      if (!out.Has(i)) continue;
      double m = out[i], v = (C[i] - m) / m * 100;
      out.v[i].value = C.Has(i) && std::isfinite(v) ? v : kNull;
    }
  }
}

// SUM(a, N) / SUM(b, N) * 100
void Ratio(Scratch& s, S a, S b, int N, S out) {
  S sa = s.New(), sb = s.New();
  OpWindow(a, N, false, sa);
  OpWindow(b, N, false, sb);
  Zip(sa, sb, out, [](double x, double y) { return x / y * 100; });
}

void TechARBR(st_tech_calc_info* p) {
  Calc c(p, {IN_OPEN, IN_CLOSE, IN_LOW, IN_HIGH}, 1, 2);
  if (!c.ok) return;
  Scratch s(c.n);
  S O = c.in[IN_OPEN], H = c.in[IN_HIGH], L = c.in[IN_LOW];
  S C = c.in[IN_CLOSE], ho = s.New(), ol = s.New(), hc = s.New(), cl = s.New();
  // differences of two record fields (below 2^32): integers, sums exact
  ho.ints = ho.dense = Zip(H, O, ho, [](double h, double o) { return h - o; }) && H.ints && O.ints;
  ol.ints = ol.dense = Zip(O, L, ol, [](double o, double l) { return o - l; }) && O.ints && L.ints;
  Ratio(s, ho, ol, c.P(0), c.Out(0));
  Empty(hc, 0);
  Empty(cl, 0);
  bool all = true;
  for (int i = 1; i < c.n; ++i) {  // against C1, the previous close
    Empty(hc, i);
    Empty(cl, i);
    if (!C.Has(i - 1)) {
      all = false;
      continue;
    }
    bool hh = H.Has(i) && Put(hc, i, Positive(H[i] - C[i - 1]));
    bool hl = L.Has(i) && Put(cl, i, Positive(C[i - 1] - L[i]));
    all = all && hh && hl;
  }
  hc.ints = cl.ints = C.ints && H.ints && L.ints;
  if (all && c.n > 1) hc.solid = cl.solid = 1;
  Ratio(s, hc, cl, c.P(0), c.Out(1));
}

// TYP - MA(TYP, N) cancels to a small part of the price: the average must be the sum in bar
// order, which AVEDEV forms for the same window anyway.
void CciDense(S typ, int N, S out) {
  Empty(out, 0, N - 1);
  const double inv = 1.0 / N;
  DenseDeviations(typ, N, [typ, out, N, inv](long i, bool has, double s, double d) {
    double dev = has ? d * inv : 0;  // AVEDEV
    if (!has || !std::isfinite(dev))
      Empty(out, i);
    else
      Put(out, i, (typ[i] - s / N) / (0.015 * dev));
  });
}

void TechCCI(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE, IN_LOW, IN_HIGH}, 1, 1);
  if (!c.ok) return;
  Scratch s(c.n);
  S typ = s.New();
  typ.dense = Zip3(c.in[IN_CLOSE], c.in[IN_LOW], c.in[IN_HIGH], typ,
                   [](double cl, double l, double h) { return (cl + l + h) / 3; });
  int N = c.P(0);
  if (typ.dense && N > 1) return CciDense(typ, N, c.Out(0));
  S ma = s.New(), dev = s.New();
  OpMA(typ, N, ma);
  OpAVEDEV(typ, N, dev);
  Zip3(typ, ma, dev, c.Out(0), [](double t, double m, double d) { return (t - m) / (0.015 * d); });
}

void TechDMI(st_tech_calc_info* p) {
  Calc c(p, {IN_CLOSE, IN_LOW, IN_HIGH}, 2, 4);
  if (!c.ok) return;
  Scratch s(c.n);
  S H = c.in[IN_HIGH], L = c.in[IN_LOW], C = c.in[IN_CLOSE];
  const bool ints = H.ints && L.ints && C.ints;  // ranges and moves below 2^33
  int N = c.P(0), M = c.P(1);
  // steps 1 and 2: the true range MAX(MAX(HL, ABS(HC)), ABS(LC)) where C1 exists; steps 3
  // and 4: the directional moves where the previous bar exists
  S range = s.New(), tr = s.New(), dp = s.New(), dm = s.New();
  Empty(range, 0);
  Empty(dp, 0);
  Empty(dm, 0);
  bool all = true;
  for (int i = 1; i < c.n; ++i) {
    bool hr = false, hm = false;
    if (H.Has(i) && L.Has(i) && C.Has(i - 1)) {
      double h = H[i], l = L[i], r = C[i - 1];
      hr = Put(range, i, std::max(std::max(h - l, std::fabs(h - r)), std::fabs(l - r)));
    } else {
      Empty(range, i);
    }
    if (H.Has(i) && H.Has(i - 1) && L.Has(i) && L.Has(i - 1)) {
      double hd = H[i] - H[i - 1], ld = L[i - 1] - L[i];
      hm = Put(dp, i, hd > 0 && ld < hd ? hd : 0.0);
      hm = Put(dm, i, ld > 0 && hd < ld ? ld : 0.0) && hm;
    } else {
      Empty(dp, i);
      Empty(dm, i);
    }
    all = all && hr && hm;
  }
  range.ints = dp.ints = dm.ints = ints;
  if (all && c.n > 1) range.solid = dp.solid = dm.solid = 1;
  OpWindow(range, N, false, tr);
  S sdp = s.New(), sdm = s.New(), adx = s.New();
  OpWindow(dp, N, false, sdp);
  OpWindow(dm, N, false, sdm);
  S pdi = c.Out(0), mdi = c.Out(1), line3 = c.Out(2);
  Zip(sdp, tr, pdi, [](double a, double t) { return a * 100 / t; });
  Zip(sdm, tr, mdi, [](double a, double t) { return a * 100 / t; });
  Zip(pdi, mdi, adx, [](double a, double b) { return std::fabs(b - a) / (a + b) * 100; });
  OpMA(adx, M, line3);
  S line4 = c.Out(3);
  for (long i = 0; i < c.n; ++i) {  // step 7: (line 3 + REF(line 3, M)) / 2
    long j = i - (long)M;
    if (line3.Has(i) && j >= 0 && j < c.n && line3.Has(j))
      Put(line4, i, (line3[i] + line3[j]) / 2);
    else
      Empty(line4, i);
  }
}

// ---- input extractors ----

template <int ID>
void Extract(const st_kline_data* r, UINT count, CValueArray& series) {
  if (count == 0) return;
  if (series.GetCount() != count) series.Alloc(count);  // every entry is written below
  for (UINT i = 0; i < count; ++i) {
    double v = ID == IN_OPEN ? r[i].open : ID == IN_CLOSE ? r[i].close : ID == IN_LOW ? r[i].low
             : ID == IN_HIGH ? r[i].high : (double)r[i].volume;
    series.GetAt(i).value = v;
  }
}

}  // namespace

void st_tech_line_values::Alloc(int n) {
  if (n > 0 && n == count) {  // same size: values emptied in place (rows are written before use)
    for (int i = 0; i < n; ++i) values[i].value = kNull;
    return;
  }
  Free();
  if (n <= 0) return;
  values = new CDouble[n];
  rows = new CInt[n];
  count = n;
}

void st_tech_line_values::Free() {
  delete[] values;
  delete[] rows;
  values = nullptr;
  rows = nullptr;
  count = 0;
}

CExpresion::CExpresion()
    : m_inputs{Extract<IN_OPEN>, Extract<IN_CLOSE>, Extract<IN_LOW>, Extract<IN_HIGH>, Extract<IN_VOL>},
      m_techs{TechMA,  TechBOLL, TechVOL,  TechMACD, TechKDJ,  TechRSI,  TechCR,  TechPSY,
              TechWR,  TechDMA,  TechTRIX, TechBIAS, TechARBR, TechCCI,  TechDMI} {}

CExpresion& GetExpresion() {
  static CExpresion expresion;
  return expresion;
}

int GetTechIndex(const std::string& code) {
  for (int i = 0; i < 15; ++i)
    if (code == kTechCodes[i]) return i;
  return -1;
}

int GetInputIndex(const std::string& name) {
  for (int i = 0; i < kInputs; ++i)
    if (name == kInputNames[i]) return i;
  return -1;
}

std::string GetInputName(int id) { return id >= 0 && id < kInputs ? kInputNames[id] : ""; }

int FindFirstValid(const CValueArray& series) { return First(View(series)); }

void CalcTechLines(const CTechTarget* tech, const st_kline_data* records, UINT n, bool volume,
                   st_tech_line_values* lines, int lineCount) {
  std::vector<st_tech_line_values*> p;
  for (int k = 0; k < lineCount; ++k) p.push_back(lines + k);
  CalcTechLines(tech, records, n, volume, p.data(), lineCount);
}

void CalcTechLines(const CTechTarget* tech, const st_kline_data* records, UINT n, bool volume,
                   st_tech_line_values* const* lines, int lineCount) {
  st_tech_calc_info info;
  if (lineCount > 0) info.outputs.Alloc((UINT)lineCount);
  for (int k = 0; k < lineCount; ++k) {
    // a block of the same size is left as it is: the indicator function writes or empties
    // every entry
    if (lines[k]->count != (int)n || n == 0) lines[k]->Alloc((int)n);
    info.outputs.GetAt(k) = lines[k]->values;
  }
  info.output_count = n;
  TechCalcFunc f = tech ? GetExpresion().GetTechFunc(tech->GetTechIndex()) : nullptr;
  if (!f) {
    for (int k = 0; k < lineCount; ++k) lines[k]->Alloc((int)n);
    return;
  }
  for (int id : tech->GetInputs()) {
    if (id < 0 || id >= kInputs || (id == IN_VOL && !volume) || info.inputs.Find(id)) continue;
    if (n == 0) g_prepared[id].Free();
    GetExpresion().GetInputFunc(id)(records, n, g_prepared[id]);
    info.inputs.Add(id, &g_prepared[id]);
  }
  if (tech->GetParamCount() > 0) info.params.Alloc((UINT)tech->GetParamCount());
  for (int k = 0; k < tech->GetParamCount(); ++k) info.params.GetAt(k).value = tech->GetParam(k)->value;
  f(&info);
}

namespace {
// The operation into an intermediate series, then only its non-empty entries into out: the
// rule "writes only the entries it names" for callers whose output need not be empty.
template <class Op>
void Named(const CValueArray& x, CValueArray& out, Op op) {
  Scratch s((int)x.GetCount());
  S t = s.New(), o = View(out);
  op(View(x), t);
  for (int i = 0; i < t.n && i < o.n; ++i)
    if (t.Has(i)) o.v[i] = t.v[i];
}
}  // namespace

namespace tech_ops {
void MA(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpMA(a, n, t); }); }
void EMA(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpEMA(a, n, t); }); }
void SMA(const CValueArray& x, int n, int m, CValueArray& out) {
  Named(x, out, [n, m](S a, S t) { OpSMA(a, n, m, t); });
}
void SUM(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpWindow(a, n, false, t); }); }
void COUNT(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpWindow(a, n, true, t); }); }
void REF(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpREF(a, n, t); }); }
void HHV(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpExtreme(a, n, true, t); }); }
void LLV(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpExtreme(a, n, false, t); }); }
void STD(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpSTD(a, n, t); }); }
void AVEDEV(const CValueArray& x, int n, CValueArray& out) { Named(x, out, [n](S a, S t) { OpAVEDEV(a, n, t); }); }
}  // namespace tech_ops
