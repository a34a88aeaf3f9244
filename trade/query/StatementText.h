// The display texts of statement values that follow the field-format dictionary.
#pragma once
#include <string>

namespace statement_text {
// A storage list value formatted by its field name.
std::string StorageCell(const char* field, const std::string& value);
}  // namespace statement_text
