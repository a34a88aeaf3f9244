/*
 * Reads the list of upgrade files and decides which of them are needed. Read loads a file and
 * ReadBuffer decodes it with the key; ParsePayload then turns the XML into items, with
 * ParseVersion and IsConfinedName applied to each. SelectUpgradeItems compares two such lists by
 * names and version. Items are published only when the whole list has been accepted, so a refused
 * list leaves none.
 */
#include "UpdateFileList.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

#include "Encryption.h"
#include "FileMd5.h"
#include "UpdFile.h"

std::string UPDATE_VERSION::Text() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%d.%d", (int)first, (int)second, (int)third);
  return buf;
}

namespace {
// atoi without its undefined overflow: the value is cut to int
int atoi_like(const std::string& s) {
  long v = std::strtol(s.c_str(), nullptr, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return (int)v;
}
}  // namespace

UPDATE_VERSION ParseVersion(const char* text) {
  std::vector<std::string> parts;
  std::string s = text ? text : "";
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    if (dot == std::string::npos) {
      // An end dot adds no empty part: "1.2." has two parts and gives 0.1.2.0. An empty or null
      // text has one empty part and gives 0.0.0.0.
      if (start < s.size() || parts.empty()) parts.push_back(s.substr(start));
      break;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
  UPDATE_VERSION v;
  auto p = [&](size_t i) { return atoi_like(parts[i]); };
  if (parts.size() == 4) {
    // The first three numbers keep 16 bits, so 65537 is stored as 1.
    v.first = (uint16_t)p(0);
    v.second = (uint16_t)p(1);
    v.third = (uint16_t)p(2);
    v.fourth = (uint32_t)p(3);
  } else if (parts.size() == 3) {
    v.first = (uint16_t)p(0);
    v.second = (uint16_t)p(1);
    v.third = (uint16_t)p(2);
  } else if (parts.size() == 2) {
    v.second = (uint16_t)p(0);
    v.third = (uint16_t)p(1);
  }
  return v;
}

// The first differing number decides, compared as a number and not as text: 1.10.0 is newer than
// 1.9.9.
int CompareVersion(const UPDATE_VERSION& a, const UPDATE_VERSION& b) {
  if (a.first != b.first) return a.first > b.first ? 1 : -1;
  if (a.second != b.second) return a.second > b.second ? 1 : -1;
  if (a.third != b.third) return a.third > b.third ? 1 : -1;
  if (a.fourth != b.fourth) return a.fourth > b.fourth ? 1 : -1;
  return 0;
}

namespace upd {
bool IsConfinedName(const std::string& name) {
  if (name.empty()) return false;
  std::string comp;
  // Windows drops trailing dots and blanks, so "...", ". ." act as "." or "..": a component
  // made only of them is refused with the empty one
  auto compOk = [](const std::string& c) { return c.find_first_not_of(". ") != std::string::npos; };
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char b = (unsigned char)name[i];
    if (b >= 0x81 && b <= 0xFE) {  // GBK lead byte: its trail byte may be 0x5C
      if (i + 1 >= name.size() || (unsigned char)name[i + 1] < 0x40) return false;
      comp.push_back((char)b);
      // The trail byte is taken together with its lead byte, so the pair 0x81 0x5C stays one
      // character and doesn't split the name.
      comp.push_back(name[++i]);
      continue;
    }
    if (b < 0x20 || b == 0x7F || b == ':') return false;  // control, drive, stream
    if (b == '\\' || b == '/') {
      if (!compOk(comp)) return false;  // root, doubled separator, "." or ".."
      comp.clear();
      continue;
    }
    comp.push_back((char)b);
  }
  // Checks the last component, which no separator closes. A name ending in a separator, such as
  // "dir\", fails here because that component is empty.
  return compOk(comp);
}
}  // namespace upd

bool CUpdateFileList::Read(const char* path, const char* key) {
  m_items.clear();
  int64_t fsize = 0;
  bool regular = false;
  if (!upd::FileStatus(path, fsize, regular)) return false;
  // An empty file is a valid list without items, not an error.
  if (fsize == 0) return true;
  // Keeps the size within the 32 bits that Decode takes.
  if (!regular || fsize > 0xFFFFFFF0ll) return false;
  FILE* f = upd::OpenFile(path, "rb+");
  if (!f) return false;
  size_t size = (size_t)fsize;
  std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[size]);
  // The allocation gives null instead of throwing, and a short read counts as a failure.
  bool ok = buf && std::fread(buf.get(), 1, size, f) == size;
  std::fclose(f);
  if (!ok) return false;
  return ReadBuffer(buf.get(), size, key);
}

bool CUpdateFileList::ReadBuffer(const uint8_t* data, size_t size, const char* key) {
  m_items.clear();
  if (size == 0) return true;
  if (size > 0xFFFFFFFFu) return false;
  TOOL::CEncryption enc;
  enc.SetKey(key);
  uint32_t n = 0;
  const uint8_t* xml = enc.Decode(data, (uint32_t)size, &n);
  if (!xml) return false;
  return ParsePayload(reinterpret_cast<const char*>(xml), n);
}

bool CUpdateFileList::ParsePayload(const char* xml, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml, size, pugi::parse_default)) return false;
  // With parse_default pugixml keeps no declaration or comment nodes, so the first child is the
  // root element even below an XML declaration.
  pugi::xml_node root = doc.first_child();
  if (root.type() != pugi::node_element || strcasecmp(root.name(), "file_list") != 0) return false;
  m_strInfo.clear();
  // Gathered apart from m_items, so a refusal halfway through leaves no partial list.
  std::vector<CUpdateFileItem> items;
  for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
    if (strcasecmp(a.name(), "info") == 0) m_strInfo = a.value();
  for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
    // The items end at the first node of another kind; what follows it isn't read.
    if (n.type() != pugi::node_element || strcasecmp(n.name(), "file_item") != 0) break;
    CUpdateFileItem it;
    std::string ver;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char* an = a.name();
      if (strcasecmp(an, "local_file") == 0) it.m_strLocalFile = a.value();
      else if (strcasecmp(an, "distal_file") == 0) it.m_strDistalFile = a.value();
      else if (strcasecmp(an, "md5") == 0) it.m_strMd5 = a.value();
      else if (strcasecmp(an, "sha256") == 0) it.m_strSha256 = a.value();
      else if (strcasecmp(an, "ver") == 0) ver = a.value();
    }
    it.m_ver = ParseVersion(ver.c_str());
    // a file outside the folders, whatever signs the list, is never written or fetched
    if (!upd::IsConfinedName(it.m_strLocalFile) || !upd::IsConfinedName(it.m_strDistalFile)) return false;
    items.push_back(std::move(it));
  }
  m_items = std::move(items);
  return true;
}

namespace {
// ASCII letters compare without case; the trail byte of a GBK character compares exactly
bool equal_no_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 0x81 && x <= 0xFE) {
      // Both bytes must match exactly. Folding the trail byte would make 0x81 0x41 equal to 0x81
      // 0x61, which are different characters.
      if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
    if (x != y) return false;
  }
  return true;
}
}  // namespace

// Compares the lists, not the files on disk. With 1.2.0 installed, 1.3.0 is selected and 1.1.0 is
// not, so nothing is downgraded. Entries found only in the installed list are ignored.
std::vector<CUpdateFileItem> SelectUpgradeItems(const CUpdateFileList& newList, const CUpdateFileList& installed) {
  std::vector<CUpdateFileItem> out;
  for (const auto& n : newList.m_items) {
    bool current = false;
    for (const auto& o : installed.m_items) {
      if (equal_no_case(o.m_strDistalFile, n.m_strDistalFile) && equal_no_case(o.m_strLocalFile, n.m_strLocalFile) &&
          CompareVersion(o.m_ver, n.m_ver) >= 0) {
        current = true;
        break;
      }
    }
    if (!current) out.push_back(n);
  }
  return out;
}

std::string GetFileDigestText(const char* path) {
  char* t = get_file_md5(path, 16);
  // Null becomes an empty text, which CUpdateDlg::CheckFile takes as a failed check.
  if (!t) return {};
  std::string s = t;
  // The buffer belongs to the digest library and goes back to it once copied.
  free_file_md5(t);
  return s;
}
