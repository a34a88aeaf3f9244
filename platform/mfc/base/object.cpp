// CObject, CRuntimeClass and the diagnostics helpers.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "plat/afxbase.h"

// Gives objects run-time class records and lets code find or create a class by name. Registration
// adds records to a list guarded by a mutex, and name lookup walks that list under the same lock.
// Type tests follow base-class links from an object's own record and compare record addresses, not
// names.
const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};
CRuntimeClass* CObject::GetThisClass() { return const_cast<CRuntimeClass*>(&classCObject); }
CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }
void CObject::Serialize(CArchive&) {}
void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return cls && GetRuntimeClass()->IsDerivedFrom(cls);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
    if (c == base) return TRUE;
  return FALSE;
}

CObject* CRuntimeClass::CreateObject() { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

namespace {
// Function-local statics are built on first use, so registrations that run during static
// initialisation find the mutex and the list ready, whatever the order of source files.
std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}
std::vector<CRuntimeClass*>& registry() {
  static std::vector<CRuntimeClass*> r;
  return r;
}
}  // namespace

plat::ClassRegistration::ClassRegistration(CRuntimeClass* cls) {
  std::lock_guard<std::mutex> lk(registry_mutex());
  registry().push_back(cls);
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR name) {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> lk(registry_mutex());
  // If two classes share a name, the one registered first is returned.
  for (CRuntimeClass* c : registry())
    if (strcmp(c->m_lpszClassName, name) == 0) return c;
  return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR name) {
  // The lock is released when FromName returns, so the creation function may look up names itself.
  CRuntimeClass* c = FromName(name);
  return c ? c->CreateObject() : nullptr;
}

namespace plat {
void trace_v(const char* fmt, ...) {
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  win_vformat(s, fmt, ap);
  va_end(ap);
  fputs(s.c_str(), stderr);
}
void assert_failed(const char* file, int line) { fprintf(stderr, "assertion failed: %s(%d)\n", file, line); }
void throw_bad_index() { throw std::out_of_range("collection index out of range"); }
}  // namespace plat
