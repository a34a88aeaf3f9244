// Record helpers, the identity-number check, the password rule, random digits and certificate
// encryption (certificates made by openssl at test time, decrypted back with their keys).
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "CheckHelper.h"
#include "CustomInfo.h"
#include "FareMgr.h"
#include "GlobalFunc.h"
#include "QtCommon.h"
#include "TradeContext.h"
#include "TradeThread.h"
#include "gtest/gtest.h"
#include "trade_fixture.h"

namespace {

// The tests call small helpers and records directly and compare them with worked values, without a
// trading server. Most are tables whose rows differ in one respect, so a failing row points at one
// rule. One test changes the shared gTradeContext through SetArea and resets it afterwards. The
// Rsa suite makes its keys and certificates once, encrypts through the certificate file and
// decrypts block by block with the matching key, so the result is checked by an independent route.
TEST(RecordHelpers, RemoveDuplicatesKeepsFirstOccurrences) {
  // a and c share the code and differ in the second field, so both must survive: equality covers
  // the two fields, not the code alone.
  const InsInfo a("Au99.99", 1), b("Ag(T+D)", 1), c("Au99.99", 2);
  std::vector<InsInfo> v = {a, b, a, c, b};
  RemoveDuplicates(v);
  EXPECT_EQ(v, (std::vector<InsInfo>{a, b, c}));
  std::vector<InsInfo> one = {a};
  RemoveDuplicates(one);
  EXPECT_EQ(one, std::vector<InsInfo>{a});
}

TEST(RecordHelpers, FormatDoubleAndItsTwins) {
  EXPECT_EQ(FormatDouble(1.5, 8, -1, ' ', 'L'), "1.50000000");
  // "1.50000000" is 10 characters, so width 12 puts two zeros in front; width -1 in the line above
  // means no padding.
  EXPECT_EQ(FormatDouble(1.5, 8, 12, '0', 'R'), "001.50000000");
  EXPECT_EQ(FormatDouble(1.5, 2, 6, '*', 'l'), "1.50**");
  EXPECT_EQ(FormatDouble(1.5, 2, 6, ' ', 'x'), "  1.50");  // unknown letter: right
  EXPECT_EQ(FormatDouble(1.5, 2, 0xFFFF, '0', 'R'), "1.50");  // -1 as a 16-bit number
  // The four-argument form takes a whole number and has no decimals argument, so 5 is the width
  // here.
  EXPECT_EQ(FormatDouble(42, 5, '0', 'R'), "00042");
  EXPECT_EQ(FormatDouble(42, 4, ' ', 'L'), "42  ");
  EXPECT_EQ(FormatDouble(-7LL, -1, ' ', 'L'), "-7");
}

TEST(RecordHelpers, RecordOperations) {
  // Either a zero second field or a blank code is enough to make the record empty.
  EXPECT_TRUE(InsInfo("Au99.99", 0).IsEmpty());
  EXPECT_TRUE(InsInfo("", 1).IsEmpty());
  EXPECT_FALSE(InsInfo("Au99.99", 1).IsEmpty());
  ActionPara a;
  EXPECT_EQ(a.GetValue("qry_fund"), "");
  a.SetValue("qry_fund", "1");
  EXPECT_EQ(a.GetValue("qry_fund"), "1");

  LotCost cost;
  cost.parts[0] = {1, 2};
  cost.parts[1] = {3, 4};
  cost.parts[2] = {5, 6};
  // The total is the plain sum of both numbers of the three parts, 1+2+3+4+5+6 = 21; multiplying
  // within each part would give 44.
  EXPECT_DOUBLE_EQ(cost.GetTotal(), 21);

  PosiSide side;
  side.posiAvgPrice = 100;
  side.openAvgPrice = 90;
  // GetCostPrice takes no argument: the area code of the stored login decides between the position
  // average (100) and, for "spd", the opening average (90).
  zytrade::SetArea("");
  EXPECT_DOUBLE_EQ(side.GetCostPrice(), 100);
  zytrade::SetArea("spd");
  EXPECT_DOUBLE_EQ(side.GetCostPrice(), 90);
  // The context is global, so the "spd" login must not outlive this test.
  gTradeContext.Reset();

  QtCommon q;
  q.insInfo = InsInfo("NoSuchInst", 1);  // not in the table: market kind 6
  q.bid[0] = 10;
  q.ask[0] = 11;
  q.lastSettle = 12;
  q.lastClose = 13;
  // Side 1 reads the ask and side 2 the bid; GetOppositePrice swaps the two. With both settle and
  // close set, GetRefPrice takes the close for this instrument.
  EXPECT_DOUBLE_EQ(q.GetPrice(1), 11);
  EXPECT_DOUBLE_EQ(q.GetPrice(2), 10);
  EXPECT_DOUBLE_EQ(q.GetOppositePrice(1), 10);
  EXPECT_DOUBLE_EQ(q.GetOppositePrice(2), 11);
  EXPECT_DOUBLE_EQ(q.GetRefPrice(), 13);
}

// The rows with a bad area or date still end in a correct check character, so only the area or
// date rule can refuse them. For 110105190002290017 the weighted sum is 137, 137 mod 11 = 5, which
// maps to 7, the character it has.
TEST(IdCard, Table) {
  struct Case {
    const char* id;
    bool ok;
  } cases[] = {
      {"11010519491231002X", true},
      {"11010519491231002x", false},  // lower-case x
      {"110105194912310021", false},  // wrong check character
      {"100105194912310028", false},  // area 10
      {"920105194912310020", false},  // area 92
      {"440304198001011239", true},
      {"110105200002290013", true},   // 29 February 2000
      {"110105198802290011", true},   // 1988
      {"110105190002290017", false},  // 1900
      {"110105198702290014", false},  // 1987
      {"110105198800010012", false},  // day 00
      {"110105198813010011", false},  // month 13
      {"110105491231002", true},      // 15 characters: 11010519491231002X
      {"110105000229001", false},     // 15 characters: 29 February 1900
      {"1101051949123100", false},    // 16 characters
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(global_func::IsIdCardNumber(c.id), c.ok);
    CCheckIdCard checker;
    // A 15-character number must get the same verdict as its widened 18-character form.
    if (strlen(c.id) == 15) {
      EXPECT_EQ(checker.Check(c.id), checker.Check18(checker.Convert15To18(c.id)));
    }
  }
  CCheckIdCard checker;
  // Widening puts "19" after the six area digits and appends the check character: the weighted sum
  // of 11010519491231002 is 167, 167 mod 11 = 2, which maps to X. A text of 14 characters gives an
  // empty result.
  EXPECT_EQ(checker.Convert15To18("110105491231002"), "11010519491231002X");
  EXPECT_EQ(checker.Convert15To18("11010549123100"), "");
  EXPECT_FALSE(checker.CheckDate("2001", "02", "29"));
  EXPECT_TRUE(checker.CheckDate("2004", "02", "29"));
  EXPECT_TRUE(checker.CheckDate("2000", "12", "31"));
  EXPECT_FALSE(checker.CheckDate("2000", "04", "31"));
}

// Modes 0 and 1 both demand 6 to 16 characters, letters and digits only; mode 0 also wants at
// least one of each kind. The 16- and 17-character rows pin the upper bound, and the mode 2 row
// passes although it is short and holds a space.
TEST(PasswordRule, Table) {
  const std::string both = "请输入6-16位字母数字组合密码！", either = "请输入6-16位字母、数字密码！";
  struct Case {
    const char* pwd;
    int mode;
    int ok;
  } cases[] = {
      {"abcdef", 0, 0},           {"abc123", 0, 1},         {"123456", 0, 0},
      {"abcdef", 1, 1},           {"123456", 1, 1},         {"abc 123", 0, 0},
      {"abc 123", 1, 0},          {"abc中123", 0, 0},       {"abc中123", 1, 0},
      {"ab123", 0, 0},            {"ab123", 1, 0},          {"abcdefgh123456789", 0, 0},
      {"abcdefgh12345678", 0, 1}, {"abcdefgh123456789", 1, 0}, {"a b", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pwd) + " mode " + std::to_string(c.mode));
    std::string msg;
    EXPECT_EQ(CheckPasswordRule(msg, c.pwd, c.mode), c.ok);
    // The message stays empty on success; on failure its wording follows the mode, not the rule
    // that was broken.
    EXPECT_EQ(msg, c.ok ? "" : (c.mode == 0 ? both : either));
  }
}

TEST(RandomDigits, SameSecondSameText) {
  for (int tries = 0; tries < 5; ++tries) {
    // The clock is read before and after both draws. If the two readings agree, both draws fell in
    // one second and must be equal; otherwise the attempt proves nothing and is repeated.
    const time_t before = time(nullptr);
    const std::string a = MakeRandomDigits(9), b = MakeRandomDigits(9);
    if (time(nullptr) != before) continue;  // crossed a second: draw again
    EXPECT_EQ(a, b);
    EXPECT_LE(a.size(), 9u);
    EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos);
    // Leading zeros are dropped, so the text may be shorter than the nine digits asked for, and
    // zero itself is "0".
    EXPECT_TRUE(a == "0" || a[0] != '0');
    return;
  }
  FAIL() << "no two draws within one second";
}

// Needs the openssl command and a writable /tmp. The tests only read the files, so sharing one set
// across the suite is enough.
class Rsa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zyrsa.XXXXXX";
    dir = mkdtemp(tmpl);
    for (const char* bits : {"1024", "2048"}) {
      const std::string k = dir + "/rsa" + bits + ".key", c = dir + "/rsa" + bits + ".crt";
      Run("openssl req -x509 -newkey rsa:" + std::string(bits) + " -nodes -keyout " + k + " -out " + c +
          " -days 2 -subj /CN=Bank");
    }
    // A well-formed certificate whose key is not RSA, for the failure test.
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + dir + "/ec.key -out " +
        dir + "/ec.crt -days 2 -subj /CN=Bank");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
  // The command's own output is discarded, so the failure message carries the command text
  // instead.
  static void Run(const std::string& cmd) { ASSERT_EQ(system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd; }
  // The plain text back from blocks of the key's size.
  static std::string Decrypt(const std::string& keyFile, const unsigned char* data, int len, int block) {
    BIO* bio = BIO_new_file(keyFile.c_str(), "r");
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    std::string out;
    // An unreadable key file skips the loop and gives an empty text, which then fails the caller's
    // comparison.
    for (int at = 0; key && at < len; at += block) {
      EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
      EVP_PKEY_decrypt_init(ctx);
      EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
      std::vector<unsigned char> plain(static_cast<size_t>(block));
      // In: the room in the buffer. Out: the length of the plain text, which is shorter than the
      // block because the padding is removed.
      size_t n = plain.size();
      if (EVP_PKEY_decrypt(ctx, plain.data(), &n, data + at, static_cast<size_t>(block)) > 0)
        out.append(reinterpret_cast<char*>(plain.data()), n);
      else
        out += "<bad block>";
      EVP_PKEY_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return out;
  }
  static std::string dir;
};
std::string Rsa::dir;

// Both keys must give three blocks, 384 and 768 bytes. With this padding a 256-byte block has room
// for 245 bytes, so 250 would fit in two: the pieces are not cut to the largest size the key
// allows.
TEST_F(Rsa, BlocksOfTheKeySizeDecryptBack) {
  std::string plain;
  for (int i = 0; i < 250; ++i) plain += static_cast<char>('A' + i % 26);
  struct Case {
    const char* bits;
    int block;
  } cases[] = {{"1024", 128}, {"2048", 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // The callee allocates the buffer and the caller owns it, to be released with delete[].
    unsigned char* out = nullptr;
    int len = -1;
    const std::string crt = dir + "/rsa" + c.bits + ".crt";
    ASSERT_EQ(RsaEncryptByCertFile(&out, &len, reinterpret_cast<const unsigned char*>(plain.data()), 250, crt.c_str()), 0);
    EXPECT_EQ(len, 3 * c.block);
    EXPECT_EQ(Decrypt(dir + "/rsa" + c.bits + ".key", out, len, c.block), plain);
    delete[] out;
    out = nullptr;
    // Null data of length 0 counts as success with no blocks, not as an error.
    ASSERT_EQ(RsaEncryptByCertFile(&out, &len, nullptr, 0, crt.c_str()), 0);
    EXPECT_EQ(len, 0);
    delete[] out;
  }
}

TEST_F(Rsa, UnreadableCertificateOrOtherKeyFails) {
  const unsigned char data[] = "123456";
  for (const std::string& path : {dir + "/missing.crt", dir + "/ec.crt", dir + "/rsa1024.key"}) {
    SCOPED_TRACE(path);
    // Marker values, never dereferenced or freed: they show that a failed call leaves both outputs
    // as they were.
    unsigned char* out = reinterpret_cast<unsigned char*>(0x1);
    int len = 77;
    EXPECT_EQ(RsaEncryptByCertFile(&out, &len, data, 6, path.c_str()), -1);
    EXPECT_EQ(out, reinterpret_cast<unsigned char*>(0x1));
    EXPECT_EQ(len, 77);
  }
}

}  // namespace
