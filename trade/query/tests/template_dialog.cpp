// The template-driven query dialog against the trading-server peer: controls by type, presets by
// query name, conditions and the date check, the registry entry, the fee-code link, the bulletin
// query with its detail view and the forced-close order query.
#include <gtest/gtest.h>
#include <plat/afx_menu.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <filesystem>
#include <fstream>

#include "BaseDateTimeCtrl.h"
#include "BaseEdit.h"
#include "CcJSON.h"
#include "CmbProcode.h"
#include "CodeTableMgr.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "MemberNoticeDetailsDlg.h"
#include "ModeQueryDlg.h"
#include "SeqNumHander.h"
#include "SelInstMgr.h"
#include "TradeContext.h"
#include "VarietyMgr.h"
#include "WndInfo.h"
#include "ZYControlsApp.h"
#include "query_fixture.h"
#include "scribex.h"

namespace {

namespace hl = plat::headless;
using zyquery::MainWnd;
using zyquery::Member;
using zyquery::QueryDef;
using zyquery::Strings;

// Label and input of one condition.
std::vector<Strings> Pair(const std::string& caption, const std::string& type, const std::string& field) {
  // Both entries carry the same field name. The label has the caption and the static type, the
  // input has its own type and no caption. A pair fills two neighbouring slots in the flattened
  // list, so pair n starts at index 2n, and the control ids follow from that.
  return {{field, caption, "mode_ctrl_static", "", ""}, {field, "", type, "", ""}};
}

// Flattens the pairs into one input list in the given order and builds one column per id. The
// order of the pairs matters to callers, because the tests expect an input's id to be 100 plus the
// index of its pair's first entry.
QueryDef Def(const std::string& name, const std::string& title, std::vector<std::vector<Strings>> pairs,
             Strings ids = {"num", "order_no", "prod_code", "exch_code", "entr_amount"}) {
  QueryDef d;
  d.name = name;
  for (auto& p : pairs)
    for (auto& e : p) d.inputs.push_back(e);
  d.ids = ids;
  // Titles, aligns and formats run parallel to ids. A test that replaces one of these lists has to
  // keep the same length, as the entrust history test does with five formats for five ids.
  for (const std::string& id : ids) d.titles.push_back(id == "num" ? "序号" : id);
  d.aligns = Strings(ids.size(), "0");
  d.formats = Strings(ids.size(), "");
  (void)title;
  return d;
}

// The definition text puts the name as the title too; a definition with its own title.
std::string WithTitle(QueryDef d, const std::string& title) {
  // The head is replaced by its length and not searched for, so this relies on Text() starting
  // with the name twice, each followed by the level 2 separator. A change to the layout of the
  // definition text has to be followed here.
  std::string text = d.Text();
  const std::string head = d.name + RESULT_SEP_LEVEL2 + d.name + RESULT_SEP_LEVEL2;
  return text.replace(0, head.size(), d.name + RESULT_SEP_LEVEL2 + title + RESULT_SEP_LEVEL2);
}

// In this order the first entries have the indexes 0, 2, 4 and 6, so start_date gets id 100, which
// is also the id of the query button, and end_date gets 102. The entrust history test depends on
// that clash.
std::vector<std::vector<Strings>> DatesAndProducts() {
  return {Pair("开始日期", "mode_ctrl_datetime", "start_date"), Pair("结束日期", "mode_ctrl_datetime", "end_date"),
          Pair("交易类型", "mode_ctrl_combox", "exch_code"), Pair("合约代码", "mode_ctrl_combox_prod_code", "prod_code")};
}

// Answers the next shown dialog of this process other than the ones given: step gets it on a
// timer of the modal loop and returns true once it has answered.
class Answerer {
 public:
  // A timer callback gets no user pointer, so the skip list and the step live in function-local
  // statics. Two Answerers must therefore not be alive at once: the later one would replace the
  // step of the earlier. The timer belongs to no window, so whichever message loop runs on this
  // thread dispatches it, including the loop of a modal dialog.
  Answerer(std::vector<HWND> skip, std::function<bool(HWND)> step) {
    Skip() = std::move(skip);
    Step() = std::move(step);
    m_timer = ::SetTimer(nullptr, 0, 10, &Answerer::Tick);
  }
  // The steps capture locals of the test by reference. Stopping the timer and dropping the step
  // here keeps a late tick from calling into a stack frame that is gone.
  ~Answerer() {
    ::KillTimer(nullptr, m_timer);
    Step() = nullptr;
  }

 private:
  static std::vector<HWND>& Skip() {
    static std::vector<HWND> v;
    return v;
  }
  static std::function<bool(HWND)>& Step() {
    static std::function<bool(HWND)> f;
    return f;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    // Message boxes and dialogs share the window class #32770, so this walk over the top-level
    // windows finds both kinds. Other programs have windows of that class too, hence the process
    // check below.
    for (HWND h = ::FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = ::FindWindowExA(nullptr, h, "#32770", nullptr)) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(h, &pid);
      if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(h)) continue;
      // The query dialog under test is itself of this class and would be taken for the box it
      // opens if the caller did not list it.
      if (std::find(Skip().begin(), Skip().end(), h) != Skip().end()) continue;
      // A step that returns false stays armed and is tried again on the next tick. One that
      // returns true is dropped, so a box still closing is not answered twice. Either way one tick
      // looks at no more than one matching dialog.
      if (Step() && Step()(h)) Step() = nullptr;
      return;
    }
  }
  UINT_PTR m_timer;
};

std::string Text(HWND wnd) {
  // The zeroed buffer makes the result an empty string when the window does not exist, so callers
  // may pass the result of GetDlgItem unchecked. Texts longer than 4095 bytes are cut.
  char t[4096] = {};
  ::GetWindowTextA(wnd, t, sizeof t);
  return t;
}

class TemplateQuery : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    gLanguageMgr.LoadTexts();
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
    // Makes main the trade main window. The forced-close test later reads main.settings to see
    // which column setting the dialog asked it to open.
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
  }
  void TearDown() override {
    // The query dialog has main as its parent, so it goes first, while main still exists. The
    // code, instrument and variety managers are globals that outlive the fixture; without the
    // Clear calls their rows would reach the next test.
    Close();
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    hl::pump();
    gCodeTableMgr.Clear();
    gSelInstMgr.Clear();
    gInstMgr.Clear();
    gVarietyMgr.Clear();
    QueryFolder::TearDown();
  }
  // QueryFrame.ini from definition texts.
  void WriteTexts(const Strings& texts) {
    // The definitions go into a single ini value, joined by the level 0 separator. Init then loads
    // the new file, so this has to run before a dialog looks its definition up. A failed assertion
    // leaves this helper, not the calling test.
    WriteFile("Setting/QueryFrame.ini", "[info]\r\nquery_list_table=" + zyquery::Join(texts, RESULT_SEP_LEVEL0) + "\r\n");
    ASSERT_TRUE(CQueryModeMgr::GetInstance().Init());
  }
  // The peer with flow rows for the entrust history; the reference data downloaded from it.
  void StartPeer() {
    statePath = (dir / "state.json").string();
    // The stream is a temporary that closes at the end of the statement, so the state file is
    // complete on disk before the peer is started with its path.
    std::ofstream(statePath)
        << R"j({"flow":{"AcctEntrFlowHis":[)j"
           R"j({"order_no":"A1215000101","prod_code":"Au(T+D)","exch_code":"4041","entr_amount":"2"},)j"
           R"j({"order_no":"A1216000123","prod_code":"Ag(T+D)","exch_code":"4042","entr_amount":"15"}]}})j";
    peer = std::make_unique<zytest::Peer>("trade_server.py", std::vector<std::string>{"state:" + statePath});
    ConfigurePeer(*peer);
    zytrade::SetArea("");
    gTradeContext.SetLastExchDate("20261216");
    gCodeTableMgr.Clear();
    // The reference data comes from the peer just started, so the combos in the tests show its
    // codes, varieties and instruments. Tests therefore call StartPeer before they open a dialog
    // that depends on those lists.
    ASSERT_TRUE(gCodeTableMgr.LoadFromServer());
    ASSERT_TRUE(gVarietyMgr.LoadFromServer());
    ASSERT_TRUE(gInstMgr.LoadFromServer());
    // The literals are split after \xC4 on purpose: a hex escape takes in as many hex digits as
    // follow, so the A of "Ag" or the digit 1 would otherwise become part of the escape.
    WriteFile("Setting/VAVOptional.ini",
              "[info]\r\nAllColumnIDs=Au(T+D)\xA1\xC4" "Ag(T+D)\xA1\xC4\r\nUserColumnIndexs=0\xA1\xC4" "1\xA1\xC4\r\n");
    gSelInstMgr.Reload();
    peer->wait_count("REC ", 3);  // the code table, the varieties and the instruments
    // The baseline is taken after the three downloads have been recorded. If it were taken
    // earlier, a late download would count as a request of the query under test.
    seen = zytrade::Records(*peer).size();
  }
  template <class T>
  T& Show(std::unique_ptr<T> d) {
    // This has to be EXPECT and not ASSERT, because a fatal assertion returns without a value and
    // this function returns a reference.
    EXPECT_TRUE(d->Create(CModeQueryDlg::IDD, &main));
    hl::pump();
    d->SetWindowPos(nullptr, 0, 0, 900, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    d->ShowWindow(SW_SHOW);
    hl::pump();
    // The reference is taken before the move and stays valid, since moving the pointer does not
    // move the dialog. It also keeps the derived type T, while dlg holds the base type. Assigning
    // to dlg deletes a dialog still held there, so a test that opens several calls Close in
    // between.
    T& ref = *d;
    dlg = std::move(d);
    return ref;
  }
  CModeQueryDlg& Open(const std::string& name) { return Show(std::make_unique<CModeQueryDlg>(name, nullptr)); }
  void Close() {
    // A test may have destroyed the window already, or may not have opened one. The object is
    // released after the pump, so messages still queued for the dialog are handled while it
    // exists.
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    hl::pump();
    dlg.reset();
  }
  std::vector<zytrade::Record> NewRequests(size_t expected = 1) { return zyquery::NewRecords(*peer, seen, expected); }
  // Clicks the query button through WM_COMMAND; the text of a box it shows (answered).
  std::string Query(CModeQueryDlg& d, UINT id = CQueryBaseDlg::IDC_QUERY) {
    // Stays empty when no box appears, so a result of "" tells the caller that the query ran
    // without a notice.
    std::string notice;
    // SendMessage does not return while the box is open. The timer therefore has to be set up
    // beforehand, and it fires inside the modal loop of the box.
    Answerer answer({d.m_hWnd, main.m_hWnd}, [&](HWND box) {
      // 0xFFFF is the id that a message box gives to its text.
      notice = Text(::GetDlgItem(box, 0xFFFF));
      hl::press(VK_RETURN);
      return true;
    });
    CWnd* ctl = d.GetDlgItem(id);
    // As with a real click, lParam carries the handle of the control. The id alone would not do,
    // because the first condition input can share it with the query button.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl ? ctl->m_hWnd : nullptr));
    hl::pump();
    return notice;
  }
  static CDateTimeCtrl* Date(CModeQueryDlg& d, const char* field) {
    // Gives null both for a field without a control and for a control that is not a date picker.
    CModeQueryDlg::CtrlBinding* b = d.FindControl(field);
    return b ? dynamic_cast<CDateTimeCtrl*>(b->wnd.get()) : nullptr;
  }
  static void SetDate(CModeQueryDlg& d, const char* field, int y, int m, int day) {
    CTime t(y, m, day, 0, 0, 0);
    // The fatal assertion leaves SetDate before the pointer is used, but the calling test goes on
    // with the old date.
    ASSERT_NE(Date(d, field), nullptr);
    Date(d, field)->SetTime(&t);
  }
  // Reads from the dialog last passed to Show. A dialog created through the registry is not held
  // in dlg, so the registry test reads its list directly.
  std::string Cell(int row, const char* id) { return static_cast<LPCSTR>(dlg->GetList().GetItemTextByID(row, id)); }

  MainWnd main;
  // Members are destroyed in reverse order, so a dialog still held goes before the peer and before
  // main, its parent.
  std::unique_ptr<zytest::Peer> peer;
  std::unique_ptr<CModeQueryDlg> dlg;
  std::string statePath;
  size_t seen = 0;
};

// ---- controls by type --------------------------------------------------------------------

TEST_F(TemplateQuery, ControlTypesClassesStylesSizesAndIds) {
  // Each row is created with id 7. The labels are expected to drop it for 0xFFFF, while the inputs
  // keep it. The rows in capitals show that the type is matched without regard to case.
  const struct {
    const char* type;
    const char* field;
    const char* cls;  // the window class
    DWORD style;      // bits that must be set
    int cx, cy;
    int id;
  } cases[] = {
      {"mode_ctrl_static", "", "Static", SS_RIGHT | WS_VISIBLE, 90, 30, 0xFFFF},
      {"MODE_CTRL_STATIC", "", "Static", SS_RIGHT, 90, 30, 0xFFFF},
      {"mode_ctrl_combox", "exch_code", "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 130, 200, 7},
      {"mode_ctrl_combox", "fee_code", "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 130, 200, 7},
      {"MODE_CTRL_EDIT", "order_no", "Edit", WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE, 130, 30, 7},
      {"mode_ctrl_datetime", "start_date", "SysDateTimePick32", WS_VISIBLE, 130, 30, 7},
      {"mode_ctrl_combox_prod_code", "prod_code", "ComboBox", CBS_DROPDOWN | CBS_SORT | WS_TABSTOP, 130,
       200, 7},
      {"mode_ctrl_combox_td_prod_code", "prod_code", "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 130, 200, 7},
      {"mode_ctrl_combox_variety", "variety_id", "ComboBox", CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, 130, 200, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.field);
    std::unique_ptr<CWnd> w(CreateImpControl(&main, 7, "开始日期", c.type, c.field));
    ASSERT_NE(w, nullptr);
    char cls[64] = {};
    ::GetClassNameA(w->m_hWnd, cls, sizeof cls);
    // Window class names are not case-sensitive, and GetClassName returns the spelling used at
    // registration, so the comparison ignores case.
    EXPECT_STRCASEEQ(cls, c.cls);
    EXPECT_EQ(w->GetStyle() & c.style, c.style);
    // Checked for every row, since the combo rows and the second static row do not list WS_VISIBLE
    // among their own bits.
    EXPECT_EQ(w->GetStyle() & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
    CRect r;
    w->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), c.cx);
    if (std::string(cls) != "ComboBox") EXPECT_EQ(r.Height(), c.cy);  // a combo's height is its edit's
    EXPECT_EQ(::GetDlgCtrlID(w->m_hWnd), c.id);
    w->DestroyWindow();
  }
  // the class of the control object by type and field
  std::unique_ptr<CWnd> kinds(CreateImpControl(&main, 1, "", "mode_ctrl_combox", "EXCH_CODE"));
  // The same type gives different classes depending on the field: exch_code gets the trade type
  // combo, fee_code a code table combo. The capitals show that the field is matched without regard
  // to case too.
  EXPECT_NE(dynamic_cast<CCmbTradeType*>(kinds.get()), nullptr);
  std::unique_ptr<CWnd> codes(CreateImpControl(&main, 1, "", "mode_ctrl_combox", "fee_code"));
  EXPECT_NE(dynamic_cast<CCmbCodeTable*>(codes.get()), nullptr);
  std::unique_ptr<CWnd> edit(CreateImpControl(&main, 1, "", "mode_ctrl_edit", "order_no"));
  EXPECT_NE(dynamic_cast<ZYNS::CLimitInputEdit*>(edit.get()), nullptr);
  EXPECT_EQ(edit->GetExStyle() & WS_EX_CLIENTEDGE, 0u);  // the skinned border replaces the client edge
  std::unique_ptr<CWnd> date(CreateImpControl(&main, 1, "", "mode_ctrl_datetime", ""));
  EXPECT_NE(dynamic_cast<ZYNS::CBaseDateTimeCtrl*>(date.get()), nullptr);
  std::unique_ptr<CWnd> variety(CreateImpControl(&main, 1, "", "mode_ctrl_combox_variety", ""));
  EXPECT_NE(dynamic_cast<CCmbVariety*>(variety.get()), nullptr);
  // The windows are destroyed while their control objects still exist; the unique pointers delete
  // the objects at the end of the test.
  for (CWnd* w : {kinds.get(), codes.get(), edit.get(), date.get(), variety.get()}) w->DestroyWindow();

  // The capture starts here, so the one expected line can come only from the unknown type below.
  // Such a type gives a null pointer and a log entry, which callers of CreateImpControl have to
  // allow for.
  sxl::Capture log(1);
  EXPECT_EQ(CreateImpControl(&main, 1, "", "mode_ctrl_checkbox", "x"), nullptr);
  EXPECT_EQ(log.count("模板查询窗口创建控件：[mode_ctrl_checkbox]未定义控件!", "sys"), 1);
}

TEST_F(TemplateQuery, OrderNumberEditsTakeLettersAndDigitsUpToTheirLength) {
  // The rows sit on both sides of each limit: order_no and match_no take 16 characters and refuse
  // 17, local_order_no takes 14 and refuses 15. Hyphen and underscore are refused in order_no,
  // while remark accepts hyphen, blank and point.
  const struct {
    const char* field;
    const char* text;
    bool valid;
  } cases[] = {
      {"order_no", "A1216000123", true},        {"order_no", "A1b2C3d4E5f6G7h8", true},
      {"order_no", "A1b2C3d4E5f6G7h8i", false}, {"order_no", "A12-16", false},
      {"order_no", "A12_16", false},            {"match_no", "M1b2C3d4E5f6G7h8", true},
      {"match_no", "M1b2C3d4E5f6G7h89", false}, {"LOCAL_ORDER_NO", "10000001234567", true},
      {"local_order_no", "100000012345678", false}, {"remark", "a-b 1.2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    std::unique_ptr<CWnd> w(CreateImpControl(&main, 9, "", "mode_ctrl_edit", c.field));
    ASSERT_NE(w, nullptr);
    auto* e = dynamic_cast<ZYNS::CLimitInputEdit*>(w.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->IsInputValid(c.text) != 0, c.valid);
    e->DestroyWindow();
  }
}

// ---- building, conditions, values --------------------------------------------------------

TEST_F(TemplateQuery, PairsIdsDroppedPairsReplacedFieldsAndConditionsInFieldOrder) {
  StartPeer();
  // Eight pairs make sixteen entries, with the pairs starting at 0, 2, 4 and so on. The checkbox
  // at 2 is dropped but keeps its place in the numbering, so start_date, the fourth pair, starts
  // at 6 and gets id 106. The second match_no starts at 10 and gets 110.
  QueryDef d = Def("AcctMatchFlowHis", "", {Pair("结束日期", "mode_ctrl_datetime", "end_date"),
                                            Pair("复选", "mode_ctrl_checkbox", "flag"),
                                            Pair("成交编号", "mode_ctrl_edit", "match_no"),
                                            Pair("开始日期", "mode_ctrl_datetime", "start_date"),
                                            Pair("多空", "mode_ctrl_combox", "long_short"),
                                            Pair("成交编号2", "mode_ctrl_edit", "match_no"),
                                            Pair("合约", "mode_ctrl_combox_td_prod_code", "prod_code"),
                                            Pair("品种", "mode_ctrl_combox_variety", "variety_id")});
  WriteTexts({WithTitle(d, "历史成交查询")});
  // Has to exist before Open, because the unknown type is logged while the dialog builds its
  // controls.
  sxl::Capture log(1);
  CModeQueryDlg& q = Open("AcctMatchFlowHis");
  EXPECT_EQ(log.count("模板查询窗口创建控件：[mode_ctrl_checkbox]未定义控件!", "sys"), 1);
  EXPECT_EQ(Text(q.m_hWnd), "历史成交查询");
  // 7 pairs built, the checkbox pair (index 2) dropped; ids from the first entry's index
  EXPECT_EQ(q.GetBindings().size(), 14u);
  // Both match_no pairs are counted here, although a field name finds just the later one. Seven
  // pairs thus lead to the six conditions compared below.
  EXPECT_EQ(q.m_vecConditionPairs.size(), 7u);
  EXPECT_EQ(::GetDlgCtrlID(q.FindControl("end_date")->wnd->m_hWnd), 100);
  EXPECT_EQ(::GetDlgCtrlID(q.FindControl("start_date")->wnd->m_hWnd), 106);
  EXPECT_EQ(::GetDlgCtrlID(q.FindControl("match_no")->wnd->m_hWnd), 110);  // the later pair replaced it
  // The label comes before its input in the bindings, so entry 0 is a static with the common label
  // id.
  EXPECT_EQ(::GetDlgCtrlID(q.GetBindings()[0]->wnd->m_hWnd), 0xFFFF);
  EXPECT_EQ(q.GetDlgItem(104)->GetParent(), &q);  // the first match_no edit stays on screen

  // values per type
  ::SetWindowTextA(q.FindControl("match_no")->wnd->m_hWnd, "M20261216");
  auto* ls = dynamic_cast<CCmbCodeTable*>(q.FindControl("long_short")->wnd.get());
  ASSERT_NE(ls, nullptr);
  EXPECT_EQ(ls->GetCount(), 3);  // the empty entry, 多, 空 of b_longorshort
  ls->SetCurCode("s");
  auto* td = dynamic_cast<CCmbProcode*>(q.FindControl("prod_code")->wnd.get());
  ASSERT_NE(td, nullptr);
  td->Init(1, MARKET_NONE, false, LOAD_ALL_INST, nullptr, nullptr, false);
  td->Reload(false);
  td->SetCurInst(CString("Ag(T+D)"));
  td->SendMessage(WM_COMMAND, 0, 0);
  auto* variety = dynamic_cast<ZYNS::CDataComb*>(q.FindControl("variety_id")->wnd.get());
  // Entry 0 would give an empty value, so the test needs at least one real variety. The expected
  // value is the item data of entry 1 and not its visible text, because the condition carries the
  // variety's id.
  ASSERT_GT(variety->GetCount(), 1);
  variety->SetCurSel(1);
  const std::string varietyId = static_cast<LPCSTR>(variety->GetItemDataString(1));
  SetDate(q, "start_date", 2026, 12, 1);
  SetDate(q, "end_date", 2026, 12, 16);
  EXPECT_EQ(q.GetFieldValue("long_short"), "s");
  EXPECT_EQ(q.GetFieldValue("match_no"), "M20261216");
  EXPECT_EQ(q.GetFieldValue("start_date"), "20261201");
  EXPECT_EQ(q.GetFieldValue("nothing"), "");
  // Taken from the dialog instead of a literal, so the comparison below shows that GetConditions
  // and GetFieldValue agree on the instrument, whatever form its code has.
  const std::string prod = q.GetFieldValue("prod_code");

  // Sorted by field name, while the definition starts with end_date and has start_date in the
  // middle. The checkbox field does not appear.
  const CPageQueryGessDlg::Conditions want = {{"end_date", "20261216"}, {"long_short", "s"},
                                              {"match_no", "M20261216"}, {"prod_code", prod},
                                              {"start_date", "20261201"}, {"variety_id", varietyId}};
  EXPECT_EQ(q.GetConditions(), want);
  // an entry of an unknown type read directly
  CModeQueryDlg::CtrlBinding odd;
  // Put together by hand, because building a dialog drops unknown types and would give no such
  // entry. It has no window, so the type has to be rejected before the control is touched.
  odd.item.kind = "mode_ctrl_radio";
  EXPECT_EQ(GetImpControlValue(odd), "");
  EXPECT_EQ(log.count("模板查询窗口获取控件值：[mode_ctrl_radio]未定义控件!", "sys"), 1);

  // the query sends the conditions in field order, empty values too
  ls->SetCurSel(0);
  // The state file has rows for AcctEntrFlowHis alone, so this query comes back empty and shows
  // the notice. The request is sent all the same and is checked below.
  EXPECT_EQ(Query(q), "查询数据为空");
  auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "600200");
  EXPECT_EQ(Member(sent[0], "query_id"), "AcctMatchFlowHis");
  // The view fields listed first can repeat names of conditions, for example prod_code, which is a
  // column and a condition here. Cutting at the first closing bracket keeps the searches from
  // finding the column.
  const std::string j = sent[0].json.substr(sent[0].json.find(']'));  // the conditions after the view fields
  const size_t e = j.find("\"end_date\""), l = j.find("\"long_short\":\"\""), m = j.find("\"match_no\""),
               s = j.find("\"start_date\"");
  ASSERT_NE(l, std::string::npos) << sent[0].json;
  EXPECT_LT(e, l);
  EXPECT_LT(l, m);
  EXPECT_LT(m, s);
}

TEST_F(TemplateQuery, PresetsByExactQueryName) {
  StartPeer();
  // The presets hang on the exact query name. The last row differs from the first in case alone
  // and expects no presets, unlike control types and fields, where case is ignored.
  const struct {
    const char* name;
    int columnSetting;
    bool dates;
    int market;  // -1: the instrument combo left alone
    bool feeLink;
    const char* detail;
  } cases[] = {
      {"AcctEntrFlow", 17, false, MARKET_NONE, false, nullptr},
      {"AcctMatchFlow", 18, false, MARKET_NONE, false, nullptr},
      {"AcctDeferPosiDetail", 19, false, MARKET_DEFER, false, nullptr},
      {"AcctFundAutoInOutFlow", 20, false, -1, false, nullptr},
      {"AcctEntrFlowHis", 22, true, MARKET_NONE, false, nullptr},
      {"AcctMatchFlowHis", 23, true, MARKET_NONE, false, nullptr},
      {"AcctFundHis", 27, true, -1, false, nullptr},
      {"AcctForwardPosiHis", 0, false, -1, false, nullptr},
      {"AcctDeferPosiHis", 24, true, MARKET_DEFER, false, nullptr},
      {"AcctStorageHis", 25, true, -1, false, nullptr},
      {"AcctStorageDetailHis", 0, false, -1, false, nullptr},
      {"AcctFundAutoInOutFlowAll", 28, true, -1, false, nullptr},
      {"AcctFundFlow", 26, true, -1, false, nullptr},
      {"AcctFareDetail", 29, true, -1, true, nullptr},
      {"QueryForceCosOrder", 37, true, MARKET_DEFER, false, nullptr},
      {"MemberNotice", 0, true, -1, false, "公告详情"},
      {"acctentrflow", 0, false, -1, false, nullptr},
  };
  Strings texts;
  for (const auto& c : cases) {
    // Each query gets the same inputs, so a difference between the rows can come only from the
    // query name. The fee combos are present even where no link between them is expected.
    auto pairs = DatesAndProducts();
    pairs.push_back(Pair("费用类型", "mode_ctrl_combox", "fee_code"));
    pairs.push_back(Pair("费用子类", "mode_ctrl_combox", "sub_fee_code"));
    texts.push_back(Def(c.name, "", pairs).Text());
  }
  WriteTexts(texts);
  // The same day that StartPeer sets as the last exchange date, which is what the date preset puts
  // into the pickers.
  const CTime sys = DateStringToCTime("20261216");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CModeQueryDlg& q = Open(c.name);
    EXPECT_EQ(q.GetColumnSettingId(), c.columnSetting);
    CTime start;
    Date(q, "start_date")->GetTime(start);
    EXPECT_EQ(start.Format("%Y%m%d") == sys.Format("%Y%m%d"), c.dates);
    auto* prod = dynamic_cast<CCmbProcode*>(q.FindControl("prod_code")->wnd.get());
    // Links are keyed by the window handle of the control that triggers them. An entry for the
    // instrument combo shows that the preset has set it up, and only then is its market filter
    // worth reading.
    const bool linked = q.GetLinks().count(prod->m_hWnd) == 1;
    EXPECT_EQ(linked, c.market >= 0);
    if (c.market >= 0) EXPECT_EQ(prod->GetMarketFilter(), c.market);
    const bool fee = q.GetLinks().count(q.FindControl("fee_code")->wnd->m_hWnd) == 1;
    EXPECT_EQ(fee, c.feeLink);
    EXPECT_EQ(::IsWindow(q.GetDetailButton().m_hWnd) != FALSE, c.detail != nullptr);
    if (c.detail) EXPECT_EQ(Text(q.GetDetailButton().m_hWnd), c.detail);
    // Needed in each round: the next Open replaces dlg, and the window has to be gone before its
    // object is deleted.
    Close();
  }
}

TEST_F(TemplateQuery, WithoutDefinitionTheTemplateCaptionAndNoConditions) {
  StartPeer();
  WriteDefs({});
  CModeQueryDlg& q = Open("AcctEntrFlowHis");
  EXPECT_EQ(Text(q.m_hWnd), "查询模板窗口");
  EXPECT_TRUE(q.GetBindings().empty());
  // With no date controls there is nothing to compare, so the check passes and the query may go
  // out.
  EXPECT_TRUE(q.CheckCondition());
  Query(q);
  auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "query_id"), "AcctEntrFlowHis");
  // The request still names its query but carries no date condition, since the conditions come
  // from the bindings and there are none.
  EXPECT_EQ(sent[0].json.find("start_date"), std::string::npos) << sent[0].json;
}

// ---- the query-menu road -----------------------------------------------------------------

TEST_F(TemplateQuery, HistoryEntrustsThroughTheRegistry) {
  StartPeer();
  QueryDef d = Def("AcctEntrFlowHis", "", DatesAndProducts());
  // The fourth format belongs to the fourth column, exch_code. It turns the code of the second
  // row, 4042, into the text 延期开空 that is checked below.
  d.formats = {"", "", "", "FmtCode:exch_code", ""};
  WriteTexts({WithTitle(d, "历史委托查询")});
  CChildWndRegistry registry;
  const int id = 1000 + 26;  // the query menu's command 26
  auto open = [&] {
    // The entry is added when the id is not yet known, so a second call finds the first one. The
    // check for a registry size of 1 at the end rests on this.
    if (!registry.Find(id)) registry.Add(new CModeDialogInfo(id, "AcctEntrFlowHis", nullptr));
    CDialog* w = registry.GetOrCreate(id, main.m_hWnd);
    if (w) w->ShowWindow(SW_SHOW);
    hl::pump();
    return w;
  };
  CDialog* first = open();
  ASSERT_NE(first, nullptr);
  auto* q = dynamic_cast<CModeQueryDlg*>(first);
  ASSERT_NE(q, nullptr);
  // This dialog comes from the registry and not from Show, so it has to be given the same size
  // here.
  q->SetWindowPos(nullptr, 0, 0, 900, 420, SWP_NOZORDER | SWP_NOACTIVATE);
  hl::pump();
  EXPECT_EQ(Text(q->m_hWnd), "历史委托查询");
  EXPECT_EQ(::GetDlgCtrlID(q->FindControl("start_date")->wnd->m_hWnd), 100);
  EXPECT_EQ(::GetDlgCtrlID(q->FindControl("end_date")->wnd->m_hWnd), 102);
  EXPECT_EQ(q->GetFieldValue("start_date"), "20261216");
  EXPECT_EQ(q->GetFieldValue("end_date"), "20261216");
  auto* prod = dynamic_cast<CCmbProcode*>(q->FindControl("prod_code")->wnd.get());
  EXPECT_EQ(prod->GetMarketFilter(), MARKET_NONE);
  EXPECT_GE(prod->GetCount(), 3);  // the empty entry and the favourites

  // the first input shares the query button's id: its change notification runs no query
  q->SendMessage(WM_COMMAND, MAKEWPARAM(100, 0x300), reinterpret_cast<LPARAM>(q->FindControl("start_date")->wnd->m_hWnd));
  hl::pump();
  // The record count is still the one StartPeer took, which proves that no request went out.
  EXPECT_EQ(zytrade::Records(*peer).size(), seen);

  // start after end: the warning, nothing sent
  SetDate(*q, "start_date", 2026, 12, 17);
  std::string box;
  {
    // Does not use Query, because the caption of the box is wanted as well as its text. The block
    // around it ends this Answerer before Query below creates its own; the two would share the
    // same statics.
    Answerer answer({q->m_hWnd, main.m_hWnd}, [&](HWND b) {
      box = Text(b) + "|" + Text(::GetDlgItem(b, 0xFFFF));
      hl::press(VK_RETURN);
      return true;
    });
    q->SendMessage(WM_COMMAND, MAKEWPARAM(CQueryBaseDlg::IDC_QUERY, BN_CLICKED),
                   reinterpret_cast<LPARAM>(q->GetQueryButton().m_hWnd));
  }
  // the shipped language file has no caption key "Tips" in section Tips (its default is empty)
  EXPECT_EQ(box, "|开始日期不能晚于结束日期");
  EXPECT_EQ(zytrade::Records(*peer).size(), seen);

  // equal dates pass; the rows formatted by column
  SetDate(*q, "start_date", 2026, 12, 1);
  // The start is now 1 December and the end still 16 December, so the date check lets the query
  // through and no box appears.
  EXPECT_EQ(Query(*q), "");
  auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "600200");
  EXPECT_EQ(Member(sent[0], "query_id"), "AcctEntrFlowHis");
  EXPECT_EQ(Member(sent[0], "start_date"), "20261201");
  EXPECT_EQ(Member(sent[0], "end_date"), "20261216");
  // the conditions after the view fields
  const std::string j = sent[0].json.substr(sent[0].json.find(']'));
  // exch_code and prod_code are also among the columns, so without the cut above these searches
  // would find the view fields instead of the conditions.
  EXPECT_LT(j.find("\"end_date\""), j.find("\"exch_code\""));
  EXPECT_LT(j.find("\"exch_code\""), j.find("\"prod_code\""));
  EXPECT_LT(j.find("\"prod_code\""), j.find("\"start_date\""));
  ASSERT_EQ(q->GetList().GetItemCount(), 2);
  EXPECT_EQ(std::string(q->GetList().GetItemTextByID(1, "order_no")), "A1216000123");
  EXPECT_EQ(std::string(q->GetList().GetItemTextByID(1, "exch_code")), "延期开空");
  // The list takes the title of the definition, not the query name.
  EXPECT_EQ(q->GetListName(), "历史委托查询");
  zyquery::Shot(q->m_hWnd, "query_template_entrust_his");

  // the same entry again: the same window, one registry entry
  CDialog* again = open();
  EXPECT_EQ(again, first);
  EXPECT_EQ(registry.size(), 1u);
  // closing the window frees every condition control
  q->DestroyWindow();
  hl::pump();
  // The dialog object is still there after its window is destroyed, so its emptied containers can
  // be read. It must not be used after DestroyAll.
  EXPECT_TRUE(q->GetBindings().empty());
  EXPECT_EQ(q->FindControl("start_date"), nullptr);
  EXPECT_TRUE(q->m_vecConditionPairs.empty());
  registry.DestroyAll();
  hl::pump();
}

TEST_F(TemplateQuery, RegistryChildrenOfTheBulletinAndForcedCloseQueries) {
  StartPeer();
  WriteTexts({WithTitle(Def("QueryForceCosOrder", "", DatesAndProducts()), "强平单查询"),
              WithTitle(Def("MemberNotice", "", {Pair("开始日期", "mode_ctrl_datetime", "start_date")}), "会员公告查询")});
  CChildWndRegistry registry;
  registry.Add(new CDialogWndInfo<CQueryForceCosOrderDlg>(37, CModeQueryDlg::IDD));
  registry.Add(new CDialogWndInfo<CQueryMemberNoticeDlg>(38, CModeQueryDlg::IDD));
  // The casts fail if the registry creates a plain CModeQueryDlg, so they prove that each entry
  // builds its own derived class.
  auto* forced = dynamic_cast<CQueryForceCosOrderDlg*>(registry.GetOrCreate(37, main.m_hWnd));
  auto* notices = dynamic_cast<CQueryMemberNoticeDlg*>(registry.GetOrCreate(38, main.m_hWnd));
  ASSERT_TRUE(forced && notices);
  EXPECT_EQ(Text(forced->m_hWnd), "强平单查询");
  EXPECT_EQ(Text(notices->m_hWnd), "会员公告查询");
  EXPECT_EQ(forced->GetListName(), "强平单查询");
  EXPECT_EQ(forced->GetQueryName(), "QueryForceCosOrder");
  // A second request for the same id has to give back the existing dialog, not another one.
  EXPECT_EQ(registry.GetOrCreate(37, main.m_hWnd), forced);
  registry.DestroyAll();
  hl::pump();
}

TEST_F(TemplateQuery, FeeCodesFillTheSubFeeCombo) {
  StartPeer();
  WriteTexts({Def("AcctFareDetail", "",
                  {Pair("费用类型", "mode_ctrl_combox", "fee_code"), Pair("费用子类", "mode_ctrl_combox", "sub_fee_code")})
                  .Text()});
  CModeQueryDlg& q = Open("AcctFareDetail");
  auto* fee = dynamic_cast<CCmbCodeTable*>(q.FindControl("fee_code")->wnd.get());
  auto* sub = dynamic_cast<CCmbCodeTable*>(q.FindControl("sub_fee_code")->wnd.get());
  ASSERT_TRUE(fee && sub);
  EXPECT_EQ(::GetDlgCtrlID(fee->m_hWnd), 100);
  auto choose = [&](const char* code) {
    if (*code)
      fee->SetCurCode(code);
    else
      fee->SetCurSel(0);
    // Setting a combo's selection from code does not raise CBN_SELCHANGE, so the notification is
    // sent by hand. Without it the link would not run and the sub-fee combo would keep its former
    // entries.
    q.SendMessage(WM_COMMAND, MAKEWPARAM(100, CBN_SELCHANGE), reinterpret_cast<LPARAM>(fee->m_hWnd));
    hl::pump();
    std::vector<std::string> out;
    // Collects the item data, which holds the codes, and not the visible names.
    for (int i = 0; i < sub->GetCount(); ++i) out.push_back(static_cast<LPCSTR>(sub->GetItemDataString(i)));
    return out;
  };
  EXPECT_EQ(choose("01"), (std::vector<std::string>{"", "0101", "0102"}));
  EXPECT_EQ(choose("02"), (std::vector<std::string>{"", "0201"}));
  // A fee code without sub-codes leaves the empty entry, while choosing no fee at all empties the
  // combo completely.
  EXPECT_EQ(choose("06"), (std::vector<std::string>{""}));
  EXPECT_EQ(choose(""), (std::vector<std::string>{}));
  EXPECT_EQ(zytrade::Records(*peer).size(), seen);  // the selection change of input 100 ran no query
}

// ---- the bulletin query ------------------------------------------------------------------

class BulletinQuery : public TemplateQuery {
 protected:
  CQueryMemberNoticeDlg& OpenNotices() {
    WriteTexts({WithTitle(Def("MemberNotice", "",
                              {Pair("开始日期", "mode_ctrl_datetime", "start_date"),
                               Pair("结束日期", "mode_ctrl_datetime", "end_date"), Pair("标题", "mode_ctrl_edit", "title")},
                              {"seq", "title", "content", "publish_time"}),
                          "会员公告查询")});
    // Built as the derived class and not through Open, which would create a plain CModeQueryDlg.
    auto d = std::make_unique<CQueryMemberNoticeDlg>(nullptr);
    return Show(std::move(d));
  }
  // Runs the action and answers the detail dialog it opens: its three texts.
  std::vector<std::string> Detail(const std::function<void()>& action, const char* shot = nullptr) {
    std::vector<std::string> seenTexts;
    Answerer answer({dlg->m_hWnd, main.m_hWnd}, [&](HWND d) {
      // Another dialog may be up first. Returning false leaves it alone and keeps the step armed
      // until the dialog with the content control appears.
      if (!::GetDlgItem(d, CMemberNoticeDetailsDlg::IDC_CONTENT)) return false;
      // The result has four elements: title, time and content, and then the caption of the dialog.
      // It stays empty if the dialog does not appear.
      seenTexts = {Text(::GetDlgItem(d, CMemberNoticeDetailsDlg::IDC_TITLE)),
                   Text(::GetDlgItem(d, CMemberNoticeDetailsDlg::IDC_TIME)),
                   Text(::GetDlgItem(d, CMemberNoticeDetailsDlg::IDC_CONTENT)), Text(d)};
      if (shot) zyquery::Shot(d, shot);
      ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
    action();
    // A simulated double click may be handled only after the action has returned, so messages are
    // pumped until the step has read the texts. This has to happen while the Answerer is alive.
    zyquery::PumpUntil([&] { return !seenTexts.empty(); });
    return seenTexts;
  }
};

TEST_F(BulletinQuery, DecodedRowsDetailFromDoubleClickAndButton) {
  StartPeer();
  CQueryMemberNoticeDlg& q = OpenNotices();
  EXPECT_FALSE(q.HasPaging());
  EXPECT_FALSE(q.m_bListMenu);
  EXPECT_FALSE(::IsWindow(q.GetPageCombo().m_hWnd));
  EXPECT_EQ(Text(q.GetDetailButton().m_hWnd), "公告详情");
  EXPECT_EQ(::GetDlgCtrlID(q.GetDetailButton().m_hWnd), 1010);
  SetDate(q, "start_date", 2026, 12, 1);
  EXPECT_EQ(Query(q), "");
  auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "803101");
  EXPECT_EQ(Member(sent[0], "start_date"), "20261201");
  EXPECT_EQ(Member(sent[0], "end_date"), "20261216");
  EXPECT_EQ(Member(sent[0], "bulletin_id"), "");
  EXPECT_EQ(Member(sent[0], "title"), "");
  ASSERT_EQ(q.GetList().GetItemCount(), 3);
  EXPECT_EQ(Cell(1, "seq"), "B20261210");
  EXPECT_EQ(Cell(1, "title"), "关于调整Au(T+D)保证金比例的通知");
  EXPECT_EQ(Cell(1, "publish_time"), "2026-12-10 15:45:00");
  // UTF-8 to GBK, "+" a space, %0A a line break, a bare "%" kept
  EXPECT_EQ(Cell(1, "content"),
            "各会员单位：\r\n自2026年12月11日收盘清算时起，Au(T+D) 合约保证金比例调整为12%，涨跌停板幅度调整为11%。\r\n"
            "请各会员单位做好风险控制工作。\r\n特此通知。");

  // the button without a selection
  EXPECT_EQ(Query(q, CModeQueryDlg::IDC_DETAIL), "请选择要操作的项");
  // a double click on row 2
  CRect r;
  // GetItemRect gives client coordinates of the list, but the simulated mouse works on the screen,
  // hence the conversion.
  q.GetList().GetItemRect(2, &r, LVIR_BOUNDS);
  q.GetList().ClientToScreen(&r);
  const auto fromClick = Detail([&] { hl::double_click(r.left + 60, r.CenterPoint().y); }, "query_template_notice_detail");
  // Fatal, because the list is empty when no dialog opened and the lines below index into it.
  ASSERT_EQ(fromClick.size(), 4u);
  EXPECT_EQ(fromClick[0], "会员服务系统升级公告");
  EXPECT_EQ(fromClick[1], "2026-12-16 09:30:00");
  EXPECT_EQ(fromClick[2], Cell(2, "content"));
  EXPECT_EQ(fromClick[3], "公告详情");
  // the button with the row selected
  q.GetList().SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  q.GetList().SetSelectionMark(2);
  // Does not use Query, whose Answerer would replace this one and press Enter on the detail
  // dialog. SendMessage returns here once the step's posted IDCANCEL has closed the dialog.
  const auto fromButton = Detail([&] {
    q.SendMessage(WM_COMMAND, MAKEWPARAM(CModeQueryDlg::IDC_DETAIL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(q.GetDetailButton().m_hWnd));
  });
  EXPECT_EQ(fromButton, fromClick);
  zyquery::Shot(q.m_hWnd, "query_template_notices");
}

TEST_F(BulletinQuery, NoBulletinsInTheRangeSaysSo) {
  StartPeer();
  CQueryMemberNoticeDlg& q = OpenNotices();
  // The range starts the day after the bulletin of 16 December that the test above opens. The
  // notice is the bulletin query's own text, not the general one for empty results.
  SetDate(q, "start_date", 2026, 12, 17);
  SetDate(q, "end_date", 2026, 12, 31);
  EXPECT_EQ(Query(q), "查询无公告");
  EXPECT_EQ(q.GetList().GetItemCount(), 0);
}

// ---- the forced-close order query --------------------------------------------------------

TEST_F(TemplateQuery, ForcedCloseColumnsByPositionShortRowsAndTheMenu) {
  StartPeer();
  CQueryForceCosOrderDlg probe(nullptr);
  // Maps each field to its index in the values of a row. The numbers have gaps, such as 10, 13 and
  // 14, so a field cannot be found by counting columns. The comparison is exact: an extra field in
  // the dialog fails it as well.
  const std::map<std::string, int> positions = {
      {"prod_code", 4},        {"order_type", 5},      {"order_price", 6}, {"amount", 7},
      {"order_no", 8},         {"state", 9},           {"match_avg_price", 11}, {"match_amount", 12},
      {"order_time", 15},      {"cancel_time", 16},    {"batch_no", 19},   {"curr_bal", 20},
      {"then_profit_loss", 21}, {"then_risk", 22},     {"then_total_margin", 26}, {"then_inst_price", 27}};
  EXPECT_EQ(probe.GetFieldPositions(), positions);
  EXPECT_TRUE(probe.m_bListMenu);
  EXPECT_FALSE(probe.HasPaging());

  // columns in another order than the positions
  Strings ids = {"curr_bal", "order_no", "prod_code", "then_inst_price", "order_time", "then_risk"};
  // The column ids decide what the list shows and in which order, while the values are still
  // picked by position: curr_bal is the first column but comes from value 20, and prod_code is the
  // third and comes from value 4.
  QueryDef d = Def("QueryForceCosOrder", "", DatesAndProducts(), ids);
  WriteTexts({WithTitle(d, "强平单查询")});
  auto& q = Show(std::make_unique<CQueryForceCosOrderDlg>(nullptr));
  EXPECT_EQ(q.GetColumnSettingId(), 37);
  SetDate(q, "start_date", 2026, 12, 1);
  EXPECT_EQ(Query(q), "");
  auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "306901");
  EXPECT_EQ(Member(sent[0], "acct_no"), gTradeContext.GetUserId());
  EXPECT_EQ(Member(sent[0], "start_date"), "20261201");
  EXPECT_EQ(Member(sent[0], "instid"), "");
  ASSERT_EQ(q.GetList().GetItemCount(), 4);
  EXPECT_EQ(Cell(2, "curr_bal"), "-12580.35");
  EXPECT_EQ(Cell(2, "order_no"), "A1216000123");
  EXPECT_EQ(Cell(2, "prod_code"), "Au(T+D)");
  EXPECT_EQ(Cell(2, "then_inst_price"), "418.20");
  EXPECT_EQ(Cell(3, "order_time"), "14:56:30");
  // rows of three and two values: empty cells where they end
  EXPECT_EQ(Cell(0, "prod_code"), "");
  EXPECT_EQ(Cell(0, "curr_bal"), "");
  EXPECT_EQ(Cell(1, "then_inst_price"), "");

  CMenu menu;
  menu.CreatePopupMenu();
  q.AddListMenuItems(&menu);
  // Fatal, since the texts below are read by position. The order of the two items is part of the
  // check.
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  char text[64] = {};
  ::GetMenuStringA(menu.GetSafeHmenu(), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "设置显示列");
  ::GetMenuStringA(menu.GetSafeHmenu(), 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "导出Excel");
  q.SendMessage(WM_COMMAND, MAKEWPARAM(CPageQueryBaseDlg::IDC_COLUMNS, 0), 0);
  hl::pump();
  // The menu command reaches main with 37, the column setting of this query, and exactly once.
  EXPECT_EQ(main.settings, (std::vector<WPARAM>{37}));
  zyquery::Shot(q.m_hWnd, "query_template_forced_close");
}

// ---- the notice detail dialog ------------------------------------------------------------

TEST_F(TemplateQuery, NoticeDetailTextsReadOnlyContentInThemeColourOne) {
  std::string lines;
  // Forty lines are more than the content box can show, so a page down has to move the first
  // visible line away from 0.
  for (int i = 1; i <= 40; ++i) lines += "第" + std::to_string(i) + "行 会员服务公告内容\r\n";
  // The findings are kept in locals and checked after DoModal, because a fatal assertion cannot be
  // used inside a step that returns a value.
  HWND seenBox = nullptr;
  bool readOnly = false, scrolled = false, colour = false, fonts = false;
  std::string labels;
  {
    Answerer answer({main.m_hWnd}, [&](HWND d) {
      seenBox = d;
      HWND content = ::GetDlgItem(d, CMemberNoticeDetailsDlg::IDC_CONTENT);
      readOnly = (::GetWindowLongA(content, GWL_STYLE) & ES_READONLY) != 0;
      const ZYNS::CFontProperty* f0 = ZYNS::gdi_mgr.GetFontProperty(0);
      const ZYNS::CFontProperty* f32 = ZYNS::gdi_mgr.GetFontProperty(32);
      // Both font properties have to exist before their handles are compared: one label is
      // expected in font 0, the content in font 32.
      fonts = f0 && f32 &&
              reinterpret_cast<HFONT>(::SendMessageA(::GetDlgItem(d, 1545), WM_GETFONT, 0, 0)) == f0->GetFont() &&
              reinterpret_cast<HFONT>(::SendMessageA(content, WM_GETFONT, 0, 0)) == f32->GetFont();
      labels = Text(::GetDlgItem(d, 1542)) + "|" + Text(::GetDlgItem(d, 1543)) + "|" + Text(::GetDlgItem(d, 1544));
      ::SendMessageA(content, WM_CHAR, 'x', 0);
      // None of the generated lines contains an x, so finding one would mean that the box had
      // accepted the typed character.
      readOnly = readOnly && Text(content).find('x') == std::string::npos;
      ::SendMessageA(content, WM_VSCROLL, SB_PAGEDOWN, 0);
      hl::pump();
      scrolled = ::SendMessageA(content, EM_GETFIRSTVISIBLELINE, 0, 0) > 0;
      // a pixel of the first visible line's text in theme colour 1
      const ZYNS::CColorProperty* c1 = ZYNS::gdi_mgr.GetColorProperty(1);
      ::SendMessageA(content, WM_VSCROLL, SB_TOP, 0);
      hl::pump();
      RECT r;
      ::GetWindowRect(content, &r);
      const std::string png = std::string(ZY_TEST_BIN_DIR) + "/shots/query_template_notice_colour.png";
      zyquery::Shot(d, "query_template_notice_colour");
      HDC dc = ::GetDC(content);
      // The box is back at the top, so the first line lies in this small area. One pixel with
      // exactly the theme colour is enough, and the loops stop there.
      for (int y = 2; y < 20 && !colour; ++y)
        for (int x = 2; x < 200 && !colour; ++x) colour = c1 && ::GetPixel(dc, x, y) == c1->GetColor();
      ::ReleaseDC(content, dc);
      (void)png;
      ::PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      return true;
    });
    CMemberNoticeDetailsDlg details(nullptr);
    // The texts are set before DoModal, which creates the window and returns only after the step
    // has closed it.
    details.SetNotice("会员服务系统升级公告", "2026-12-16 09:30:00", lines);
    details.DoModal();
  }
  // Checked first and fatal: if the step did not run, the flags below would still have their
  // initial values and would say nothing about the dialog.
  ASSERT_NE(seenBox, nullptr);
  EXPECT_EQ(labels, "公告标题|发布时间|公告内容");
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(scrolled);
  EXPECT_TRUE(colour);
  EXPECT_TRUE(fonts);
}

}  // namespace
