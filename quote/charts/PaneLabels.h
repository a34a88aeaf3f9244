// Axis-label heights of the chart panes, computed into the view's own label containers:
// the values stay to the caller, the heights go into the companions (pixels).
#pragma once
#include "PairArray.h"
#include "ZYQuoteDef.h"

// From the bottom edge up: SplitCount (height, gap) gives n gaps; label n at top + height,
// each label above it gap + c higher (c: the remainder / n rounded up, spent one c at a time
// on the lowest gaps), label 0 at top. labels gets n + 1 zeroed entries; returns n.
ZYQUOTE_API int CalcLabelsFromBottom(int top, int height, int gap, CPairArray<int, int>& labels);

// Symmetric about the middle top + height / 2 (height is expected even): SplitCount (height
// / 2, gap) gives n; labels 0 .. n - 1 walk down from top as above, label 2n - k mirrors label
// k, label n is the middle. labels gets 2n + 1 zeroed entries; returns n.
ZYQUOTE_API int CalcSymmetricLabels(int top, int height, int gap, CPairArray<int, int>& labels);
