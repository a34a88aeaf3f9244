// The three reply list readers over any reply: tables keep one value per cell of a column
// list taken from one element, nodes hold only non-empty children.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CcJSON.h"
#include "JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ZYNS::CcJSON doc;
  if (!doc.Parse(text.c_str())) return 0;
  ZYNS::CcJSONNode root(static_cast<void*>(doc));
  for (const char* name : {"l", "data", "alm_result"}) {
    CResultTable t;
    JsonToTable(root, t, name);
    for (int r = 0; r < t.GetRowCount(); ++r)
      if (t.GetRow(r).empty()) abort();  // a row is opened only by a cell
    CResultNode n, v;
    JsonToNode(root, n, name);
    for (int i = 0; i < n.GetChildCount(); ++i)
      if (n.GetChild(i).GetItemCount() == 0) abort();
    JsonToValues(root, v, name);
    if (v.GetChildCount() != 0) abort();
  }
  return 0;
}
