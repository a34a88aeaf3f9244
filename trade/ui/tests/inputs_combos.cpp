// The instrument picker (reload, kept and first selection, favourites changes, match as you
// type, Enter, the wheel), the session's instrument match and the data combos.
#include "CmbProcode.h"
#include "TradeContext.h"
#include "inputs_fixture.h"

namespace inputs_test {
namespace {

std::vector<std::string> Codes(const std::vector<InsInfo>& list) {
  std::vector<std::string> out;
  for (const InsInfo& i : list) out.push_back(i.strCode);
  return out;
}

std::vector<std::string> Items(CComboBox& box) {
  std::vector<std::string> out;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString t;
    box.GetLBText(i, t);
    out.push_back(t.GetString());
  }
  return out;
}

std::string Selected(CComboBox& box) {
  int i = box.GetCurSel();
  if (i < 0) return "(none)";
  CString t;
  box.GetLBText(i, t);
  return t.GetString();
}

class Combos : public InputsFolder {
 protected:
  void SetUp() override {
    InputsFolder::SetUp();
    ASSERT_TRUE(related.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd, nullptr));
    related.watch = {global_msg::exchange_sel_change};
  }
  void TearDown() override {
    related.DestroyWindow();
    InputsFolder::TearDown();
  }
  void Place(CComboBox& box, DWORD style, int id, int y = 20) {
    HWND h = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | style, 20, y, 160,
                             24, parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(box.SubclassWindow(h));
  }
  void PlacePicker(bool showEmpty = false) {
    Place(picker, CBS_DROPDOWN | CBS_AUTOHSCROLL, 500);
    picker.Init(1, MARKET_NONE, showEmpty, LOAD_ALL_INST, nullptr, &related, true);
  }
  std::vector<Notice> Picks() {
    hl::pump();
    std::vector<Notice> out = related.seen;
    related.seen.clear();
    return out;
  }
  HWND PickerEdit() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(picker.m_hWnd, &info);
    return info.hwndItem;
  }
  RecordingWnd related;
  CCmbProcode picker;
};

const std::vector<std::string> kFullList = {"Ag(T+D)", "Au99.99", "mAu(T+D)", "Au(T+D)", "Au99.95", "Pt99.95"};

TEST_F(Combos, SessionMatchFavouritesFirst) {
  std::vector<InsInfo> out;
  gTradeContext.GetMatchInst(out, 1, MARKET_NONE, "AU");
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"Au99.99", "mAu(T+D)", "Au(T+D)", "Au99.95"}));
  out.clear();
  gTradeContext.GetMatchInst(out, 1, MARKET_DEFER, "t+d");
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"Ag(T+D)", "mAu(T+D)", "Au(T+D)"}));
  out.clear();
  gTradeContext.GetMatchInst(out, 2, MARKET_NONE, "au");  // an exchange without instruments
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"Au99.99", "mAu(T+D)"}));
  out.clear();
  gTradeContext.GetMatchInst(out, 1, MARKET_NONE, "nothing");
  EXPECT_TRUE(out.empty());
}

TEST_F(Combos, ReloadSelectionsAndNotices) {
  PlacePicker(true);
  picker.SetCurInst(InsInfo("Au(T+D)", 1), false);
  Picks();
  picker.Reload(true);
  std::vector<std::string> items = Items(picker);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], "");
  EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.end()), kFullList);
  EXPECT_EQ(Selected(picker), "Au(T+D)");
  EXPECT_EQ(Picks(), (std::vector<Notice>{{global_msg::exchange_sel_change, 1, 1}}));
  RECT r;
  picker.GetDroppedControlRect(&r);
  EXPECT_GE(r.bottom - r.top, 100);  // the room added below the box holds several items
  picker.Reload(false);  // nothing kept: the first item, the empty one
  EXPECT_EQ(picker.GetCurSel(), 0);
  EXPECT_EQ(Picks(), (std::vector<Notice>{{global_msg::exchange_sel_change, 0, 6}}));
  picker.SetCurInst(InsInfo("Au99.99", 1), false);
  EXPECT_EQ(Selected(picker), "Au99.99");
  picker.SetCurInst(InsInfo("Au99.99", 2), false);  // another exchange: only the edit shows it
  EXPECT_EQ(picker.GetCurSel(), -1);
  EXPECT_EQ(Text(picker.m_hWnd), "Au99.99");
  for (const Notice& n : Picks()) EXPECT_EQ(n, (Notice{global_msg::exchange_sel_change, 0, 6}));  // no pick
  picker.SetCurInst(CString("Pt99.95"));
  EXPECT_EQ(Selected(picker), "Pt99.95");
  picker.SetCurInst(CString("nope"));
  EXPECT_EQ(Selected(picker), "Pt99.95");
  // Favourites changed: the current instrument stays.
  picker.SetCurInst(InsInfo("Au99.95", 1), false);
  WriteFile("Setting/VAVOptional.ini", "[info]\r\nAllColumnIDs=Pt99.95\xA1\xC4\r\nUserColumnIndexs=0\xA1\xC4\r\n");
  gSelInstMgr.Reload();
  ZYNS::clibc_mgr.Broadcast(global_msg::sel_inst_change, 0, 0, false);
  EXPECT_EQ(Items(picker)[1], "Pt99.95");
  EXPECT_EQ(Selected(picker), "Au99.95");
  EXPECT_EQ(picker.GetCurInst(), InsInfo("Au99.95", 1));
}

TEST_F(Combos, EmptyReferenceDataGivesAnEmptyList) {
  gSelInstMgr.Clear();
  gInstMgr.Clear();
  PlacePicker();
  picker.Reload(true);
  EXPECT_EQ(picker.GetCount(), 0);
  EXPECT_TRUE(Picks().empty());
  picker.SetExchange(7, MARKET_SPOT);  // an unknown exchange
  EXPECT_EQ(picker.GetCount(), 0);
  EXPECT_EQ(picker.onRecvExchangeSelChange(0, 0), 1);
}

TEST_F(Combos, MatchAsYouTypeAndEnter) {
  PlacePicker();
  picker.Reload(true);
  Picks();
  ::SetFocus(PickerEdit());
  hl::pump();
  hl::type_text("au");
  hl::pump();
  EXPECT_EQ(Items(picker), (std::vector<std::string>{"Au99.99", "mAu(T+D)", "Au(T+D)", "Au99.95"}));
  EXPECT_EQ(picker.GetCurSel(), 0);
  EXPECT_TRUE(picker.GetDroppedState());
  EXPECT_EQ(Text(picker.m_hWnd), "Au99.99");
  DWORD sel = picker.GetEditSel();
  EXPECT_EQ(LOWORD(sel), 2);
  EXPECT_EQ(HIWORD(sel), 7);
  std::vector<Notice> typed = Picks();
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed.front(), (Notice{global_msg::exchange_sel_change, 0, 6}));  // dependent selectors reset
  hl::press(VK_RETURN);
  hl::pump();
  EXPECT_EQ(picker.GetCurInst(), InsInfo("Au99.99", 1));
  std::vector<Notice> picked = Picks();
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(picked.back(), (Notice{global_msg::exchange_sel_change, 1, 0}));
}

TEST_F(Combos, BackspaceNeverCompletesAndNoMatchLeavesItEmpty) {
  PlacePicker();
  picker.Reload(true);
  ::SetFocus(PickerEdit());
  hl::pump();
  hl::type_text("zz");
  hl::pump();
  EXPECT_EQ(picker.GetCount(), 0);
  EXPECT_FALSE(picker.GetDroppedState());
  EXPECT_EQ(picker.GetCurSelInst(), InsInfo("zz", 0));
  picker.SetWindowText("");
  hl::type_text("Au9");
  hl::pump();
  EXPECT_EQ(Text(picker.m_hWnd), "Au99.99");
  hl::press(VK_BACK);  // deletes the completed remainder, completes nothing
  hl::pump();
  EXPECT_EQ(Text(picker.m_hWnd), "Au9");
  EXPECT_FALSE(picker.IsTyping());
  // A click on the box restores the full list and keeps the chosen instrument.
  picker.SetCurInst(InsInfo("Pt99.95", 1), false);
  EXPECT_EQ(picker.IsListOpenedByTyping(), 1);
  picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  picker.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  hl::pump();
  EXPECT_EQ(Items(picker), kFullList);
  EXPECT_EQ(Selected(picker), "Pt99.95");
}

TEST_F(Combos, WheelGoesToTheParent) {
  PlacePicker();
  picker.Reload(true);
  picker.SetCurInst(InsInfo("Au(T+D)", 1), false);
  parent.seen.clear();
  POINT c = Centre(picker.m_hWnd);
  c.y = 0;
  RECT r;
  picker.GetWindowRect(&r);
  hl::wheel(r.left + 20, r.top + 10, -120);
  hl::pump();
  EXPECT_TRUE(parent.Has(WM_MOUSEWHEEL));
  EXPECT_EQ(Selected(picker), "Au(T+D)");
}

TEST_F(Combos, TradeKindFilters) {
  CCmbTradeType kinds;
  Place(kinds, CBS_DROPDOWNLIST, 501);
  const struct {
    int filter;
    std::vector<std::string> items;
  } cases[] = {
      {MARKET_SPOT, {"", "现货买入", "现货卖出"}},
      {MARKET_DEFER, {"", "延期开多", "延期开空"}},
      {MARKET_FORWARD, {"", "远期买入", "远期卖出"}},
      {MARKET_NONE, {"", "现货买入", "现货卖出", "远期买入", "远期卖出", "延期开多", "延期开空"}},
      {3, {}},
  };
  for (const auto& c : cases) {
    kinds.SetMarketFilter(c.filter);
    kinds.InitData();
    EXPECT_EQ(Items(kinds), c.items) << c.filter;
  }
  kinds.SetMarketFilter(MARKET_SPOT);
  kinds.InitData();
  kinds.SendMessage(global_msg::exchange_sel_change, 0, 0);
  EXPECT_EQ(Items(kinds).size(), 7u);
  kinds.SendMessage(global_msg::exchange_sel_change, 1, MARKET_SPOT);
  EXPECT_EQ(Items(kinds).size(), 3u);
  EXPECT_EQ(std::string(kinds.GetItemDataString(1)), "4011");
}

TEST_F(Combos, VarietyCodeTableAndPriceTypes) {
  CCmbVariety variety;
  CCmbCodeTable codes;
  CCmbQtPriceType price;
  CCmbCompareType compare;
  Place(variety, CBS_DROPDOWNLIST, 502, 20);
  Place(codes, CBS_DROPDOWNLIST, 503, 60);
  Place(price, CBS_DROPDOWNLIST, 504, 100);
  Place(compare, CBS_DROPDOWNLIST, 505, 140);
  variety.InitCtrl(variety.m_hWnd);
  EXPECT_EQ(Items(variety), (std::vector<std::string>{"Au99.99", "Ag99.9"}));
  variety.SetShowEmptyItem(1);
  variety.InitData();
  EXPECT_EQ(Items(variety), (std::vector<std::string>{"", "Au99.99", "Ag99.9"}));
  EXPECT_EQ(std::string(variety.GetItemDataString(2)), "Ag99.9");

  codes.SetCodeType("take_way", true);
  codes.InitCtrl(codes.m_hWnd);
  EXPECT_EQ(Items(codes), (std::vector<std::string>{"", "自提", "托运"}));
  EXPECT_EQ(std::string(codes.GetCurCode()), "");
  codes.SetCurCode("2");
  EXPECT_EQ(Selected(codes), "托运");
  EXPECT_EQ(std::string(codes.GetCurCode()), "2");
  codes.SetCurCode("9");
  EXPECT_EQ(Selected(codes), "托运");

  price.InitCtrl(price.m_hWnd);
  EXPECT_EQ(Items(price), (std::vector<std::string>{"最新价", "卖一价", "买一价"}));
  EXPECT_EQ(price.GetCurPriceType(), 1);
  price.SetCurSel(1);
  EXPECT_EQ(price.GetCurPriceType(), 3);
  price.SetCurSel(-1);
  EXPECT_EQ(price.GetCurPriceType(), 24);
  price.SetSingleEmptyItem(true);
  price.InitData();
  EXPECT_EQ(Items(price), (std::vector<std::string>{""}));
  EXPECT_EQ(price.GetCurPriceType(), 24);
  parent.seen.clear();
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(504, CBN_SELCHANGE), reinterpret_cast<LPARAM>(price.m_hWnd));
  hl::pump();
  EXPECT_EQ(parent.Of(2028), (std::vector<Notice>{{2028, reinterpret_cast<WPARAM>(&price), 0}}));

  for (int code = 1; code <= 6; ++code) compare.AddCompareType(code - 1, code);
  EXPECT_EQ(Items(compare), (std::vector<std::string>{">=", "<=", "=", "<", ">", ""}));
  EXPECT_EQ(compare.GetCurCompareType(), 0);
  compare.SetCurSel(4);
  EXPECT_EQ(compare.GetCurCompareType(), 5);
}

}  // namespace
}  // namespace inputs_test
