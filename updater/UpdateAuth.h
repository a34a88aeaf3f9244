// Authenticity of an update. With the setting UpdatePublicKey set, the file list is taken
// only with a valid detached Ed25519 signature (UpdateFiles.xml.sig: the 64 signature
// bytes over the list file exactly as served), and each file only with the SHA-256 that
// the signed list gives in its "sha256" attribute. With the setting empty, only the MD5
// text is checked and a warning is logged.
#pragma once
#include <string>

class CLogs;
struct CUpdateFileItem;

namespace upd {
extern const char* const kSignatureSuffix;  // ".sig"
}

class CUpdateAuth {
 public:
  // hexKey: 64 hex digits or empty. False when the text is set but not a key.
  bool SetPublicKey(const std::string& hexKey);
  bool IsEnabled() const { return !m_key.empty(); }

  // Checks the list file against its signature file; logs a refusal or, unsigned, a warning.
  bool CheckList(const std::string& listPath, const std::string& sigPath, CLogs* log, std::string* why = nullptr) const;
  // Checks a downloaded file against the item's SHA-256 (only when enabled).
  bool CheckFile(const std::string& path, const CUpdateFileItem& item, CLogs* log, std::string* why = nullptr) const;

  static bool VerifyEd25519(const std::string& rawKey, const std::string& data, const std::string& sig);
  static std::string FileSha256Hex(const std::string& path);  // empty when unreadable

 private:
  std::string m_key;  // 32 raw bytes
};
