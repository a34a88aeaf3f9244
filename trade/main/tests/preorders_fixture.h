// The pre-order list, setting and modify dialogs inside the trade main window of a session
// against the trading peer; quotations and trading states go into the quotation cache as the
// push dispatch hands them over, so that triggers fire through the work thread.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BroadcastPacket.h"
#include "GDIMgr.h"
#include "PreModifyDlg.h"
#include "PreOrderFlowDlg.h"
#include "PreOrderSettingDlg.h"
#include "QuotationMgr.h"
#include "OrderText.h"
#include "StopPLMgr.h"
#include "TabDlg.h"
#include "TipsHandler.h"
#include "main_answers.h"

namespace preorders_test {

using namespace main_test;

inline COLORREF Theme(int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor(); }

// Steps run in turn on the top shown dialog or box of this process while a modal loop runs.
// A step runs on a window whose caption is its own and that is not the window the step before
// acted on; it returns true when done. A window no step expects is recorded and dismissed (a
// dialog with Cancel, a box with No, else OK), so that a run always ends.
class Script {
 public:
  struct Step {
    std::string caption;
    std::function<bool(HWND)> act;
  };
  explicit Script(std::vector<Step> steps)
      : m_steps(std::move(steps)), m_answerer([this](HWND w) { return Tick(w); }) {}
  bool Done() const { return m_next == m_steps.size(); }
  const std::vector<Shown>& unexpected() const { return m_unexpected; }

  // The text of a box: a confirmation dialog's message or the longest static.
  static std::string Text(HWND box) {
    return dynamic_cast<CConfirmDlg*>(CWnd::FromHandlePermanent(box)) ? ConfirmText(box) : BoxText(box);
  }
  // A button's click as the dialog gets it, posted: the handler may run a modal loop.
  static void Press(HWND box, int id) {
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(box, id));
  }

 private:
  bool Tick(HWND w) {
    if (w == m_last) return false;
    const std::string caption = BoxAnswerer::Text(w);
    if (m_next < m_steps.size() && caption == m_steps[m_next].caption) {
      if (m_steps[m_next].act(w)) {
        m_last = w;
        ++m_next;
      }
      return false;
    }
    m_unexpected.push_back({caption, Text(w)});
    m_last = w;
    if (CWnd::FromHandlePermanent(w)) {  // a dialog of the module: closed without its action
      Press(w, IDCANCEL);
      return false;
    }
    for (int id : {IDNO, IDOK, IDCANCEL})
      if (::GetDlgItem(w, id)) {
        Press(w, id);
        break;
      }
    return false;
  }
  std::vector<Step> m_steps;
  size_t m_next = 0;
  HWND m_last = nullptr;
  std::vector<Shown> m_unexpected;
  BoxAnswerer m_answerer;
};

// A box step: keeps the text in *text and presses the button.
inline Script::Step Box(const std::string& caption, int id, std::string* text = nullptr) {
  return {caption, [id, text](HWND w) {
            if (text) *text = Script::Text(w);
            Script::Press(w, id);
            return true;
          }};
}

class PreOrdersFolder : public MainFolder {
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
  void StartPeer(std::vector<std::string> steps) {
    DestroyTradeMain();
    StopThreads();
    std::vector<std::string> args = {"set:U80101:no_affirm_rpt_num=0"};
    for (const std::string& s : steps) args.push_back(s);
    peer = std::make_unique<zytest::Peer>("trade_server.py", args);
    LogIn(*peer);
    for (auto [key, value] : std::vector<std::pair<const char*, int>>{{"PreOrderConfirm", 0},
                                                                        {"ActiveOrder", 1},
                                                                        {"checkAskCreatePreorder", 0},
                                                                        {"TipsAndFeedBackOrderSucceed", 0},
                                                                        {"TipsAndFeedBackOrderFail", 0}})
      gSettingMgr.SetSystemInt(key, value);
    gQuotationMgr.Clear();
    gPreOrderMgr.Clear();
    ASSERT_NE(Open(), nullptr);
  }
  CPreOrderFlowDlg* List() {
    CTradeMainDlg* main = GetTradeMainDlg();
    return main ? dynamic_cast<CPreOrderFlowDlg*>(main->GetChildWnd(13)) : nullptr;
  }
  // Selects the list's page in its tab dialog.
  void ShowListTab() {
    auto* tab = dynamic_cast<CTabDlg*>(CWnd::FromHandlePermanent(::GetParent(List()->m_hWnd)));
    ASSERT_NE(tab, nullptr);
    for (int i = 0; i < tab->GetPageCount(); ++i) {
      auto* p = dynamic_cast<CMyTabPage*>(tab->Strip().GetPage(i));
      if (p && reinterpret_cast<CWnd*>(p->GetData()) == List()) tab->SelectPage(i);
    }
    hl::pump();
  }
  // A quotation of the instrument by named fields, as the push dispatch hands it over.
  static void Quote(const std::string& code, std::initializer_list<std::pair<const char*, std::string>> fields) {
    CBroadcastPacket p;
    p.SetValue("instID", code);
    for (const auto& kv : fields) p.SetValue(kv.first, kv.second);
    gQuotationMgr.UpdateQuotation(p);
  }
  static void State(const std::string& code, const std::string& state) {
    InstStateInfo s;
    s.instID = code;
    s.tradeState = state;
    gQuotationMgr.UpdateInstState(s);
  }
  // An order template of Au(T+D) (tick 0.01): direction 1 buy, 2 sell; kind 3 open.
  static OrderCommon Order(int direction = 1, int kind = 3, double price = 300, int amount = 2) {
    OrderCommon o;
    o.insInfo = InsInfo("Au(T+D)", 1);
    o.tradeType = TradeType(direction, kind);
    o.dPrice = price;
    o.nAmount = amount;
    o.strOrderType = "0";
    return o;
  }
  static PreOrderInfo Manual(int direction = 1) {
    PreOrderInfo p;
    p.nKind = PreOrderInfo::KIND_HAND;
    p.order = Order(direction);
    p.strTime = "10:11:12";
    return p;
  }
  static PreOrderInfo Cond(double trigger, int compare) {
    PreOrderInfo p = Manual();
    p.nKind = PreOrderInfo::KIND_COND;
    p.cond.nTriggerPriceKind = 1;
    p.cond.dTriggerPrice = trigger;
    p.cond.nCompare = compare;
    return p;
  }
  // A stop pre-order (1 stop-loss, 2 take-profit) of the match, closing a position of the
  // opposite side: direction 2 closes a long one.
  static PreOrderInfo Stop(int kind, int direction, const std::string& match, double trigger, int compare,
                           int ticks = 0, int triggerKind = 1) {
    PreOrderInfo p = Manual(direction);
    p.nKind = kind;
    p.order.tradeType = TradeType(direction, 4);
    p.cond.nTriggerPriceKind = triggerKind;
    p.cond.dTriggerPrice = trigger;
    p.cond.nCompare = compare;
    p.cond.nOrderPriceKind = 1;
    p.cond.nTicks = ticks;
    p.cond.bLong = direction == 2;
    p.cond.SetRelateMatchNo(match);
    return p;
  }
  static int StateOf(int id) {
    PreOrderInfo p;
    return gPreOrderMgr.GetPreOrder(id, p) ? p.nState : -1;
  }
  // Row ids from the top.
  std::vector<int> Rows() {
    std::vector<int> out;
    CPreOrderFlowDlg* dlg = List();
    for (int i = 0; dlg && i < dlg->List().GetItemCount(); ++i) out.push_back(dlg->GetRowId(i));
    return out;
  }
  std::string Cell(int row, const char* id) { return (LPCSTR)List()->List().GetItemTextByID(row, id); }
  void Select(std::vector<int> rows) {
    auto& list = List()->List();
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int r : rows) list.SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(rows.empty() ? -1 : rows.front());
  }
  size_t CountAtLeast(const std::string& code, size_t n) { return zytrade::CountAtLeast(*peer, code, n); }
  size_t Count(const std::string& code) { return zytrade::RecordsOf(*peer, code).size(); }
  std::vector<zytrade::Record> Of(const std::string& code) { return zytrade::RecordsOf(*peer, code); }
  // The order requests (400101) the peer saw since the last call, up to a storage query sent
  // now, which marks the end: the requests of sends that are over are all there.
  std::vector<zytrade::Record> UntilMarker() {
    Req102002 req;
    Rsp102002 rsp;
    gTradeHandler.QueryStorage(req, rsp, 3);
    ++m_markers;
    std::vector<zytrade::Record> out;
    for (int i = 0; i < 3000; ++i) {
      std::vector<zytrade::Record> recs = zytrade::Records(*peer);
      int markers = 0;
      for (const zytrade::Record& r : recs) markers += r.exch_code == "102002";
      if (markers == m_markers) {
        int seen = 0;  // those after the marker before
        for (const zytrade::Record& r : recs) {
          seen += r.exch_code == "102002";
          if (r.exch_code == "400101" && seen == m_markers - 1) out.push_back(r);
        }
        return out;
      }
      Sleep(20);
    }
    ADD_FAILURE() << "no marker";
    return out;
  }
  std::unique_ptr<zytest::Peer> peer;
  int m_markers = 0;
};

}  // namespace preorders_test
