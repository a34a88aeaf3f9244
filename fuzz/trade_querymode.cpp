// The text of QueryFrame.ini's query_list_table key of any shape (cut definitions, plain values
// where lists are expected, odd inputs, short format lists) reads or empties the set without a
// crash; every definition found answers its lookups.
#include <cstdint>
#include <string>

#include "QueryModeMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQueryModeMgr& mgr = CQueryModeMgr::GetInstance();
  mgr.Clear();
  mgr.ParseNode(CResultNode(std::string(reinterpret_cast<const char*>(data), size), 0));
  if (const QueryModeInfo* info = mgr.FindQueryMode("历史委托")) {
    for (const auto& item : info->items) (void)item->kind.size();
    for (int k = 0; k < info->columnIds.GetItemCount(); ++k)
      CQueryModeMgr::GetColumnFormat(info, info->columnIds.GetCell(k));
  }
  mgr.Clear();
  return 0;
}
