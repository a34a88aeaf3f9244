// Configuration records kept in flat XML files: the record bases, the id-keyed container and
// the load/save templates. Records claim their own attributes; the others are kept in order and
// written back after the claimed ones.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CXmlCfgBase {
 public:
  CXmlCfgBase();
  CXmlCfgBase(const CXmlCfgBase& other);
  CXmlCfgBase& operator=(const CXmlCfgBase& other);
  virtual ~CXmlCfgBase();

  virtual void XmlToStruct(const pugi::xml_node& node);
  virtual void StructToXml(pugi::xml_node& node);

  std::string GetNodeName() const;
  // Kept (unclaimed) attribute by exact name, or the default.
  std::string GetAttrib(const std::string& name, const std::string& def) const;
  void SetAttrib(const std::string& name, const std::string& value);

 private:
  // Derived records take their own attributes here (true: claimed) and write them back in AddAttrib.
  virtual bool ParsingAttrib(const pugi::xml_attribute& attr);
  virtual void AddAttrib(pugi::xml_node& node);

  typedef std::pair<std::string, std::string> Attrib;
  void CopyFrom(const CXmlCfgBase& other);

  std::string m_strNodeName;
  std::vector<std::unique_ptr<Attrib>> m_vecAttrib;
  std::map<std::string, size_t> m_mapAttribIndex;
};

class ZYTOOLS_API CCfgDataBase : public CXmlCfgBase {
 public:
  CCfgDataBase() = default;
  CCfgDataBase(const CCfgDataBase&) = default;
  CCfgDataBase& operator=(const CCfgDataBase&) = default;
  ~CCfgDataBase() override = default;

  virtual void Delete() = 0;
  virtual void Clear() = 0;   // release what the record owns, before overwrite or free
  virtual void Update() = 0;  // recompute derived values after a read or assignment
  virtual CCfgDataBase* NewCopy() { return nullptr; }
};

// Insertion-ordered container with an index by key. The values are not owned.
template <class KEY, class VALUE, class ARG_KEY, class TYPE>
class CMapArray {
 public:
  struct Pair {
    KEY key;
    VALUE value;
  };

  CMapArray() = default;
  CMapArray(const CMapArray& other) { CopyFrom(other); }
  CMapArray& operator=(const CMapArray& other) {
    if (this != &other) {
      Clear();
      CopyFrom(other);
    }
    return *this;
  }
  ~CMapArray() { Clear(); }

  bool Add(ARG_KEY key, VALUE value) {
    if (m_index.count(key)) return false;
    m_entries.push_back(new Pair{key, value});
    m_index[key] = static_cast<int>(m_entries.size() - 1);
    return true;
  }
  VALUE Find(ARG_KEY key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? VALUE() : m_entries[it->second]->value;
  }
  int FindIndex(ARG_KEY key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? -1 : it->second;
  }
  VALUE GetAt(int pos) const {
    if (pos < 0 || static_cast<size_t>(pos) >= m_entries.size()) throw std::out_of_range("CMapArray::GetAt");
    return m_entries[pos]->value;
  }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // Removes the key's pair; the entries behind it move up one position. False when absent.
  bool RemoveKey(ARG_KEY key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return false;
    int pos = it->second;
    delete m_entries[pos];
    m_entries.erase(m_entries.begin() + pos);
    m_index.erase(it);
    for (auto& e : m_index)
      if (e.second > pos) --e.second;
    return true;
  }
  void Clear() {
    for (Pair* p : m_entries) delete p;
    m_entries.clear();
    m_index.clear();
  }

  // Positional use (the drawn lists keep rows and cells in display order). A key may then
  // be held more than once: the index finds the entry inserted or moved last under it.
  KEY GetKeyAt(int pos) const {
    if (pos < 0 || static_cast<size_t>(pos) >= m_entries.size()) throw std::out_of_range("CMapArray::GetKeyAt");
    return m_entries[pos]->key;
  }
  // Inserts at pos (0 to the count) without checking the key; false for another position.
  bool InsertAt(int pos, ARG_KEY key, VALUE value) {
    if (pos < 0 || static_cast<size_t>(pos) > m_entries.size()) return false;
    m_entries.insert(m_entries.begin() + pos, new Pair{key, value});
    for (auto& e : m_index)
      if (e.second >= pos) ++e.second;
    m_index[key] = pos;
    return true;
  }
  // Removes the entry at pos; its key then finds an earlier holder of the key, if any.
  bool RemoveAt(int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= m_entries.size()) return false;
    KEY key = m_entries[pos]->key;
    delete m_entries[pos];
    m_entries.erase(m_entries.begin() + pos);
    for (auto it = m_index.begin(); it != m_index.end();) {
      if (it->second == pos) {
        it = m_index.erase(it);
        continue;
      }
      if (it->second > pos) --it->second;
      ++it;
    }
    if (!m_index.count(key))
      for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i)
        if (!(m_entries[i]->key < key) && !(key < m_entries[i]->key)) {
          m_index[key] = i;
          break;
        }
    return true;
  }
  // Exchanges two entries; their index entries follow.
  bool Swap(int a, int b) {
    int n = static_cast<int>(m_entries.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    if (a == b) return true;
    std::swap(m_entries[a], m_entries[b]);
    auto ia = m_index.find(m_entries[a]->key);  // the key that was at b
    auto ib = m_index.find(m_entries[b]->key);  // the key that was at a
    if (ia == ib) {
      if (ia != m_index.end() && (ia->second == a || ia->second == b)) ia->second = ia->second == a ? b : a;
      return true;
    }
    if (ia != m_index.end() && ia->second == b) ia->second = a;
    if (ib != m_index.end() && ib->second == a) ib->second = b;
    return true;
  }
  // Takes the entry at from out and reinserts it so that it ends at to.
  bool Move(int from, int to) {
    int n = static_cast<int>(m_entries.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return false;
    for (int i = from; i < to; ++i) Swap(i, i + 1);
    for (int i = from; i > to; --i) Swap(i, i - 1);
    return true;
  }

 private:
  void CopyFrom(const CMapArray& other) {
    for (const Pair* p : other.m_entries) Add(p->key, p->value);
  }

  std::vector<Pair*> m_entries;
  std::map<KEY, int> m_index;
};

namespace cfgio {
// Parses a whole file into doc; on failure logs the load failure line and returns -1.
ZYTOOLS_API int LoadDocument(const char* path, pugi::xml_document& doc);
ZYTOOLS_API void LogDuplicateId(int id, const char* path);
// Writes doc (after the "GB2312" declaration) to a temporary file and renames it over path;
// on failure logs and returns -1, leaving any earlier file as it was.
ZYTOOLS_API int SaveDocument(const char* path, pugi::xml_document& doc);
}  // namespace cfgio

template <class T>
int LoadCfg(const CString& path, CMapArray<int, T*, int, T>& map) {
  pugi::xml_document doc;
  if (cfgio::LoadDocument(path.GetString(), doc) != 0) return -1;
  const bool wasEmpty = map.GetCount() == 0;
  for (pugi::xml_node node = doc.document_element(); node && node.type() == pugi::node_element;
       node = node.next_sibling()) {
    T* rec = T::New();
    rec->XmlToStruct(node);
    T* stored = map.Find(rec->get_id());
    if (!stored) {
      rec->Update();
      map.Add(rec->get_id(), rec);
      continue;
    }
    if (wasEmpty) cfgio::LogDuplicateId(rec->get_id(), path.GetString());
    stored->Clear();
    *stored = *rec;
    stored->Update();
    rec->Delete();
  }
  return 0;
}

template <class T>
int SaveCfg(const CString& path, CMapArray<int, T*, int, T>& map) {
  pugi::xml_document doc;
  for (int i = 0; i < map.GetCount(); ++i) {
    pugi::xml_node node = doc.append_child(pugi::node_element);
    map.GetAt(i)->StructToXml(node);
  }
  return cfgio::SaveDocument(path.GetString(), doc);
}

template <class T>
void ClearCfg(CMapArray<int, T*, int, T>& map) {
  for (int i = 0; i < map.GetCount(); ++i) {
    T* rec = map.GetAt(i);
    rec->Clear();
    rec->Delete();
  }
  map.Clear();
}

template <class T>
T* SetCfg(const T& record, CMapArray<int, T*, int, T>& map) {
  T* stored = map.Find(record.get_id());
  if (!stored) {
    stored = T::New();
    stored->Update();
    map.Add(record.get_id(), stored);
  }
  *stored = record;
  return stored;
}

}  // namespace ZYNS
