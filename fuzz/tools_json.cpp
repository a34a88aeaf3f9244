// Parses outside JSON through the wrapper and walks it with every getter; a parsed document
// must print and parse again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CcJSON.h"

namespace {

void walk(ZYNS::CcJSONNode n, int depth) {
  for (int guard = 0; n.IsValid() && guard < 64; guard++) {
    (void)n.GetName();
    (void)n.GetString("d");
    (void)n.GetNumber(1);
    (void)n.GetFloat(1.0);
    (void)n.GetNumberEx(2);
    (void)n.GetStringEx("d");
    (void)n.GetArrayItem(n.GetArraySize() - 1);
    (void)n.FindItem("retcode");
    (void)n.GetPrev();
    if (depth < 32 && n.GetChild()) walk(ZYNS::CcJSONNode(n.GetChild()), depth + 1);
    n = ZYNS::CcJSONNode(n.GetNext());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);  // terminated copy
  ZYNS::CcJSON doc;
  void* root = doc.Parse(text.c_str());
  if (!root) {
    if (doc.GetJson() != nullptr || doc.FindItem("a") != nullptr) abort();
    return 0;
  }
  walk(ZYNS::CcJSONNode(root), 0);
  const char* printed = doc.GetJson();
  if (!printed) abort();
  std::string again = printed;
  ZYNS::CcJSON doc2;
  if (!doc2.Parse(again.c_str())) abort();
  if (again != doc2.GetJson()) abort();
  return 0;
}
