// The trade main window's children and commands of the query windows: bank transfers (child 16,
// commands 17 and 18).
#include <gtest/gtest.h>

#include <functional>

#include "BankTransfer.h"
#include "TradeModule.h"
#include "SPTransferFundDlg.h"
#include "TransferFundDlg.h"
#include "main_answers.h"

namespace main_test {
namespace {

// Runs inside a modal loop: the first shown dialog of this process that see() takes (true) is
// kept and closed with WM_CLOSE.
class ModalProbe {
 public:
  explicit ModalProbe(std::function<bool(CWnd*)> see) : m_see(std::move(see)) {
    Self() = this;
    m_timer = SetTimer(nullptr, 0, 20, &ModalProbe::Tick);
  }
  ~ModalProbe() {
    KillTimer(nullptr, m_timer);
    Self() = nullptr;
  }
  int seen = 0;

 private:
  static ModalProbe*& Self() {
    static ModalProbe* p = nullptr;
    return p;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalProbe* p = Self();
    if (!p) return;
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid != GetCurrentProcessId() || !IsWindowVisible(h)) continue;
      CWnd* w = CWnd::FromHandlePermanent(h);
      if (!w || w == p->m_closing || !p->m_see(w)) continue;
      ++p->seen;
      p->m_closing = w;
      w->PostMessage(WM_CLOSE);
      return;
    }
  }
  std::function<bool(CWnd*)> m_see;
  CWnd* m_closing = nullptr;
  UINT_PTR m_timer = 0;
};

inline std::string Caption(CWnd* w) {
  CString t;
  w->GetWindowText(t);
  return static_cast<LPCSTR>(t);
}

class Wiring : public MainFolder {
 protected:
  CTradeMainDlg* OpenAs(const std::string& area) {
    peer = std::make_unique<zytest::Peer>(
        "trade_server.py", std::vector<std::string>{"set:U80101:area_code=" + area, "set:U80101:no_affirm_rpt_num=0"});
    LogIn(*peer);
    return Open();
  }
  std::unique_ptr<zytest::Peer> peer;
};

TEST_F(Wiring, BankTransferChildAndCommands) {
  for (const char* area : {"bj", "spd"}) {
    SCOPED_TRACE(area);
    const bool spd = std::string(area) == "spd";
    CTradeMainDlg* main = OpenAs(area);
    ASSERT_NE(main, nullptr);
    // child 16: the card transfer page with both directions, a child of the trade main window
    CWndInfo* info = main->GetRegistry().Find(bank_transfer::CHILD_TRANSFER);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTemplateId(), (int)bank_transfer::IDD_TRANSFER);
    EXPECT_EQ(info->GetWndPtr(), nullptr);  // made on first use
    main->SendMessage(global_msg::popup_child_dlg, bank_transfer::CHILD_TRANSFER, 0);
    auto* page = dynamic_cast<CTransferFundDlg*>(info->GetWndPtr());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(::GetParent(page->m_hWnd), main->m_hWnd);
    EXPECT_EQ(page->GetMode(), CTransferFundDlg::MODE_BOTH);
    EXPECT_TRUE(PumpUntil([&] { return page->HandledJobs() >= 2; }));
    // menu commands 37 and 38 reach children 17 and 18: the modal transfer of the customer's kind
    for (auto [command, mode] : {std::pair<int, int>{37, 0}, {38, 1}}) {
      SCOPED_TRACE(command);
      std::string kind, title;
      int shownMode = -1;
      ModalProbe probe([&](CWnd* w) {
        if (auto* d = dynamic_cast<CSPTransferFundDlg*>(w)) {
          kind = "spd", shownMode = d->GetMode();
        } else if (auto* d = dynamic_cast<CTransferFundDlg*>(w); d && d != page) {
          kind = "card", shownMode = d->GetMode();
        } else {
          return false;
        }
        title = Caption(w);
        return true;
      });
      EXPECT_EQ(HandMenuCommand(command), 1);
      EXPECT_EQ(probe.seen, 1);
      EXPECT_EQ(kind, spd ? "spd" : "card");
      EXPECT_EQ(shownMode, mode);
      if (spd)
        EXPECT_EQ(title.rfind("浦发账户", 0), 0u) << title;
      else
        EXPECT_EQ(title, mode == 0 ? "入金" : "出金");
    }
    DestroyTradeMain();
    StopThreads();
  }
}

}  // namespace
}  // namespace main_test
