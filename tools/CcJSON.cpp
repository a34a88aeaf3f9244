/*
 * Wraps cJSON trees behind untyped pointers. CcJSON owns the root and the last printed text, while
 * CcJSONNode works on a single item, checks its type before touching it and answers a mismatch
 * with null, a default or no action. Item pointers lead into the tree, so they end with the next
 * Parse or Delete of its owner.
 */
#include "CcJSON.h"

#include <cJSON.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZYNS {

namespace {

inline cJSON* J(void* p) { return static_cast<cJSON*>(p); }

// The low byte of type holds the kind and higher bits hold flags such as cJSON_IsReference, so an
// unmasked comparison would miss flagged items.
inline bool is_type(const void* p, int type) { return p && (J(const_cast<void*>(p))->type & 0xFF) == type; }

// "%.2f" of any double, however long its text
std::string two_decimals(double v) {
  char buf[64];
  int n = snprintf(buf, sizeof buf, "%.2f", v);
  // snprintf reports the length it needed, so a cut result is noticed: 1e300 takes 304 characters
  // and goes through the second, exactly sized pass.
  if (n >= 0 && n < (int)sizeof buf) return std::string(buf, (size_t)n);
  if (n < 0) return std::string();
  std::string s((size_t)n + 1, '\0');
  snprintf(&s[0], s.size(), "%.2f", v);
  s.resize((size_t)n);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- CcJSON

CcJSON::CcJSON() : m_pRoot(nullptr), m_pPrinted(nullptr) { Init(); }

// Delete leaves the printed text alone, so it is freed separately.
CcJSON::~CcJSON() {
  Delete();
  if (m_pPrinted) cJSON_free(m_pPrinted);
}

void CcJSON::Init() {
  if (!m_pRoot) m_pRoot = cJSON_CreateObject();
}

void CcJSON::Delete() {
  if (m_pRoot) cJSON_Delete(J(m_pRoot));
  m_pRoot = nullptr;
}

// The old tree is freed first, so text must not point into it. After null or malformed text there
// is no root until Init or a successful Parse.
void* CcJSON::Parse(const char* text) {
  Delete();
  if (!text) return nullptr;
  m_pRoot = cJSON_Parse(text);
  return m_pRoot;
}

// The returned text belongs to this object and lasts until the next GetJson or the destructor; it
// is not updated when the tree changes.
const char* CcJSON::GetJson() {
  if (m_pPrinted) cJSON_free(m_pPrinted);
  m_pPrinted = m_pRoot ? cJSON_PrintUnformatted(J(m_pRoot)) : nullptr;
  return m_pPrinted;
}

void* CcJSON::FindItem(const char* name) const {
  if (!m_pRoot || !name) return nullptr;
  // cJSON ignores case in this lookup and returns the first match.
  return cJSON_GetObjectItem(J(m_pRoot), name);
}

// ---------------------------------------------------------------- CcJSONNode

void* CcJSONNode::GetNext() const { return m_pItem ? J(m_pItem)->next : nullptr; }

void* CcJSONNode::GetPrev() const {
  // cJSON keeps the last element in the first one's prev: that is no previous sibling
  if (!m_pItem) return nullptr;
  cJSON* prev = J(m_pItem)->prev;
  // In a list a, b, c the prev of a is c, but c's next is null, so a correctly reports none. A
  // lone item points to itself and fails the same test.
  return (prev && prev->next == J(m_pItem)) ? prev : nullptr;
}

void* CcJSONNode::GetChild() const { return m_pItem ? J(m_pItem)->child : nullptr; }

const char* CcJSONNode::GetName() const { return m_pItem ? J(m_pItem)->string : nullptr; }

void* CcJSONNode::FindItem(const char* name) const {
  if (!IsObject() || !name) return nullptr;
  return cJSON_GetObjectItem(J(m_pItem), name);
}

int CcJSONNode::GetArraySize() const { return IsArray() ? cJSON_GetArraySize(J(m_pItem)) : 0; }

void* CcJSONNode::GetArrayItem(int index) const {
  // GetArraySize is 0 for anything but an array, so this also rejects every index on other types.
  if (index < 0 || index >= GetArraySize()) return nullptr;
  return cJSON_GetArrayItem(J(m_pItem), index);
}

// cJSON copies the text and appends without looking for an equal name; after a second Add of the
// same name, FindItem still returns the first.
void* CcJSONNode::Add(const char* name, const char* text) {
  if (!IsObject() || !name || !text) return nullptr;
  return cJSON_AddStringToObject(J(m_pItem), name, text);
}

void* CcJSONNode::AddChild(const char* name) {
  if (!IsObject() || !name) return nullptr;
  return cJSON_AddObjectToObject(J(m_pItem), name);
}

void* CcJSONNode::AddArray(const char* name) {
  if (!IsObject() || !name) return nullptr;
  return cJSON_AddArrayToObject(J(m_pItem), name);
}

void* CcJSONNode::AddArray(const char* name, const char** texts, int count) {
  if (!IsObject() || !name || count < 0 || (count > 0 && !texts)) return nullptr;
  cJSON* arr = cJSON_CreateStringArray(texts, count);
  if (!arr) return nullptr;
  // The tree owns the array only once it is attached; until then a failure has to free it here.
  if (!cJSON_AddItemToObject(J(m_pItem), name, arr)) {
    cJSON_Delete(arr);
    return nullptr;
  }
  return arr;
}

void CcJSONNode::AddArrayItem(const char* text) {
  if (!IsArray() || !text) return;
  cJSON* s = cJSON_CreateString(text);
  if (s && !cJSON_AddItemToArray(J(m_pItem), s)) cJSON_Delete(s);
}

void CcJSONNode::Set(const char* text) {
  if (!IsString() || !text) return;
  cJSON* item = J(m_pItem);
  size_t n = strlen(text) + 1;
  // The copy is made before the old text is released, so text may be the item's own string and a
  // failed allocation changes nothing. cJSON_malloc matches the way cJSON later frees it.
  char* copy = static_cast<char*>(cJSON_malloc(n));
  if (!copy) return;
  memcpy(copy, text, n);
  // Text marked as a reference belongs to someone else and is not freed. The flag is cleared below
  // so that the new copy is freed with the item.
  if (item->valuestring && !(item->type & cJSON_IsReference)) cJSON_free(item->valuestring);
  item->valuestring = copy;
  item->type &= ~cJSON_IsReference;
}

void CcJSONNode::Set(int value) {
  if (!IsNumber()) return;
  // Both fields change together, because GetFloat reads valuedouble and GetNumber reads valueint.
  J(m_pItem)->valuedouble = value;
  J(m_pItem)->valueint = value;
}

// The result points into the item and is no longer valid after Set or once the tree is freed.
const char* CcJSONNode::GetString(const char* def) const {
  if (IsString() && J(m_pItem)->valuestring) return J(m_pItem)->valuestring;
  return def;
}

int CcJSONNode::GetNumber(int def) const { return IsNumber() ? J(m_pItem)->valueint : def; }

double CcJSONNode::GetFloat(double def) const { return IsNumber() ? J(m_pItem)->valuedouble : def; }

int CcJSONNode::GetNumberEx(int def) const {
  if (IsNumber()) return J(m_pItem)->valueint;
  if (IsString()) {
    const char* s = J(m_pItem)->valuestring;
    if (!s) return 0;
    // leading decimal digits (after blanks and a sign), saturated to the int range
    errno = 0;
    // " -12ab" gives -12, "9999999999" gives INT_MAX, and "abc" gives 0 rather than def, which is
    // kept for items that are neither number nor string.
    long long v = strtoll(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
  }
  return def;
}

std::string CcJSONNode::GetStringEx(const char* def) const {
  if (IsString() && J(m_pItem)->valuestring) return J(m_pItem)->valuestring;
  // Whole numbers get decimals too: 5 becomes "5.00".
  if (IsNumber()) return two_decimals(J(m_pItem)->valuedouble);
  return def ? def : "";
}

bool CcJSONNode::IsObject() const { return is_type(m_pItem, cJSON_Object); }
bool CcJSONNode::IsArray() const { return is_type(m_pItem, cJSON_Array); }
bool CcJSONNode::IsString() const { return is_type(m_pItem, cJSON_String); }
bool CcJSONNode::IsNumber() const { return is_type(m_pItem, cJSON_Number); }
bool CcJSONNode::IsNull() const { return is_type(m_pItem, cJSON_NULL); }
// cJSON has no single boolean kind; true and false are separate types.
bool CcJSONNode::IsBool() const { return is_type(m_pItem, cJSON_True) || is_type(m_pItem, cJSON_False); }
bool CcJSONNode::IsTrue() const { return is_type(m_pItem, cJSON_True); }
bool CcJSONNode::IsFalse() const { return is_type(m_pItem, cJSON_False); }
bool CcJSONNode::IsRaw() const { return is_type(m_pItem, cJSON_Raw); }
bool CcJSONNode::IsValid() const { return m_pItem && (J(m_pItem)->type & 0xFF) != cJSON_Invalid; }

}  // namespace ZYNS
