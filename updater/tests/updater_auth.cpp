/*
 * Checks that, once a public key is set, an update list needs a matching Ed25519 signature and a
 * downloaded file needs the digests of its list item. Fixture makes a new key pair, a one-file
 * list and a local server that signs and encodes that list. Tests built on it follow one order:
 * fetch list and signature, CheckList, Read with the list key, fetch the file, CheckFile. The
 * server's --corrupt option spoils one named file to bring about a refusal. The openssl command
 * must be installed.
 */
#include <gtest/gtest.h>

#include "InetSession.h"
#include "Logs.h"
#include "UpdSettings.h"
#include "UpdateAuth.h"
#include "UpdateFileList.h"
#include "peer.h"
#include "upd_test_util.h"

using updtest::slurp;
using updtest::TempDir;

namespace {
const char* kKey = "key-of-the-list-19b";
const char* kAbcSha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Writes the high half of a byte first, so 0xba becomes "ba". The loop variable is unsigned
// because a negative char would index before the digit table.
std::string hex(const std::string& raw) {
  static const char h[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : raw) {
    s.push_back(h[c >> 4]);
    s.push_back(h[c & 15]);
  }
  return s;
}

// Raw public key (hex) of a PEM private key, by the openssl command.
std::string public_hex(const std::string& pem, const std::string& dir) {
  std::string der = dir + "pub.der";
  EXPECT_EQ(updtest::run("openssl pkey -in '" + pem + "' -pubout -outform DER -out '" + der + "' 2>/dev/null"), 0);
  std::string d = slurp(der);
  // The DER form of an Ed25519 public key is a fixed header followed by the 32 raw key bytes, so
  // the tail is the key whatever the header holds.
  return d.size() >= 32 ? hex(d.substr(d.size() - 32)) : "";
}

struct Fixture {
  // Members are destroyed in reverse order, so the log and the server go before the folders they
  // work in.
  TempDir keys, root, work;
  std::string pem, pubHex;
  std::unique_ptr<zytest::Peer> server;
  CLogs log;

  // The key and the served files must exist before the server starts, since it is given their
  // paths. The extra arguments go after the common ones.
  explicit Fixture(std::vector<std::string> extra = {}, const std::string& sha = kAbcSha) {
    pem = keys.path + "test.pem";
    EXPECT_EQ(updtest::run("openssl genpkey -algorithm ed25519 -out '" + pem + "' 2>/dev/null"), 0);
    pubHex = public_hex(pem, keys.path);
    root.write("abc.dll", "abc");
    // The md5 attribute holds 16 digits, the middle half of the full MD5 of "abc"
    // (900150983cd24fb0d6963f7d28e17f72).
    root.write("UpdateFiles.xml", "<file_list info=\"t\"><file_item local_file=\"bin\\abc.dll\" distal_file=\"abc.dll\" "
                                  "md5=\"3cd24fb0d6963f7d\" sha256=\"" + sha + "\" ver=\"1.0.0\"/></file_list>");
    std::vector<std::string> args = {"--root", root.path, "--encn", "UpdateFiles.xml", "--key", kKey, "--sign-key", pem};
    args.insert(args.end(), extra.begin(), extra.end());
    server = std::make_unique<zytest::Peer>("update_server.py", args, updtest::kPeerStartMs);
    EXPECT_TRUE(log.Open((work.path + "Update.log").c_str()));
  }
  std::string url(const std::string& p) const { return "http://127.0.0.1:" + std::to_string(server->port()) + "/" + p; }
  bool fetch(const std::string& name) { return CInetSession::Download(url(name), work.path + name, nullptr); }
};
}  // namespace

TEST(UpdateAuth, SignedListAndFileAccepted) {
  Fixture f;
  CUpdateAuth auth;
  ASSERT_TRUE(auth.SetPublicKey(f.pubHex));
  ASSERT_TRUE(auth.IsEnabled());
  ASSERT_TRUE(f.fetch("UpdateFiles.xml"));
  ASSERT_TRUE(f.fetch("UpdateFiles.xml.sig"));
  EXPECT_TRUE(auth.CheckList(f.work.path + "UpdateFiles.xml", f.work.path + "UpdateFiles.xml.sig", &f.log));
  CUpdateFileList list;
  ASSERT_TRUE(list.Read((f.work.path + "UpdateFiles.xml").c_str(), kKey));
  ASSERT_EQ(list.m_items.size(), 1u);
  ASSERT_TRUE(f.fetch("abc.dll"));
  EXPECT_EQ(GetFileDigestText((f.work.path + "abc.dll").c_str()), list.m_items[0].m_strMd5);
  EXPECT_TRUE(auth.CheckFile(f.work.path + "abc.dll", list.m_items[0], &f.log));
}

TEST(UpdateAuth, TamperedListRefused) {
  Fixture f({"--corrupt", "UpdateFiles.xml"});
  CUpdateAuth auth;
  ASSERT_TRUE(auth.SetPublicKey(f.pubHex));
  ASSERT_TRUE(f.fetch("UpdateFiles.xml"));
  ASSERT_TRUE(f.fetch("UpdateFiles.xml.sig"));
  std::string why;
  EXPECT_FALSE(auth.CheckList(f.work.path + "UpdateFiles.xml", f.work.path + "UpdateFiles.xml.sig", &f.log, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_NE(slurp(f.work.path + "Update.log").find("[    失败] 文件列表签名校验失败"), std::string::npos);
  // a missing signature is refused too
  EXPECT_FALSE(auth.CheckList(f.work.path + "UpdateFiles.xml", f.work.path + "none.sig", &f.log));
  // and so is a signature by another key
  Fixture other;
  // Both fixtures serve the same list text under the same list key, so the signer is all that
  // differs between this list and the signature fetched from the first server.
  CUpdateAuth otherAuth;
  ASSERT_TRUE(otherAuth.SetPublicKey(other.pubHex));
  ASSERT_TRUE(f.fetch("UpdateFiles.xml.sig"));
  ASSERT_TRUE(other.fetch("UpdateFiles.xml"));
  EXPECT_FALSE(otherAuth.CheckList(other.work.path + "UpdateFiles.xml", f.work.path + "UpdateFiles.xml.sig", nullptr));
}

TEST(UpdateAuth, TamperedFileRefused) {
  // The list itself stays intact and passes CheckList, which leaves the file's digests as the only
  // ground for refusal.
  Fixture f({"--corrupt", "abc.dll"});
  CUpdateAuth auth;
  ASSERT_TRUE(auth.SetPublicKey(f.pubHex));
  ASSERT_TRUE(f.fetch("UpdateFiles.xml"));
  ASSERT_TRUE(f.fetch("UpdateFiles.xml.sig"));
  ASSERT_TRUE(auth.CheckList(f.work.path + "UpdateFiles.xml", f.work.path + "UpdateFiles.xml.sig", &f.log));
  CUpdateFileList list;
  ASSERT_TRUE(list.Read((f.work.path + "UpdateFiles.xml").c_str(), kKey));
  ASSERT_TRUE(f.fetch("abc.dll"));
  EXPECT_NE(GetFileDigestText((f.work.path + "abc.dll").c_str()), list.m_items[0].m_strMd5);
  EXPECT_FALSE(auth.CheckFile(f.work.path + "abc.dll", list.m_items[0], &f.log));
  EXPECT_NE(slurp(f.work.path + "Update.log").find("文件SHA-256校验失败"), std::string::npos);
  // an item of a signed list without its SHA-256 is refused
  CUpdateFileItem bare = list.m_items[0];
  bare.m_strSha256.clear();
  // The content is the listed "abc" again, so the refusal can come only from the cleared SHA-256
  // and not from a digest mismatch.
  f.root.write("abc2.dll", "abc");
  EXPECT_FALSE(auth.CheckFile(f.root.path + "abc2.dll", bare, nullptr));
}

TEST(UpdateAuth, WithoutKeyOnlyWarns) {
  TempDir d;
  CLogs log;
  ASSERT_TRUE(log.Open((d.path + "Update.log").c_str()));
  CUpdateAuth auth;
  ASSERT_TRUE(auth.SetPublicKey(""));
  EXPECT_FALSE(auth.IsEnabled());
  // While IsEnabled() is false CheckList returns true even for paths that do not exist, and leaves
  // a warning in the log instead.
  EXPECT_TRUE(auth.CheckList(d.path + "none.xml", d.path + "none.sig", &log));
  EXPECT_NE(slurp(d.path + "Update.log").find("[    异常] 未设置更新公钥"), std::string::npos);
  CUpdateFileItem it;
  EXPECT_TRUE(auth.CheckFile(d.write("x", "x"), it, &log));
  EXPECT_FALSE(auth.SetPublicKey("zz"));
  // This text has the right length of 64 but no hex digits, so length alone is not enough. A
  // rejected key leaves checking off.
  EXPECT_FALSE(auth.SetPublicKey(std::string(64, 'g')));
  EXPECT_FALSE(auth.IsEnabled());
}

TEST(UpdateAuth, ShippedKeyIsTheTestPeersKey) {
  TempDir d;
  CUpdSettings s;
  s.Read((std::string(ZY_SOURCE_DIR) + "/bundle/Patchel1.ini").c_str());
  // The key in the bundled settings and the private key of the test server form a pair: replacing
  // one without the other fails here.
  EXPECT_EQ(s.m_strPublicKey, public_hex(std::string(ZY_SOURCE_DIR) + "/peers/keys/update_peer_test_ed25519.pem", d.path));
}
