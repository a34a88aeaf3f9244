/*
 * Splits a pane's height into label gaps, with Spread handing out the leftover pixels, and writes
 * the running heights into the companions.
 */
#include "PaneLabels.h"

#include "QuoteText.h"

namespace {
// The remainder spread: the step of the next gap, and the remainder after it.
struct Spread {
  Spread(int remainder, int n) : rest(remainder), step(remainder / n + (remainder % n ? 1 : 0)) {}
  int Next() {
    // A remainder of 7 over 3 gaps returns 3, 3, 3, then 0: the total may exceed the remainder.
    int c = step;
    rest -= c;
    if (rest <= 0) step = 0;
    return c;
  }
  int rest, step;
};
}  // namespace

int CalcLabelsFromBottom(int top, int height, int gap, CPairArray<int, int>& labels) {
  int remainder = 0;
  int n = SplitCount(height, gap, remainder);
  labels.SetSize(n + 1);
  Spread spread(remainder, n);
  int y = top + height;
  for (int i = n; i >= 0; --i) {
    labels.SecondAt(i) = y;
    y -= gap + spread.Next();
  }
  // Replaces the loop's last height, which that rounding up can carry past top.
  labels.SecondAt(0) = top;
  return n;
}

int CalcSymmetricLabels(int top, int height, int gap, CPairArray<int, int>& labels) {
  int half = height / 2, remainder = 0;
  int n = SplitCount(half, gap, remainder);
  int N = 2 * n, middle = top + half;
  labels.SetSize(N + 1);
  labels.SecondAt(n) = middle;
  Spread spread(remainder, n);
  int y = top;
  for (int k = 0; k < n; ++k) {
    labels.SecondAt(k) = y;
    // With top 10 and middle 60, label N lands at 110.
    labels.SecondAt(N - k) = 2 * middle - y;
    y += gap + spread.Next();
  }
  return n;
}
