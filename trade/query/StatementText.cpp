/*
 * Formats a value by its field name, treating a null name as empty.
 */
#include "StatementText.h"

#include "FormatHelper.h"

std::string statement_text::StorageCell(const char* field, const std::string& value) {
  return global_func::FormatValueByField(field ? field : "", value);
}
