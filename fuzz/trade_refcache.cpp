// Cached reference-data texts of any shape (cut, positional where a table is expected, short
// items) load or fail without a crash; the first input byte picks the manager and the form.
#include <cstdint>
#include <string>
#include <vector>

#include "CodeTableMgr.h"
#include "InstMgr.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CAlmHtmBase* managers[] = {&gCodeTableMgr, &gVarietyMgr, &gInstMgr, &gSubVarietyMgr, &CStorInfoMgr::GetInstance(),
                             &CCityInfoMgr::GetInstance()};
  const int count = sizeof(managers) / sizeof(managers[0]);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  managers[data[0] % count]->LoadFromText(text, (data[0] / count) % 2 == 0);
  std::vector<InsInfo> list;
  gInstMgr.GetInstList(list, 1, 6);
  for (const InsInfo& ins : list) gInstMgr.ToHands(1000, ins);
  gCodeTableMgr.GetCodeDesc("b_buyorsell", "b");
  gVarietyMgr.GetVarietyName("Au9999");
  CStorInfoMgr::GetInstance().GetStorName("S01");
  CCityInfoMgr::GetInstance().GetCityName("SH");
  return 0;
}
