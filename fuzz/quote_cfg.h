// The quote configuration a fuzz target's quote module needs, written into its folder:
// the list files every start reads, and the given markets, custom markets and code extensions.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zyfuzz {

// dir: the target's folder; aborts when a file cannot be written.
inline void write_quote_cfg(const std::string& dir, const char* market, const char* custom, const char* exten) {
  std::string cfg = dir + "/Setting/QuoteCfg";
  (void)!system(("mkdir -p '" + cfg + "'").c_str());
  const char* files[][2] = {{"/market.xml", market},
                            {"/multi_qt_list.xml", "<list id=\"0\"/>"},
                            {"/card_qt_list.xml", "<list id=\"0\"/>"},
                            {"/sys_field.xml", "<field id=\"0\"/>"},
                            {"/tick_qt_short_list.xml", "<list id=\"0\"/>"},
                            {"/tick_qt_long_list.xml", "<list id=\"0\"/>"},
                            {"/cust_market.xml", custom},
                            {"/stock_exten.xml", exten}};
  for (auto& file : files) {
    FILE* f = (fopen)((cfg + file[0]).c_str(), "wb");
    if (!f) abort();
    fputs(file[1], f);
    fclose(f);
  }
}

}  // namespace zyfuzz
