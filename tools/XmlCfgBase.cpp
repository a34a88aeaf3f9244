/*
 * Keeps the XML attributes a derived record does not claim, and carries whole configuration
 * documents between disk and memory. XmlToStruct offers each attribute to ParsingAttrib and stores
 * the refused ones; StructToXml lets AddAttrib write first, then appends the stored ones. The
 * stored pairs sit in a vector for their order, with a map from name to vector position for
 * lookup, so the two must change together. LoadDocument and SaveDocument turn a failure into a log
 * line and -1.
 */
#include "XmlCfgBase.h"

#include <cstdio>
#include <scribex.h>
#include <sstream>

namespace ZYNS {

CXmlCfgBase::CXmlCfgBase() = default;
CXmlCfgBase::CXmlCfgBase(const CXmlCfgBase& other) { CopyFrom(other); }
CXmlCfgBase& CXmlCfgBase::operator=(const CXmlCfgBase& other) {
  // CopyFrom clears its own list before reading the other's, so copying a record onto itself would
  // lose the attributes.
  if (this != &other) CopyFrom(other);
  return *this;
}
CXmlCfgBase::~CXmlCfgBase() = default;

void CXmlCfgBase::CopyFrom(const CXmlCfgBase& other) {
  m_strNodeName = other.m_strNodeName;
  m_vecAttrib.clear();
  // Each pair is duplicated because a unique_ptr cannot be shared; the index holds positions, so
  // it fits the new vector unchanged.
  for (const auto& a : other.m_vecAttrib) m_vecAttrib.push_back(std::make_unique<Attrib>(*a));
  m_mapAttribIndex = other.m_mapAttribIndex;
}

void CXmlCfgBase::XmlToStruct(const pugi::xml_node& node) {
  m_strNodeName = node.name();
  for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
    if (ParsingAttrib(attr)) continue;
    std::string name = attr.name();
    if (m_mapAttribIndex.count(name)) continue;  // the first of a repeated name wins
    // The size before the push is the new pair's position: with two pairs held, the index stores
    // 2.
    m_mapAttribIndex[name] = m_vecAttrib.size();
    m_vecAttrib.push_back(std::make_unique<Attrib>(name, attr.value()));
  }
}

void CXmlCfgBase::StructToXml(pugi::xml_node& node) {
  node.set_name(m_strNodeName.c_str());
  AddAttrib(node);
  for (const auto& a : m_vecAttrib) node.append_attribute(a->first.c_str()).set_value(a->second.c_str());
}

bool CXmlCfgBase::ParsingAttrib(const pugi::xml_attribute&) { return false; }
void CXmlCfgBase::AddAttrib(pugi::xml_node&) {}

std::string CXmlCfgBase::GetNodeName() const { return m_strNodeName; }

std::string CXmlCfgBase::GetAttrib(const std::string& name, const std::string& def) const {
  auto it = m_mapAttribIndex.find(name);
  return it == m_mapAttribIndex.end() ? def : m_vecAttrib[it->second]->second;
}

void CXmlCfgBase::SetAttrib(const std::string& name, const std::string& value) {
  auto it = m_mapAttribIndex.find(name);
  if (it != m_mapAttribIndex.end()) {
    m_vecAttrib[it->second]->second = value;
    return;
  }
  m_mapAttribIndex[name] = m_vecAttrib.size();
  m_vecAttrib.push_back(std::make_unique<Attrib>(name, value));
}

namespace cfgio {

namespace {
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

int LogLoadFailure(int status, const char* path) {
  SXL_LOG("sys", 1, "加载配置文件失败[code,%d],%s", status, path);
  return -1;
}
}  // namespace

int LoadDocument(const char* path, pugi::xml_document& doc) {
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return LogLoadFailure(pugi::status_file_not_found, path ? path : "");
  std::string data;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) data.append(chunk, n);
  bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) return LogLoadFailure(pugi::status_io_error, path);
  // the bytes as they stand, whatever encoding the declaration names (the texts are GBK)
  pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) return LogLoadFailure(r.status, path);
  return 0;
}

void LogDuplicateId(int id, const char* path) { SXL_LOG("sys", 1, "发现重复ID[id,%d],[文件,%s]", id, path); }

int SaveDocument(const char* path, pugi::xml_document& doc) {
  // The declaration goes into the caller's doc, so saving the same doc twice would write two
  // declarations.
  pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("GB2312");
  StringWriter w;
  doc.save(w, "\t", pugi::format_indent, pugi::encoding_auto);

  bool ok = path && *path;
  CString tmp;
  if (ok) {
    // The process id keeps two processes saving the same path apart: "a.xml" in process 1234 goes
    // through "a.xml.1234.tmp", beside its target.
    tmp.Format("%s.%lu.tmp", path, static_cast<unsigned long>(GetCurrentProcessId()));
    FILE* f = fopen(tmp.GetString(), "wb");
    ok = f != nullptr;
    if (f) {
      ok = fwrite(w.text.data(), 1, w.text.size(), f) == w.text.size();
      ok = (fflush(f) == 0) && ok;
      // fflush and fclose stand left of && so that both run even after a failed write; the file is
      // closed before it is moved or deleted.
      ok = (fclose(f) == 0) && ok;
      if (ok) ok = MoveFileExA(tmp.GetString(), path, MOVEFILE_REPLACE_EXISTING) != FALSE;
      if (!ok) DeleteFileA(tmp.GetString());
    }
  }
  if (!ok) {
    SXL_LOG("sys", 1, "加载配置文件失败[写入打开失败],%s", path ? path : "");
    return -1;
  }
  return 0;
}

}  // namespace cfgio
}  // namespace ZYNS
