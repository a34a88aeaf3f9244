/*
 * Manages the two heap texts of an error record, which clear frees and every filling path
 * replaces. copy duplicates the other record's texts, while assignment moves them.
 */
#include "Exception.h"

#include <cstdlib>
#include <cstring>

namespace ZYNS {

namespace {

// Uses malloc to match the free in clear; if it fails, the record simply has no text.
char* dup_text(const char* s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char* p = static_cast<char*>(malloc(n));
  if (p) memcpy(p, s, n);
  return p;
}

}  // namespace

st_error_info::st_error_info(DWORD type_, DWORD sysError, const char* text_, int line_, const char* func_)
    : type(type_), sys_error(sysError), line(line_), func(dup_text(func_)), text(dup_text(text_)) {}

st_error_info::~st_error_info() { st_error_info::clear(); }

void st_error_info::clear() {
  free(func);
  free(text);
  func = nullptr;
  text = nullptr;
}

void st_error_info::copy(const st_error_info* other) {
  // Copying a record to itself would free the texts before they could be duplicated.
  if (!other || other == this) return;
  clear();
  type = other->type;
  sys_error = other->sys_error;
  line = other->line;
  func = dup_text(other->func);
  text = dup_text(other->text);
}

st_error_info& st_error_info::operator=(st_error_info& other) {
  if (&other == this) return *this;
  clear();
  type = other.type;
  sys_error = other.sys_error;
  line = other.line;
  func = other.func;
  text = other.text;
  // Without this, both destructors would free the same blocks.
  other.func = nullptr;
  other.text = nullptr;
  return *this;
}

CException::CException() {}

CException::~CException() {}

CString CException::GetErrorString(const st_error_info*) { return CString(); }

}  // namespace ZYNS
