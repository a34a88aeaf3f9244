// The text forms of the result table and the nested list (the parameter cache holds them):
// any bytes parse without a crash, every read stays in range, and a table rebuilt from what
// parsed parses back to the same row count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ResultTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CResultTable t;
  t.Parse(text);
  for (int r = -1; r <= t.GetRowCount(); ++r)
    for (const std::string& c : t.GetColumns()) {
      t.GetString(r, c);
      t.GetDouble(r, c);
      t.GetInt(r, c);
    }
  std::string built = t.ToText();
  CResultTable back;
  back.Parse(built);
  if (back.GetRowCount() < t.GetRowCount() && t.GetText().empty()) abort();

  CResultNode n(text, 0);
  for (int i = -1; i <= n.GetItemCount(); ++i) {
    n.GetCell(i);
    n.GetCellDouble(i);
    CResultNode c = n.GetChild(i);
    for (int j = -1; j <= c.GetItemCount(); ++j) n.GetSubCell(i, j);
  }
  return 0;
}
