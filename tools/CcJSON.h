// JSON documents (CcJSON, owning a tree) and non-owning item handles (CcJSONNode) over cJSON.
// Items cross the library boundary as void*; texts are taken and returned without conversion.
#pragma once
#include <string>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CcJSON {
 public:
  CcJSON();
  virtual ~CcJSON();

  // Creates an empty object as root when there is none.
  void Init();
  operator void*() const { return m_pRoot; }
  // Replaces the tree by the parsed text; null (and no root) when the text is not valid JSON.
  void* Parse(const char* text);
  // The root printed without formatting; valid until the next call or destruction.
  const char* GetJson();
  // The root's member of that name (letter case ignored), or null.
  void* FindItem(const char* name) const;

 protected:
  void Delete();

 private:
  CcJSON(const CcJSON&) = delete;
  CcJSON& operator=(const CcJSON&) = delete;

  void* m_pRoot;     // cJSON*, owned
  char* m_pPrinted;  // owned, from cJSON's allocator
};

// A handle of one item; valid only while the tree that holds it lives. Every operation on an
// empty node returns null, 0, false or the given default and changes nothing.
class ZYTOOLS_API CcJSONNode {
 public:
  CcJSONNode(void* item = nullptr) : m_pItem(item) {}
  ~CcJSONNode() {}

  operator void*() const { return m_pItem; }

  void* GetNext() const;
  void* GetPrev() const;
  void* GetChild() const;
  const char* GetName() const;
  void* FindItem(const char* name) const;
  int GetArraySize() const;
  void* GetArrayItem(int index) const;

  void* Add(const char* name, const char* text);
  void* AddChild(const char* name);
  void* AddArray(const char* name);
  void* AddArray(const char* name, const char** texts, int count);
  void AddArrayItem(const char* text);
  void Set(const char* text);
  void Set(int value);

  const char* GetString(const char* def) const;
  int GetNumber(int def) const;
  double GetFloat(double def) const;
  int GetNumberEx(int def) const;
  std::string GetStringEx(const char* def) const;

  bool IsObject() const;
  bool IsArray() const;
  bool IsString() const;
  bool IsNumber() const;
  bool IsNull() const;
  bool IsBool() const;
  bool IsTrue() const;
  bool IsFalse() const;
  bool IsRaw() const;
  bool IsValid() const;

 private:
  void* m_pItem;  // cJSON*, not owned
};

}  // namespace ZYNS
