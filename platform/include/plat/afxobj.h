// CObject, run-time class information and the diagnostic macros of MFC.
#pragma once
#include <cstdio>

#include "wintypes.h"
#include "crt.h"

// Gives CObject classes a static descriptor, linked to the base class by a function pointer, so
// that type tests, creation by name and the serializable check work without C++ RTTI. A DECLARE_
// macro goes in the class body and the matching IMPLEMENT_ macro in one source file, where it
// defines the descriptor and, for creatable classes, registers it. A query on an object starts at
// the virtual GetRuntimeClass and can follow m_pfnGetBaseClass up to CObject, whose base is null.
// The diagnostic macros at the end become calls or nothing depending on _DEBUG.
class CObject;
class CArchive;
class CDumpContext;

// ZY_IMPLEMENT_RUNTIMECLASS fills the fields by position, so a field added or moved here must be
// matched in that initializer.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serializable
  // Null for classes made with IMPLEMENT_DYNAMIC; the DYNCREATE and SERIAL macros store a function
  // that returns new class_name.
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* (*m_pfnGetBaseClass)();
  CRuntimeClass* m_pNextClass;  // unused: the registry is kept apart

  // A new object of this class, or null when it is not dynamically creatable.
  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // Null comes back both for a missing function and for one that returns null, as
  // CObject::_GetBaseClass does, so a walk up the chain has one end test.
  CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }
  // The registered class of that name (IMPLEMENT_DYNCREATE and IMPLEMENT_SERIAL register).
  static CRuntimeClass* FromName(LPCSTR name);
  static CObject* CreateObject(LPCSTR name);
};

namespace plat {
// Adds a class to the registry of CRuntimeClass::FromName.
struct ClassRegistration {
  explicit ClassRegistration(CRuntimeClass* cls);
};
}  // namespace plat

class CObject {
 public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext& dc) const;

  BOOL IsKindOf(const CRuntimeClass* cls) const;
  // The schema comes from the object's own descriptor and is not inherited: a class using
  // IMPLEMENT_DYNAMIC under a serializable base answers false.
  BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

  static const CRuntimeClass classCObject;
  static CRuntimeClass* GetThisClass();
  static CRuntimeClass* _GetBaseClass() { return nullptr; }

 protected:
  CObject() = default;

 public:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// The macro leaves the access level at public, so private members declared after it need their own
// specifier. The name is pasted into an identifier (CFoo gives classCFoo), so it must be
// unqualified.
#define DECLARE_DYNAMIC(class_name)                    \
 protected:                                            \
  static CRuntimeClass* _GetBaseClass();               \
                                                       \
 public:                                               \
  static const CRuntimeClass class##class_name;        \
  static CRuntimeClass* GetThisClass();                \
  virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// Name the direct base: the chain is built from this argument alone, and naming a grandparent
// would leave the class between out of it. The const_cast only fits the pointer type; the
// descriptor is a const object and must not be written through it.
#define ZY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)                                  \
  CRuntimeClass* class_name::_GetBaseClass() { return RUNTIME_CLASS(base_class_name); }                       \
  const CRuntimeClass class_name::class##class_name = {#class_name,           sizeof(class class_name), schema, \
                                                       pfnNew,                &class_name::_GetBaseClass,      \
                                                       nullptr};                                               \
  CRuntimeClass* class_name::GetThisClass() { return const_cast<CRuntimeClass*>(&class_name::class##class_name); } \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

// Type tests work with this form, but there is no ClassRegistration, so FromName is not given the
// class.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  ZY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a default constructor. Registration runs during static initialization of the source file,
// so static initializers in other files cannot count on finding the class by name yet.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                               \
  CObject* class_name::CreateObject() { return new class_name; }                       \
  ZY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject) \
  static ::plat::ClassRegistration _zy_register_##class_name(RUNTIME_CLASS(class_name));

// Differs from IMPLEMENT_DYNCREATE only in storing wSchema; passing 0xFFFF would make
// IsSerializable answer false.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                          \
  CObject* class_name::CreateObject() { return new class_name; }                        \
  ZY_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, &class_name::CreateObject) \
  static ::plat::ClassRegistration _zy_register_##class_name(RUNTIME_CLASS(class_name));

// Checked casts between CObject classes.
template <class T>
T* zy_dynamic_downcast(CRuntimeClass* cls, CObject* obj) {
  // The null test comes first because IsKindOf is called through obj. T and cls must name the same
  // class, which DYNAMIC_DOWNCAST ensures by deriving both from one argument.
  return obj && obj->IsKindOf(cls) ? static_cast<T*>(obj) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) zy_dynamic_downcast<class_name>(RUNTIME_CLASS(class_name), (object))
// Makes no run-time test in either build, so the caller must already know the object's class.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

// Diagnostics: no-ops in release builds; in debug builds TRACE writes to stderr and
// a failed ASSERT reports the file and line there.
namespace plat {
void trace_v(const char* fmt, ...);
void assert_failed(const char* file, int line);
template <class... A>
inline void trace(const char* fmt, A&&... a) {
  ZY_VARARGS_CHECK(A);
  trace_v(fmt, zy_vararg(std::forward<A>(a))...);
}
}  // namespace plat
#ifdef _DEBUG
#define ASSERT(f) ((f) ? (void)0 : ::plat::assert_failed(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define TRACE(...) ::plat::trace(__VA_ARGS__)
#else
// The expression is not evaluated here, so it must not do work the program needs; VERIFY still
// evaluates it.
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define TRACE(...) ((void)0)
#endif
#define ASSERT_VALID(p) ASSERT((p) != nullptr)
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define TRACE0(s) TRACE(s)
#define TRACE1(s, a) TRACE(s, a)
#define TRACE2(s, a, b) TRACE(s, a, b)
#define TRACE3(s, a, b, c) TRACE(s, a, b, c)
#define ENSURE(f) ((void)(f))
#define ATLASSERT(f) ASSERT(f)
#ifndef _ASSERT
#define _ASSERT(f) ASSERT(f)
#endif
#ifndef _ASSERTE
#define _ASSERTE(f) ASSERT(f)
#endif
#ifndef DEBUG_NEW
#define DEBUG_NEW new
#endif
