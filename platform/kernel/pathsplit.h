// Splitting Windows path text into its components on GBK character boundaries.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "kernel1.h"

namespace plat {

// Calls fn(std::string_view) for every run of characters between separators, empty runs
// included (a leading, doubled or trailing separator gives one). A GBK trail byte is never
// taken for a separator, even when it has the value of '\\'.
template <class IsSep, class Fn>
void split_path_components(const char* p, IsSep is_sep, Fn&& fn) {
  const char* start = p;
  while (*p) {
    if (is_sep(*p)) {
      fn(std::string_view(start, (size_t)(p - start)));
      start = ++p;
      continue;
    }
    p = gbk_next(p);
  }
  fn(std::string_view(start, (size_t)(p - start)));
}

// The components with "." and empty ones dropped and each ".." taking away the component
// before it (a ".." with nothing before it is dropped as well). `trailing`, when given,
// tells whether the text ends with a separator.
template <class IsSep>
std::vector<std::string> collapse_path_components(const char* p, IsSep is_sep, bool* trailing = nullptr) {
  std::vector<std::string> comps;
  bool last_empty = false;
  split_path_components(p, is_sep, [&](std::string_view c) {
    last_empty = c.empty();
    if (c == "..") {
      if (!comps.empty()) comps.pop_back();
    } else if (!c.empty() && c != ".") {
      comps.emplace_back(c);
    }
  });
  if (trailing) *trailing = *p && last_empty;
  return comps;
}

}  // namespace plat
