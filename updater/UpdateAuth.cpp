/*
 * Decides whether a downloaded update may be used. SetPublicKey() comes first, because without a
 * key CheckList() only logs a warning and CheckFile() accepts everything. With a key, CheckList()
 * verifies the signature over the raw bytes of the list, and CheckFile() then compares each file
 * with the hash its list item carries. The file checks therefore rest on the list having passed
 * first.
 */
#include "UpdateAuth.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "Logs.h"
#include "UpdFile.h"
#include "UpdateFileList.h"

namespace upd {
const char* const kSignatureSuffix = ".sig";
}

namespace {
// Reads at most one buffer past the limit before giving up. On failure out may hold partial data,
// so use it only when the result is true.
bool read_file(const std::string& path, std::string& out, size_t limit) {
  FILE* f = upd::OpenFile(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out.append(buf, n);
    if (out.size() > limit) break;
  }
  bool ok = !std::ferror(f) && out.size() <= limit;
  std::fclose(f);
  return ok;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// The old key is dropped before parsing, so a malformed text leaves no key. IsEnabled() then looks
// the same as for an empty setting, and only the return value tells them apart.
bool CUpdateAuth::SetPublicKey(const std::string& hexKey) {
  m_key.clear();
  if (hexKey.empty()) return true;
  if (hexKey.size() != 64) return false;
  std::string raw;
  for (size_t i = 0; i < 64; i += 2) {
    int hi = hexval(hexKey[i]), lo = hexval(hexKey[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Two digits make one byte: "1f" gives 1 * 16 + 15 = 31, and 64 digits give the 32 raw bytes.
    raw.push_back((char)(hi * 16 + lo));
  }
  m_key = raw;
  return true;
}

bool CUpdateAuth::VerifyEd25519(const std::string& rawKey, const std::string& data, const std::string& sig) {
  if (rawKey.size() != 32 || sig.size() != 64) return false;
  EVP_PKEY* pk = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                             reinterpret_cast<const unsigned char*>(rawKey.data()), 32);
  if (!pk) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 hashes internally, so the digest argument must be null and the whole message goes
  // through a single EVP_DigestVerify call.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pk) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                             reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pk);
  return ok;
}

std::string CUpdateAuth::FileSha256Hex(const std::string& path) {
  FILE* f = upd::OpenFile(path.c_str(), "rb");
  if (!f) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  unsigned char buf[8192];
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) ok = EVP_DigestUpdate(ctx, buf, n) == 1;
  // fread returns 0 both at the end and on an error; without ferror a partly read file would yield
  // a hash.
  ok = ok && !std::ferror(f);
  std::fclose(f);
  unsigned char md[32];
  unsigned int len = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, md, &len) == 1 && len == 32;
  EVP_MD_CTX_free(ctx);
  if (!ok) return {};
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : md) {
    // High half first: the byte 0xA7 becomes "a7".
    s.push_back(hex[b >> 4]);
    s.push_back(hex[b & 15]);
  }
  return s;
}

bool CUpdateAuth::CheckList(const std::string& listPath, const std::string& sigPath, CLogs* log,
                            std::string* why) const {
  if (!IsEnabled()) {
    if (log) log->Write(upd::LOG_ABNORMAL, "%s", "未设置更新公钥, 文件列表未经签名校验!");
    return true;
  }
  std::string data, sig;
  const char* reason = nullptr;
  // The first failing step sets the reason and skips the rest. The limits, 64 MiB for the list and
  // 4096 bytes for the signature, bound the memory used.
  if (!read_file(listPath, data, 64u << 20)) reason = "文件列表无法读取";
  else if (!read_file(sigPath, sig, 4096)) reason = "文件列表签名无法读取";
  else if (!VerifyEd25519(m_key, data, sig)) reason = "文件列表签名校验失败";
  if (!reason) return true;
  if (log) log->Write(upd::LOG_FAIL, "%s %s, 拒绝更新!", reason, listPath.c_str());
  if (why) *why = reason;
  return false;
}

bool CUpdateAuth::CheckFile(const std::string& path, const CUpdateFileItem& item, CLogs* log,
                            std::string* why) const {
  if (!IsEnabled()) return true;
  std::string got = FileSha256Hex(path);
  std::string want = item.m_strSha256;
  for (char& c : want)
    if (c >= 'A' && c <= 'F') c = (char)(c + 32);
  // The computed hash is lower case, hence the folding of the listed one above. The tests for
  // empty text keep an unreadable file from matching an item without a hash.
  if (!want.empty() && !got.empty() && got == want) return true;
  const char* reason = item.m_strSha256.empty() ? "文件列表未给出SHA-256" : "文件SHA-256校验失败";
  if (log) log->Write(upd::LOG_FAIL, "文件 %s %s[%s], 拒绝更新!", path.c_str(), reason, item.m_strSha256.c_str());
  if (why) *why = reason;
  return false;
}
