// The spreadsheet stand-in's template reader (zip of XML parts) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xls_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xls::Book book;
  std::string why;
  if (xls::read_xlsx(std::string((const char*)data, size), &book, &why)) {
    size_t cells = 0;
    for (auto& s : book.sheets) cells += s->cells.size();
    (void)cells;
  }
  return 0;
}
