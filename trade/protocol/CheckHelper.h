// Small self-contained helpers: RSA encryption with a certificate's public key, the resident
// identity number check, the new-password rule and random digit texts.
#pragma once
#include <string>

// Encrypts data in blocks of 100 bytes with the RSA public key of the PEM certificate at path
// (PKCS#1 v1.5 padding, each block as long as the key). 0 with a new[] buffer and its length;
// -1, leaving out and outLen untouched, when the file, its certificate or an RSA key is missing
// or a block fails to encrypt.
int RsaEncryptByCertFile(unsigned char** out, int* outLen, const unsigned char* data, int dataLen, const char* path);

// Identity numbers of 15 and 18 characters: area code, birth date, check character.
class CCheckIdCard {
 public:
  virtual ~CCheckIdCard() = default;
  bool Check(const std::string& id);
  bool Check18(const std::string& id);
  bool CheckCode(const std::string& id);
  bool CheckDate(const std::string& year, const std::string& month, const std::string& day);
  // The 18-character form (empty unless id has 15 characters).
  std::string Convert15To18(const std::string& id);

 private:
  static char ComputeCheck(const std::string& first17);
};

// 1 accepted, 0 refused with the message set. Mode 0 letters and digits both, mode 1 letters or
// digits; 6 to 16 characters; other modes accept everything.
int CheckPasswordRule(std::string& message, const std::string& password, int mode);
// Up to count random decimal digits (seeded with the time in seconds; no leading zero).
std::string MakeRandomDigits(int count);

namespace global_func {
bool IsIdCardNumber(const std::string& id);
using ::MakeRandomDigits;
}  // namespace global_func
