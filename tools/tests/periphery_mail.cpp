/*
 * Sends mail through CSendMail to an SMTP peer on the loopback address and judges it from both
 * ends: by the result of SendMail, and by the commands the peer prints and the message it saves as
 * message.eml. SetUp makes a test certificate authority and names it in SSL_CERT_FILE, which has
 * to happen before a TLS session starts. info() fills in a valid mail for the peer's port, and the
 * refusal tests spoil one thing at a time. The peer's output and message.eml are read after its
 * CLOSED line, when the session is over.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Base64.h"
#include "SendMail.h"
#include "peer.h"
#include "support.h"

using outside_test::read_all;
using outside_test::win;

namespace {

// Only CRLF splits, and text after the last one is dropped. A bare LF in the message would
// therefore stay inside a longer line and make the exact line searches fail.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0, at;
  while ((at = s.find("\r\n", start)) != std::string::npos) {
    out.push_back(s.substr(start, at - start));
    start = at + 2;
  }
  return out;
}

std::string decode(const std::string& text) {
  // Base64 decodes to fewer bytes than it has characters, so a buffer of the text's size is
  // enough; the extra byte keeps it from being empty.
  std::vector<BYTE> out(text.size() + 1);
  ZYNS::CBase64 d;
  int n = d.Decode(text.c_str(), out.data(), (int)text.size());
  return std::string(reinterpret_cast<char*>(out.data()), n > 0 ? n : 0);
}

class MailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = outside_test::make_temp_dir("zy_mail");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(ca_.make(dir_));
    setenv("SSL_CERT_FILE", ca_.ca.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SSL_CERT_FILE");
    std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<zytest::Peer> peer(bool tls, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--save", dir_ + "/message.eml"};
    if (tls) args.insert(args.end(), {"--tls", ca_.cert, ca_.key});
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<zytest::Peer>("smtp_server.py", args, outside_test::kPeerReadyMs);
  }
  ZYNS::sMailInfo info(int port) {
    // The texts are members of the fixture, so they outlive both the mail info and the send.
    ZYNS::sMailInfo m;
    m.m_pcUserName = user_;
    m.m_pcUserPassWord = pass_;
    m.m_pcSenderName = name_;
    m.m_pcSender = from_;
    m.m_pcReceiver = to_;
    m.m_pcTitle = subject_;
    m.m_pcBody = body_;
    m.m_pcIPAddr = ip_;
    m.m_pcIPName = host_;
    m.m_nPort = static_cast<unsigned short>(port);
    return m;
  }
  // Searches what the peer has printed so far, so a false proves something only once CLOSED has
  // been seen.
  bool saw(zytest::Peer& p, const std::string& text) {
    for (auto& l : p.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::string dir_;
  outside_test::TestCa ca_;
  char user_[16] = "user1";
  char pass_[16] = "pa55";
  char name_[16] = "Sender";
  char from_[32] = "from@example.com";
  char to_[32] = "to@example.com";
  char subject_[32] = "日志 logs";
  // Holds a line that starts with a dot, which SMTP requires to be doubled, and a bare LF, which
  // has to arrive as a full CRLF.
  char body_[64] = "first\r\n.dot line\nlast";
  char ip_[16] = "127.0.0.1";
  char host_[4] = "";
};

TEST_F(MailTest, StartTlsAuthAndAttachmentOfThreeThousandAndOneBytes) {
  // 3001 is 3 * 1000 + 1, so the Base64 text has 1001 groups of 4, that is 4004 characters, and
  // ends in two padding signs. The fixed seed gives the same bytes on every run.
  std::string data(3001, '\0');
  std::mt19937 rng(3);
  for (auto& c : data) c = static_cast<char>(rng());
  std::ofstream(dir_ + "/a.bin", std::ios::binary) << data;
  auto p = peer(true);
  ZYNS::CSendMail mail;
  std::string path = win(dir_ + "/a.bin");
  mail.AddFilePath(path.c_str());
  mail.AddFilePath(path.c_str());  // listed once
  ZYNS::sMailInfo m = info(p->port());
  ASSERT_TRUE(mail.SendMail(m));
  ASSERT_FALSE(p->wait_line("CLOSED").empty());

  // Nothing but EHLO and STARTTLS before the handshake; the login after it.
  std::vector<std::string> lines = p->lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("CMD EHLO [", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "CMD STARTTLS");
  EXPECT_EQ(lines[2], "TLS");
  EXPECT_TRUE(saw(*p, "USER user1"));
  EXPECT_TRUE(saw(*p, "PASS pa55"));
  EXPECT_TRUE(saw(*p, "CMD MAIL FROM:<from@example.com>"));
  EXPECT_TRUE(saw(*p, "CMD RCPT TO:<to@example.com>"));

  std::vector<std::string> msg = split_lines(read_all(dir_ + "/message.eml"));
  // A line that is absent gives msg.size(), so the checks for less than the size mean "present".
  auto find = [&](const std::string& l) { return std::find(msg.begin(), msg.end(), l) - msg.begin(); };
  // Found as a whole line, this shows the doubled dot and also that the bare LF after it in the
  // body became a CRLF.
  EXPECT_LT(find("..dot line"), (long)msg.size());
  EXPECT_LT(find("first"), find("..dot line"));
  EXPECT_LT(find("From:\"Sender\"<from@example.com>"), (long)msg.size());
  long subj = std::find_if(msg.begin(), msg.end(), [](auto& l) { return l.rfind("Subject:", 0) == 0; }) - msg.begin();
  ASSERT_LT(subj, (long)msg.size());
  EXPECT_EQ(msg[subj], "Subject:=?GB18030?B?" + std::string("yNXWviBsb2dz") + "?=");
  long start = find("  filename=\"a.bin\"");
  ASSERT_LT(start, (long)msg.size());
  EXPECT_EQ(std::count(msg.begin(), msg.end(), "  filename=\"a.bin\""), 1);
  std::string joined;
  size_t n = 0;
  // Starts two lines on, past the filename line and the empty line that ends the part's headers,
  // and stops at the closing boundary. Every line between is counted, so a stray empty line would
  // break the 53 below.
  for (long i = start + 2; i < (long)msg.size() && msg[i] != "--INVT--"; i++, n++) {
    EXPECT_LE(msg[i].size(), 76u);
    joined += msg[i];
  }
  EXPECT_EQ(n, 53u);  // 4004 characters: 52 full lines and one of 52
  EXPECT_EQ(joined.substr(joined.size() - 2), "==");
  EXPECT_EQ(decode(joined), data);
}

// The subject and an attachment's name decode with a strict decoder of the charset they
// name, characters outside GB2312 (喆) included.
TEST_F(MailTest, GbkHeadersDecodeStrictlyByTheirCharset) {
  auto strict = [](const std::string& word) -> std::string {  // =?charset?B?text?= to UTF-8, or "!"
    if (word.rfind("=?", 0) != 0 || word.size() < 8 || word.compare(word.size() - 2, 2, "?=") != 0) return "!";
    size_t q = word.find("?B?", 2);
    if (q == std::string::npos) return "!";
    // For =?GB18030?B?text?= q is 9: the charset is the 7 characters from 2 on, the text starts at
    // 12, and the 5 taken off the length are ?B? and the closing ?=.
    std::string cs = word.substr(2, q - 2), bytes = decode(word.substr(q + 3, word.size() - q - 5));
    iconv_t cd = iconv_open("UTF-8", cs.c_str());
    if (cd == (iconv_t)-1) return "!";
    // Four bytes of output for each byte of input are ample for UTF-8, so a failure of iconv means
    // bad input and not lack of room.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = bytes.data();
    char* op = out.data();
    size_t il = bytes.size(), ol = out.size();
    size_t r = iconv(cd, &in, &il, &op, &ol);
    iconv_close(cd);
    // iconv reports -1 for a sequence that is invalid or cut short; input left over is refused as
    // well, so a partly decoded word never passes.
    if (r == (size_t)-1 || il) return "!";
    // iconv has lowered ol by what it wrote, so the difference is the length of the result.
    out.resize(out.size() - ol);
    return out;
  };
  // The u8 literals are UTF-8 whatever the encoding of plain literals. They name the file on disk
  // and the expected results, while the mailer is given plain ones.
  const char* utf8_name = reinterpret_cast<const char*>(u8"喆.txt");
  std::ofstream(dir_ + "/" + utf8_name, std::ios::binary) << "x";
  auto p = peer(false);
  ZYNS::CSendMail mail;
  mail.AddFilePath((win(dir_) + "\\" + "喆.txt").c_str());
  char title[32] = "喆报 日志";
  ZYNS::sMailInfo m = info(p->port());
  m.m_pcTitle = title;
  ASSERT_TRUE(mail.SendMail(m));
  ASSERT_FALSE(p->wait_line("CLOSED").empty());
  std::vector<std::string> msg = split_lines(read_all(dir_ + "/message.eml"));
  auto subj = std::find_if(msg.begin(), msg.end(), [](auto& l) { return l.rfind("Subject:", 0) == 0; });
  ASSERT_NE(subj, msg.end());
  EXPECT_EQ(strict(subj->substr(8)), reinterpret_cast<const char*>(u8"喆报 日志"));
  auto file = std::find_if(msg.begin(), msg.end(), [](auto& l) { return l.rfind("  filename=\"", 0) == 0; });
  ASSERT_NE(file, msg.end());
  // The 12 skips two spaces, filename= and the opening quote; the 13 leaves off the closing quote
  // too.
  EXPECT_EQ(strict(file->substr(12, file->size() - 13)), utf8_name);
}

TEST_F(MailTest, RefusalAtAnyStepIsFailure) {
  // The last column is what the peer would print had the client gone on: after a 535 to the
  // password, for example, no MAIL command may follow.
  struct { const char* step; const char* code; const char* never; } cases[] = {
      {"ehlo", "220", "CMD AUTH"},  {"pass", "535", "CMD MAIL"}, {"mail", "550", "CMD RCPT"},
      {"rcpt", "550", "CMD DATA"},  {"data", "554", "MESSAGE"},  {"end", "554", "CMD QUIT"},
  };
  for (auto& k : cases) {
    auto p = peer(false, {"--refuse", k.step, k.code});
    ZYNS::CSendMail mail;
    ZYNS::sMailInfo m = info(p->port());
    EXPECT_FALSE(mail.SendMail(m)) << k.step;
    ASSERT_FALSE(p->wait_line("CLOSED").empty()) << k.step;
    EXPECT_FALSE(saw(*p, k.never)) << k.step;
  }
}

TEST_F(MailTest, UntrustedCertificateStopsBeforeTheLogin) {
  unsetenv("SSL_CERT_FILE");
  // The server shows a certificate of the same authority as before. Only the trust is missing,
  // since nothing.pem is never created, so the session must end before user name or password is
  // sent.
  setenv("SSL_CERT_FILE", (dir_ + "/nothing.pem").c_str(), 1);
  auto p = peer(true);
  ZYNS::CSendMail mail;
  ZYNS::sMailInfo m = info(p->port());
  EXPECT_FALSE(mail.SendMail(m));
  ASSERT_FALSE(p->wait_line("CLOSED").empty());
  EXPECT_FALSE(saw(*p, "USER"));
  EXPECT_FALSE(saw(*p, "CMD AUTH"));
}

TEST_F(MailTest, LineBreaksInHeaderFieldsAndNullFieldsAreRefused) {
  auto p = peer(false);
  ZYNS::CSendMail mail;
  // Put into the message as it stands, the break would start a Bcc header of its own; the one in
  // bad_to would add a second RCPT command.
  char bad_subject[] = "hi\r\nBcc: x@y";
  char bad_to[] = "to@example.com>\r\nRCPT TO:<x@y";
  ZYNS::sMailInfo m = info(p->port());
  m.m_pcTitle = bad_subject;
  EXPECT_FALSE(mail.SendMail(m));
  // A fresh info() restores the previous field, so each attempt has just one fault.
  m = info(p->port());
  m.m_pcReceiver = bad_to;
  EXPECT_FALSE(mail.SendMail(m));
  m = info(p->port());
  m.m_pcBody = nullptr;
  EXPECT_FALSE(mail.SendMail(m));
  // Then a good one: the only session the server saw.
  m = info(p->port());
  EXPECT_TRUE(mail.SendMail(m));
  ASSERT_FALSE(p->wait_line("CLOSED").empty());
  EXPECT_EQ(p->lines()[0].rfind("CMD EHLO", 0), 0u);
  // The address occurs in both bad fields, so its absence shows that neither reached the server.
  EXPECT_FALSE(saw(*p, "x@y"));
}

}  // namespace
