// The bank transfer dialogs against the trading-server peer: a private folder with the shipped
// column files, a bank certificate made with openssl, a logged-in customer of bank 0001, the
// module's job queue started, the peer answering from a state file the test rewrites, and a
// message-box answerer that answers every box (and web page) once and keeps its texts.
#pragma once
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CcJSON.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "GDIMgr.h"
#include "LanguageMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "TradeJob.h"
#include "query_fixture.h"

namespace zybank {

namespace hl = plat::headless;

// The first shown top-level dialog of this process that the predicate accepts, or null.
template <class Pred>
HWND FindDialog(Pred pred) {
  for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(h) && pred(h)) return h;
  }
  return nullptr;
}

// One shown box (or dialog) as the answerer saw it.
struct Box {
  std::string caption, text;
};

// Answers every top-level dialog of the thread once: Yes where there is one (No when told),
// else OK; the web dialog is closed. Records what it answered.
class Boxes {
 public:
  explicit Boxes(bool yes = true) : m_bYes(yes) {
    Self() = this;
    m_timer = SetTimer(nullptr, 0, 10, &Boxes::Tick);
  }
  ~Boxes() {
    KillTimer(nullptr, m_timer);
    Self() = nullptr;
  }
  std::vector<Box> seen;
  int webPages = 0;
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Box& b : seen) out.push_back(b.text);
    return out;
  }

 private:
  static Boxes*& Self() {
    static Boxes* p = nullptr;
    return p;
  }
  static std::string Text(HWND w) {
    char t[512] = {};
    GetWindowTextA(w, t, sizeof t);
    return t;
  }
  // The web dialog: its browser control, or no button of a box and none of the tested dialogs.
  static bool IsWebPage(HWND h) {
    if (GetDlgItem(h, 1234)) return true;
    return !GetDlgItem(h, IDYES) && !GetDlgItem(h, IDOK) && !GetDlgItem(h, 1139) && !GetDlgItem(h, 1100);
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Boxes* self = Self();
    if (!self) return;
    HWND box = FindDialog([self](HWND h) {
      return !self->m_done.count(h) && (IsWebPage(h) || GetDlgItem(h, IDYES) ||
                                        (GetDlgItem(h, IDOK) && GetDlgItem(h, 0xFFFF) && !GetDlgItem(h, 1139)));
    });
    if (!box) return;
    const std::string caption = Text(box);
    HWND yes = GetDlgItem(box, IDYES), no = GetDlgItem(box, IDNO), ok = GetDlgItem(box, IDOK);
    if (IsWebPage(box)) {
      self->m_done.insert(box);
      ++self->webPages;
      PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (!yes && !ok) return;  // not a message box (the tested dialog itself)
    self->m_done.insert(box);
    self->seen.push_back({caption, Text(GetDlgItem(box, 0xFFFF))});
    const int id = yes ? (self->m_bYes ? IDYES : IDNO) : IDOK;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(id == IDYES ? yes : id == IDNO ? no : ok));
  }
  bool m_bYes;
  std::set<HWND> m_done;
  UINT_PTR m_timer;
};

// A realistic fund answer and the customer of bank 0001 (user id not starting with 0).
class BankFolder : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    gOtherCfgMgr.Load();  // the bank list, as the module start-up reads it
    MakeCertificate();
    statePath = (dir / "state.json").string();
    WriteState("{}");
    gThreadedJobQ.Start();
  }
  void TearDown() override {
    gSystemParamMgr.Clear();
    gCodeTableMgr.Clear();
    gCustomInfo.Clear();
    peer.reset();
    QueryFolder::TearDown();
  }
  // Replaced whole (written aside, then renamed): the peer may be reading it for a late request.
  void WriteState(const std::string& json) {
    const std::string part = statePath + ".part";
    { std::ofstream(part) << json; }
    std::filesystem::rename(part, statePath);
  }
  // The peer answering from the state file; the code table and the fund record from it.
  void StartPeer(const std::string& area = "") {
    peer = std::make_unique<zytest::Peer>("trade_server.py", std::vector<std::string>{"state:" + statePath});
    ConfigurePeer(*peer);
    Login("1100000002", area);
    gLanguageMgr.LoadTexts();
    gCodeTableMgr.Clear();
    ASSERT_TRUE(gCodeTableMgr.LoadFromServer());
    Req102001 req;
    Rsp102001 rsp;
    ASSERT_EQ(gTradeHandler.QueryFund(req, rsp, 3), 0);
    NewRequests();
  }
  static void Login(const std::string& user, const std::string& area = "") {
    RspU80101 login;
    login.user_id = user;
    login.branch_id = "B0101";
    login.exch_date = "20261217";
    login.area_code = area;
    gTradeContext.SetLoginAnswer(login);
  }
  // An RSA key and its self-signed certificate under Cert\ (the deployment's bank certificate).
  void MakeCertificate() {
    std::filesystem::create_directories(dir / "Cert");
    keyPath = (dir / "bank_key.pem").string();
    certPath = (dir / "Cert" / "ncpsC00000000C01.crt").string();
    const std::string cmd = "openssl req -x509 -newkey rsa:1024 -nodes -keyout '" + keyPath + "' -out '" + certPath +
                            "' -days 2 -subj /CN=ncps-test-bank >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The plain text of an upper-case hexadecimal PKCS#1 v1.5 cipher of the test key ("?" when
  // it does not decrypt).
  std::string Decrypt(const std::string& hex) {
    FILE* f = std::fopen(keyPath.c_str(), "r");
    if (!f) return "?";
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!key) return "?";
    std::vector<unsigned char> cipher;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) cipher.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::string out = "?";
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    std::vector<unsigned char> plain(512);
    size_t len = plain.size();
    if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
        EVP_PKEY_decrypt(ctx, plain.data(), &len, cipher.data(), cipher.size()) > 0)
      out.assign(reinterpret_cast<char*>(plain.data()), len);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
  }
  std::vector<zytrade::Record> Records() { return zytrade::Records(*peer); }
  // The requests since the last call: at least `expected` of them are waited for, then a marker
  // request (903001 of a made-up id) is sent and its record awaited, so that every request sent
  // before it has been read too; the marker is left out.
  std::vector<zytrade::Record> NewRequests(size_t expected = 0) {
    if (expected) peer->wait_count("REC ", seen + expected);
    Req903001 mark{"SyncMark" + std::to_string(++marks)};
    RspTable rsp;
    gTradeHandler.QuerySystemPara(mark, rsp, 3);
    peer->wait_count(mark.para_id, 1);
    auto all = Records();
    std::vector<zytrade::Record> out;
    for (size_t i = seen; i < all.size(); ++i)
      if (all[i].json.find("SyncMark") == std::string::npos) out.push_back(all[i]);
    seen = all.size();
    return out;
  }
  static std::vector<std::string> Codes(const std::vector<zytrade::Record>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs) out.push_back(r.exch_code);
    return out;
  }
  static const zytrade::Record* Find(const std::vector<zytrade::Record>& recs, const std::string& code) {
    for (const auto& r : recs)
      if (r.exch_code == code) return &r;
    return nullptr;
  }
  static std::string Member(const zytrade::Record& r, const char* name) { return zyquery::Member(r, name); }
  static std::string Text(CWnd* dlg, UINT id) {
    CString t;
    if (CWnd* w = dlg->GetDlgItem(static_cast<int>(id))) w->GetWindowText(t);
    return static_cast<LPCSTR>(t);
  }
  static bool Enabled(CWnd* dlg, UINT id) { return dlg->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; }
  static void Click(CWnd* dlg, UINT id) {
    CWnd* w = dlg->GetDlgItem(static_cast<int>(id));
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w ? w->m_hWnd : nullptr));
  }

  std::unique_ptr<zytest::Peer> peer;
  std::string statePath, keyPath, certPath;
  size_t seen = 0;
  int marks = 0;
};

}  // namespace zybank
