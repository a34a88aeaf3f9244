// Data protection: AES-256-GCM with a random per-user key kept in a file that only its
// owner can read (beside the registry store). Blob: "ZYDP", version, flags, 12-byte IV,
// ciphertext, 16-byte tag. The header and the optional entropy are authenticated; the
// plaintext carries the description (UTF-16) before the data.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The head is four magic bytes, one version byte and one flags byte.
constexpr size_t kKeyLen = 32, kIvLen = 12, kTagLen = 16, kHeadLen = 6;
const char kMagic[4] = {'Z', 'Y', 'D', 'P'};

std::string key_path() {
  // Replaces the last component of the registry path, which puts the key file in the same
  // directory.
  std::string r = plat::registry_path();
  return r.substr(0, r.rfind('/')) + "/dpapi.key";
}

// Fills key only from a regular file of exactly 32 bytes, owned by this user and closed to group
// and others. ERROR_FILE_NOT_FOUND tells user_key to make a key; the other errors make it stop, so
// a rejected key file is not replaced.
bool read_key(const std::string& path, unsigned char key[kKeyLen], DWORD& err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    err = ERROR_FILE_NOT_FOUND;
    return false;
  }
  struct stat st;
  // The check uses the open descriptor, not the path, so it covers the very file that is read
  // next.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
  if (!ok) {
    // Readable by others, or not ours: a key that may be known is no key.
    close(fd);
    err = ERROR_ACCESS_DENIED;
    return false;
  }
  ssize_t n = read(fd, key, kKeyLen);
  unsigned char extra;
  // One more byte is tried so that a file longer than the key is refused as well.
  bool more = read(fd, &extra, 1) > 0;
  close(fd);
  if (n != (ssize_t)kKeyLen || more) {
    err = ERROR_INVALID_DATA;
    return false;
  }
  return true;
}

// The user's key, made on first use.
bool user_key(unsigned char key[kKeyLen], DWORD& err) {
  static std::mutex m;
  // The temporary name below holds only the process id, so two threads creating a key at once
  // would collide without this lock.
  std::lock_guard<std::mutex> lk(m);
  std::string path = key_path();
  if (read_key(path, key, err)) return true;
  if (err != ERROR_FILE_NOT_FOUND) return false;
  std::string dir = path.substr(0, path.rfind('/'));
  // Creates each parent in turn: for "/a/b" it makes "/a", then "/a/b". Results are ignored since
  // most levels exist already; a directory that is really missing shows up when the temporary file
  // is opened.
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  unsigned char fresh[kKeyLen];
  if (RAND_bytes(fresh, (int)kKeyLen) != 1) {
    err = ERROR_GEN_FAILURE;
    return false;
  }
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    err = ERROR_CANTWRITE;
    return false;
  }
  // The data is synced before link() gives it the final name, so a reader does not find a
  // half-written key there.
  bool wrote = write(fd, fresh, kKeyLen) == (ssize_t)kKeyLen && fsync(fd) == 0;
  close(fd);
  // link() does not replace: when another process made the key meanwhile, theirs holds.
  if (wrote) link(tmp.c_str(), path.c_str());
  unlink(tmp.c_str());
  OPENSSL_cleanse(fresh, sizeof(fresh));
  // Reads the key back instead of returning fresh, so that processes racing to create it end up
  // with the same one.
  return read_key(path, key, err);
}

// Encrypts or decrypts in one pass, with aad authenticated but not encrypted. When enc is true tag
// is an output, otherwise an input. On decryption out is filled before the tag is checked, so its
// content must not be used if this returns false.
bool gcm(bool enc, const unsigned char* key, const unsigned char* iv, const std::string& aad,
         const unsigned char* in, size_t n, unsigned char* out, unsigned char* tag) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  if (!c) return false;
  int len = 0;
  bool ok = (enc ? EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key, iv)
                 : EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, key, iv)) == 1;
  // A null output pointer marks the bytes as associated data, which has to go in before the text.
  if (ok && !aad.empty())
    ok = (enc ? EVP_EncryptUpdate(c, nullptr, &len, (const unsigned char*)aad.data(), (int)aad.size())
              : EVP_DecryptUpdate(c, nullptr, &len, (const unsigned char*)aad.data(), (int)aad.size())) == 1;
  if (ok && n) ok = (enc ? EVP_EncryptUpdate(c, out, &len, in, (int)n) : EVP_DecryptUpdate(c, out, &len, in, (int)n)) == 1;
  if (ok) {
    if (enc) {
      ok = EVP_EncryptFinal_ex(c, out + n, &len) == 1 && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, (int)kTagLen, tag) == 1;
    } else {
      // The expected tag must be set before the final call, which is the step that compares it.
      ok = EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, (int)kTagLen, tag) == 1 && EVP_DecryptFinal_ex(c, out + n, &len) == 1;
    }
  }
  EVP_CIPHER_CTX_free(c);
  return ok;
}

// Null and empty entropy give the same result. Both directions build this string from the head and
// the entropy, so a change in either makes decryption fail.
std::string aad_of(const unsigned char* head, const DATA_BLOB* entropy) {
  std::string a((const char*)head, kHeadLen);
  if (entropy && entropy->pbData && entropy->cbData) a.append((const char*)entropy->pbData, entropy->cbData);
  return a;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                      DWORD flags, DATA_BLOB* out) {
  if (!in || !out || (!in->pbData && in->cbData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Cleared first, so a later failure leaves no stale pointer for the caller to free.
  out->pbData = nullptr;
  out->cbData = 0;
  unsigned char key[kKeyLen];
  DWORD err = 0;
  if (!user_key(key, err)) {
    SetLastError(err);
    return FALSE;
  }
  std::string plain;
  size_t dlen = 0;
  if (description)
    while (description[dlen]) ++dlen;
  // The plaintext starts with the description's byte length, four bytes, low byte first. "Hi" with
  // 3 data bytes gives 4 + 4 + 3 = 11 bytes, and a blob of 6 + 12 + 11 + 16 = 45.
  uint32_t db = (uint32_t)(dlen * 2);
  for (int i = 0; i < 4; ++i) plain += (char)((db >> (8 * i)) & 0xFF);
  for (size_t i = 0; i < dlen; ++i) {
    plain += (char)(description[i] & 0xFF);
    plain += (char)(description[i] >> 8);
  }
  if (in->cbData) plain.append((const char*)in->pbData, in->cbData);

  size_t total = kHeadLen + kIvLen + plain.size() + kTagLen;
  auto* blob = (unsigned char*)LocalAlloc(0, total);
  if (!blob) {
    OPENSSL_cleanse(key, sizeof(key));
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  memcpy(blob, kMagic, 4);
  blob[4] = 1;
  blob[5] = (flags & CRYPTPROTECT_LOCAL_MACHINE) ? 1 : 0;
  unsigned char* iv = blob + kHeadLen;
  // A fresh random IV is drawn for each blob, since GCM loses its protection when an IV repeats
  // under one key. The head must be filled in by now because aad_of reads it.
  bool ok = RAND_bytes(iv, (int)kIvLen) == 1 &&
            gcm(true, key, iv, aad_of(blob, entropy), (const unsigned char*)plain.data(), plain.size(),
                iv + kIvLen, blob + total - kTagLen);
  // Key and plaintext are wiped before ok is tested, which covers both ways out.
  OPENSSL_cleanse(key, sizeof(key));
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!ok) {
    LocalFree(blob);
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // The blob comes from LocalAlloc and now belongs to the caller, who releases it with LocalFree.
  out->pbData = blob;
  out->cbData = (DWORD)total;
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                        DWORD, DATA_BLOB* out) {
  if (description) *description = nullptr;
  if (!in || !out || !in->pbData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  out->pbData = nullptr;
  out->cbData = 0;
  const unsigned char* b = in->pbData;
  size_t n = in->cbData;
  // The shortest valid blob has 6 + 12 + 4 + 16 = 38 bytes. This guarantees clen is at least 4,
  // which the length read and the subtraction below depend on.
  if (n < kHeadLen + kIvLen + 4 + kTagLen || memcmp(b, kMagic, 4) != 0 || b[4] != 1) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  unsigned char key[kKeyLen];
  DWORD err = 0;
  if (!user_key(key, err)) {
    SetLastError(err);
    return FALSE;
  }
  size_t clen = n - kHeadLen - kIvLen - kTagLen;
  std::vector<unsigned char> plain(clen + 16);
  unsigned char tag[kTagLen];
  memcpy(tag, b + n - kTagLen, kTagLen);
  bool ok = gcm(false, key, b + kHeadLen, aad_of(b, entropy), b + kHeadLen + kIvLen, clen, plain.data(), tag);
  OPENSSL_cleanse(key, sizeof(key));
  uint32_t db = 0;
  if (ok) {
    db = (uint32_t)plain[0] | ((uint32_t)plain[1] << 8) | ((uint32_t)plain[2] << 16) | ((uint32_t)plain[3] << 24);
    // The length must be even, being UTF-16, and lie inside the plaintext; otherwise dlen below
    // would wrap round to a huge value.
    ok = db % 2 == 0 && db <= clen - 4;
  }
  if (!ok) {
    // Tampered, another user's, or other entropy.
    OPENSSL_cleanse(plain.data(), plain.size());
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  size_t dlen = clen - 4 - db;
  // Asks for at least one byte, so that empty data still returns a pointer the caller can free.
  auto* data = (BYTE*)LocalAlloc(0, dlen ? dlen : 1);
  WCHAR* desc = description ? (WCHAR*)LocalAlloc(0, db + 2) : nullptr;
  // Both allocations are checked before either output is set, so the caller gets both results or
  // neither.
  if (!data || (description && !desc)) {
    if (data) LocalFree(data);
    if (desc) LocalFree(desc);
    OPENSSL_cleanse(plain.data(), plain.size());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // The data follows the length and the description: with clen 11 and db 4 it starts at byte 8 and
  // has 3 bytes.
  memcpy(data, plain.data() + 4 + db, dlen);
  if (desc) {
    for (uint32_t i = 0; i < db / 2; ++i) desc[i] = (WCHAR)(plain[4 + 2 * i] | (plain[5 + 2 * i] << 8));
    desc[db / 2] = 0;
    *description = desc;
  }
  OPENSSL_cleanse(plain.data(), plain.size());
  out->pbData = data;
  out->cbData = (DWORD)dlen;
  return TRUE;
}
