// Update file list: any bytes, as a frame or as the XML inside one, read without a crash;
// every item read has confined names; selection and version parsing take the result.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Encryption.h"
#include "UpdateFileList.h"

namespace {
const char kKey[] = "fuzz-list-key-19byt";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CUpdateFileList raw;
  raw.ReadBuffer(data, size, kKey);

  TOOL::CEncryption e;
  e.SetKey(kKey);
  uint32_t n = 0;
  const uint8_t* frame = e.Encode(data, (uint32_t)size, &n);
  if (!frame) std::abort();
  CUpdateFileList list;
  if (list.ReadBuffer(frame, n, kKey)) {
    for (const auto& it : list.m_items)
      if (!upd::IsConfinedName(it.m_strLocalFile) || !upd::IsConfinedName(it.m_strDistalFile)) std::abort();
    auto sel = SelectUpgradeItems(list, raw);
    if (sel.size() > list.m_items.size()) std::abort();
    if (!SelectUpgradeItems(list, list).empty()) std::abort();  // nothing is newer than itself
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  UPDATE_VERSION v = ParseVersion(text.c_str());
  if (CompareVersion(v, v) != 0) std::abort();
  (void)v.Text();
  return 0;
}
