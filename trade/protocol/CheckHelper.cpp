/*
 * Encrypts data with a certificate's RSA key, checks resident identity numbers, applies the
 * password rule and draws random digits. These parts work independently of each other. An identity
 * number of 15 characters is first widened to 18, then both forms take one path: area code, birth
 * date, check character. The encryption reads the key anew on each call and hands over its buffer
 * only when every block has succeeded.
 */
#include "CheckHelper.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
// PKCS#1 v1.5 padding needs 11 bytes of each block, so 100 bytes of data fit a key of 888 bits or
// more; a 1024-bit key turns each block into 128 bytes.
const int kPlainBlock = 100;
// Weight i is 2 to the power 17 - i, modulo 11; the table pairs by position with the first 17
// characters.
const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
// Indexed by the weighted sum modulo 11, so the order is fixed: remainder 0 gives '1', remainder 2
// gives 'X'.
const char kCheckChars[] = "10X98765432";
const char* const kAreas[] = {"11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
                              "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
                              "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91"};

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The caller owns the returned key. X509_get_pubkey gives a reference of its own, so the
// certificate can be freed before the key is used.
EVP_PKEY* ReadCertKey(const char* path) {
  if (!path) return nullptr;
  BIO* bio = BIO_new_file(path, "r");
  if (!bio) return nullptr;
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!cert) return nullptr;
  EVP_PKEY* key = X509_get_pubkey(cert);
  X509_free(cert);
  if (key && EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
  return key;
}
}  // namespace

int RsaEncryptByCertFile(unsigned char** out, int* outLen, const unsigned char* data, int dataLen, const char* path) {
  if (!out || !outLen || dataLen < 0 || (dataLen > 0 && !data)) return -1;
  EVP_PKEY* key = ReadCertKey(path);
  if (!key) return -1;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  int result = -1;
  const int keySize = EVP_PKEY_get_size(key);
  // One extra block holds the remainder and another is spare: 250 bytes reserve 4 blocks and use
  // 3. Empty input still gets a buffer and succeeds with length 0.
  const size_t blocks = static_cast<size_t>(dataLen) / kPlainBlock + 2;
  unsigned char* buf = nullptr;
  if (ctx && keySize > 0 && EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0) {
    buf = new unsigned char[blocks * static_cast<size_t>(keySize)]();
    size_t total = 0;
    bool ok = true;
    for (int at = 0; at < dataLen; at += kPlainBlock) {
      const int n = dataLen - at < kPlainBlock ? dataLen - at : kPlainBlock;
      // The call reads this as the room available and overwrites it with the length produced, so
      // it is set again for each block.
      size_t written = static_cast<size_t>(keySize);
      if (EVP_PKEY_encrypt(ctx, buf + total, &written, data + at, static_cast<size_t>(n)) <= 0) {
        ok = false;
        break;
      }
      total += written;
    }
    if (ok) {
      *out = buf;
      *outLen = static_cast<int>(total);
      // Ownership has passed to the caller; clearing the pointer keeps the delete[] below for the
      // failure path.
      buf = nullptr;
      result = 0;
    }
  }
  delete[] buf;
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
  return result;
}

// A weighted sum of 167 leaves 167 % 11 = 2 and gives 'X'. Characters below '0' count negative, so
// the remainder is lifted back into 0 to 10 before it indexes the table.
char CCheckIdCard::ComputeCheck(const std::string& first17) {
  int sum = 0;
  for (size_t i = 0; i < 17 && i < first17.size(); ++i) sum += (first17[i] - '0') * kWeights[i];
  int r = sum % 11;
  if (r < 0) r += 11;
  return kCheckChars[r];
}

// For 15 characters the check character is computed during the conversion and so matches by
// construction; area and date alone decide.
bool CCheckIdCard::Check(const std::string& id) {
  if (id.size() == 18) return Check18(id);
  if (id.size() == 15) return Check18(Convert15To18(id));
  return false;
}

bool CCheckIdCard::Check18(const std::string& id) {
  if (id.size() != 18) return false;
  bool area = false;
  for (const char* a : kAreas) area = area || id.compare(0, 2, a) == 0;
  if (!area) return false;
  if (!CheckDate(id.substr(6, 4), id.substr(10, 2), id.substr(12, 2))) return false;
  return CheckCode(id);
}

// The comparison is exact, so the final letter must be a capital 'X'.
bool CCheckIdCard::CheckCode(const std::string& id) {
  if (id.size() < 18) return false;
  return id[17] == ComputeCheck(id.substr(0, 17));
}

bool CCheckIdCard::CheckDate(const std::string& year, const std::string& month, const std::string& day) {
  if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return false;
  const int y = atoi(year.c_str()), m = atoi(month.c_str()), d = atoi(day.c_str());
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return false;
  int last = kDays[m - 1];
  // Leap years by the Gregorian rule: 2000 has a 29 February, 1900 has not.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) last = 29;
  return d >= 1 && d <= last;
}

// The two-digit year at position 6 gets its century, 6 + 2 + 9 = 17 characters, and the check
// character completes the 18.
std::string CCheckIdCard::Convert15To18(const std::string& id) {
  if (id.size() != 15) return std::string();
  std::string s = id.substr(0, 6) + "19" + id.substr(6);
  return s + ComputeCheck(s);
}

// The length is tested first, and a wrong length skips the scan. One character outside ASCII
// letters and digits refuses the password in both modes. The message is written only on refusal.
int CheckPasswordRule(std::string& message, const std::string& password, int mode) {
  if (mode != 0 && mode != 1) return 1;
  bool letter = false, digit = false, invalid = false;
  const bool sized = password.size() >= 6 && password.size() <= 16;
  if (sized)
    for (unsigned char c : password) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letter = true;
      else if (c >= '0' && c <= '9') digit = true;
      else {
        invalid = true;
        break;
      }
    }
  const bool ok = sized && !invalid && (mode == 0 ? (letter && digit) : (letter || digit));
  if (ok) return 1;
  message = mode == 0 ? "请输入6-16位字母数字组合密码！" : "请输入6-16位字母、数字密码！";
  return 0;
}

std::string MakeRandomDigits(int count) {
  srand(static_cast<unsigned>(time(nullptr)));
  unsigned long long value = 0, place = 1;
  // Digit i is worth 10 to the power i, so drawing 4, 0, 7, 0 gives 704. The limit of 19 digits
  // keeps the value within 64 unsigned bits; a count of 0 or less gives "0".
  for (int i = 0; i < count && i < 19; ++i) {
    value += static_cast<unsigned long long>(rand() % 10) * place;
    place *= 10;
  }
  return std::to_string(value);
}

namespace global_func {
bool IsIdCardNumber(const std::string& id) {
  CCheckIdCard checker;
  return checker.Check(id);
}
}  // namespace global_func
