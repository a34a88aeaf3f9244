#include "StatementText.h"

std::string statement_text::StorageCell(const char* field, const std::string& value) {
  (void)field;
  return value;
}
