// The orders and matches lists inside the trade main window of a session against the trading
// peer; order, match and cancel reports go through the push dispatch into the order store.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BroadcastHandler.h"
#include "BusyDlg.h"
#include "EntryFlowDlg.h"
#include "GDIMgr.h"
#include "MatchFlowDlg.h"
#include "ModifyOrderDlg.h"
#include "TipsHandler.h"
#include "main_answers.h"

namespace orders_test {

using namespace main_test;

inline COLORREF Theme(int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor(); }

// Push bodies of the session's account (Au(T+D): deferred; Au99.99: spot).
inline std::string OrderPush(const std::string& local, const std::string& status, int remain = 2,
                             const std::string& api = "onRecvRtnDeferOrder", const std::string& extra = "") {
  return "#ApiName=" + api + "#amount=2#buyOrSell=b#instID=Au(T+D)#localOrderNo=" + local +
         "#offSetFlag=0#orderNo=N" + local + "#price=421.5#remainAmount=" + std::to_string(remain) +
         "#status=" + status + "#applyTime=093015#" + extra;
}
inline std::string MatchPush(const std::string& local, const std::string& no, const std::string& api = "onRecvRtnDeferMatch",
                             const std::string& extra = "") {
  return "#ApiName=" + api + "#buyOrSell=b#instID=Au(T+D)#localOrderNo=" + local + "#matchNo=" + no +
         "#offsetFlag=0#orderNo=N" + local + "#price=421.5#volume=1#matchTime=093020#" + extra;
}
inline std::string CancelPush(const std::string& local) {
  return "#ApiName=onRecvRtnDeferOrderCancel#instID=Au(T+D)#localOrderNo=" + local + "#orderNo=N" + local +
         "#status=d#rspMsg=cancelled#";
}

// Answers the boxes and dialogs of a run in turn, as main_test::Answers does, but skips the
// tips dialog that a pushed tip pops up, and lets a test act on a dialog itself: act returns
// true when it handled the window.
class Answerer {
 public:
  using Act = std::function<bool(HWND)>;
  explicit Answerer(std::vector<int> answers, Act act = nullptr) : m_answers(std::move(answers)), m_act(std::move(act)) {
    Current() = this;
    m_timer = SetTimer(nullptr, 0, 10, &Answerer::Tick);
  }
  ~Answerer() {
    KillTimer(nullptr, m_timer);
    Current() = nullptr;
  }
  const std::vector<Shown>& shown() const { return m_shown; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& s : m_shown) out.push_back(s.text);
    return out;
  }

 private:
  static Answerer*& Current() {
    static Answerer* a = nullptr;
    return a;
  }
  static HWND Box() {
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid != GetCurrentProcessId() || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
      if (dynamic_cast<CTipsDlg*>(CWnd::FromHandlePermanent(h))) continue;
      return h;
    }
    return nullptr;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Answerer* self = Current();
    HWND box = Box();
    if (self && box) self->Step(box);
  }
  void Step(HWND box) {
    if (m_act && m_act(box)) return;
    if (box == m_last) return;  // still closing
    m_last = box;
    std::string text = ConfirmText(box);
    if (dynamic_cast<CConfirmDlg*>(CWnd::FromHandlePermanent(box)) == nullptr) text = BoxText(box);
    m_shown.push_back({BoxAnswerer::Text(box), text});
    int id = m_shown.size() <= m_answers.size() ? m_answers[m_shown.size() - 1] : (GetDlgItem(box, IDNO) ? IDNO : IDOK);
    if (id == -IDOK || id == -IDCANCEL) {  // tick "下次不再提醒" first
      ::SendMessageA(GetDlgItem(box, trade_ui::IDC_REMIND), BM_CLICK, 0, 0);
      id = -id;
    }
    Press(box, id);
  }

 public:
  // A button's click as the dialog gets it (a pushed tip may lie over the box).
  static void Press(HWND box, int id) {
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(box, id));
  }

 private:
  std::vector<int> m_answers;
  Act m_act;
  std::vector<Shown> m_shown;
  HWND m_last = nullptr;
  UINT_PTR m_timer;
};

class OrdersFolder : public MainFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    StartPeer({});
  }
  void TearDown() override {
    DestroyTradeMain();
    StopThreads();
    peer.reset();
    MainFolder::TearDown();
  }
  // The trading peer with these steps, a session and the window, with the switches of the lists.
  void StartPeer(std::vector<std::string> steps, const std::string& state = "", const std::string& info = "") {
    DestroyTradeMain();
    StopThreads();
    std::vector<std::string> args = {"set:U80101:no_affirm_rpt_num=0"};
    if (!state.empty()) {
      WriteFile("state.json", state);
      args.push_back("state:" + (dir / "state.json").string());
    }
    for (const std::string& s : steps) args.push_back(s);
    peer = std::make_unique<zytest::Peer>("trade_server.py", args);
    LogIn(*peer, 1, info);
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{{"MatchFlash", 1},
                                                                        {"AllMatchTime", 2},
                                                                        {"PartMatchTime", 2},
                                                                        {"CancelOrderConfirm", 0},
                                                                        {"ModifyOrderConfirm", 0},
                                                                        {"ActiveOrder", 1}})
      gSettingMgr.SetSystemInt(key, value);
    ASSERT_NE(Open(), nullptr);
  }
  CEntryFlowDlg* Orders() { return dynamic_cast<CEntryFlowDlg*>(GetTradeMainDlg()->GetChildWnd(11)); }
  CMatchFlowDlg* Matches() { return dynamic_cast<CMatchFlowDlg*>(GetTradeMainDlg()->GetChildWnd(12)); }
  static void Push(const std::string& body) { gBroadcastHandler.OnRevPacket(zytrade::Packet(body)); }
  size_t CountAtLeast(const std::string& code, size_t n) { return zytrade::CountAtLeast(*peer, code, n); }
  size_t Count(const std::string& code) { return zytrade::RecordsOf(*peer, code).size(); }
  std::vector<zytrade::Record> Of(const std::string& code) { return zytrade::RecordsOf(*peer, code); }
  // Keys of the rows from the top ("-" before a match row's key).
  static std::vector<std::string> Rows(CEntryFlowDlg* dlg) {
    std::vector<std::string> out;
    auto& list = dlg->GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) {
      const ZYNS::TreeNode* node = list.FindNode(i);
      const st_flow_item* item = dlg->GetRowItem(i);
      out.push_back(std::string(node && node->pParent ? "-" : "") + (item ? item->strKey : "?"));
    }
    return out;
  }
  static std::string Cell(ZYNS::CListControl& list, int row, const char* id) {
    return (LPCSTR)list.GetItemTextByID(row, id);
  }
  // Expands the top-level row by a click on its first cell.
  static void Expand(CEntryFlowDlg* dlg, int row) {
    auto& list = dlg->GetList();
    CRect r;
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    list.ClientToScreen(&r);
    hl::click(r.left + 6, (r.top + r.bottom) / 2);
    hl::pump();
  }
  static void Select(CEntryFlowDlg* dlg, std::vector<int> rows) {
    auto& list = dlg->GetList();
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    for (int r : rows) list.SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (!rows.empty()) list.SetSelectionMark(rows.front());
  }
  std::vector<ResultTip> Tips2() {
    std::vector<ResultTip> all, out;
    gTipsHandler.GetTips(all, 0);
    for (const ResultTip& t : all)
      if (t.nType == 2) out.push_back(t);
    return out;
  }
  std::unique_ptr<zytest::Peer> peer;
};

}  // namespace orders_test
