// UpdateFiles.xml: an ENCN frame holding <file_list info=...><file_item .../>...</file_list>.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct UPDATE_VERSION {
  uint16_t first = 0;
  uint16_t second = 0;
  uint16_t third = 0;
  uint32_t fourth = 0;
  std::string Text() const;  // "%d.%d.%d"
};

// a.b.c.d, a.b.c, a.b (= 0.a.b.0); any other count of parts gives 0.0.0.0.
UPDATE_VERSION ParseVersion(const char* text);
// 1 when a is newer than b, 0 when equal, -1 when older.
int CompareVersion(const UPDATE_VERSION& a, const UPDATE_VERSION& b);

struct CUpdateFileItem {
  std::string m_strLocalFile;   // "local_file", relative to the installation folder, "\" separated
  std::string m_strDistalFile;  // "distal_file", relative to the server's base address
  std::string m_strMd5;         // "md5", 16 lower-case hex digits
  std::string m_strSha256;      // "sha256", 64 lower-case hex digits; given by a signed list
  UPDATE_VERSION m_ver;         // "ver"
};

class CUpdateFileList {
 public:
  // Empties the items and reads the file. key: the file-list key of the ENCN frame.
  // A list naming a file outside its folder (absolute, drive, "..") is refused.
  bool Read(const char* path, const char* key);
  // The same from bytes already in memory.
  bool ReadBuffer(const uint8_t* data, size_t size, const char* key);

  std::string m_strInfo;
  std::vector<CUpdateFileItem> m_items;

 private:
  bool ParsePayload(const char* xml, size_t size);
};

// New items that the installed list lacks or holds only in an older version (names
// compared ignoring ASCII case), in the new list's order.
std::vector<CUpdateFileItem> SelectUpgradeItems(const CUpdateFileList& newList, const CUpdateFileList& installed);

// The 16-character MD5 text of a file; empty when it cannot be read.
std::string GetFileDigestText(const char* path);

namespace upd {
// A name from the list is usable only when it is relative, has no drive, no root, no
// empty, "." or ".." component and no control character. Separators: "\" and "/";
// GBK trail bytes are not taken for separators.
bool IsConfinedName(const std::string& name);
}  // namespace upd
