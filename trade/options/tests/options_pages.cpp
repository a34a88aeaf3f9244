// Each page shown inside the stand-in options window with its controls filled from the
// settings manager (a picture of each), the modified flag and 2043, the edits' 0x300, Enter
// and Esc inside a page, and input the edits refuse.
#include <string>

#include "OptionEntryFlowDlg.h"
#include "OptionQuotationDlg.h"
#include "OptionStopPLSettingDlg.h"
#include "OptionSystemDlg.h"
#include "OptionTipsAndFeedBackDlg.h"
#include "OptionTradeDlg.h"
#include "options_fixture.h"

namespace options_test {
namespace {

// Counts the WM_COMMAND of IDOK that reach a window it subclasses.
struct OkCounter {
  // Count and old procedure are static because a window procedure gets no object pointer. Only one
  // OkCounter can therefore be in use at a time.
  static inline int count = 0;
  static inline WNDPROC old = nullptr;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && LOWORD(w) == IDOK) ++count;
    // Each message is passed on to the old procedure, so the page behaves as it would without the
    // counter.
    return CallWindowProcA(old, h, m, w, l);
  }
  explicit OkCounter(HWND h) : wnd(h) {
    count = 0;
    // The old procedure is kept for Proc to call and for the destructor to put back.
    old = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&Proc);
  }
  ~OkCounter() {
    // The window may be gone before the counter, so the procedure is restored only on a window
    // that still exists.
    if (IsWindow(wnd)) SetWindowLongPtrA(wnd, GWLP_WNDPROC, (LONG_PTR)old);
  }
  HWND wnd;
};

class Pages : public OptionsFolder {
 protected:
  static bool Checked(CWnd& page, UINT id) { return ::IsDlgButtonChecked(page.m_hWnd, id) == BST_CHECKED; }
  static std::string ComboText(CComboBox& c) {
    // GetCurSel gives -1 when nothing is selected; reading the list text at that index is avoided.
    const int sel = c.GetCurSel();
    if (sel < 0) return "<none>";
    CString t;
    c.GetLBText(sel, t);
    return t.GetString();
  }
};

TEST_F(Pages, TradePageShowsTheStoredFlags) {
  // Four keys are stored, each with the opposite of its default. CancelOrderConfirm and
  // PreOrderConfirm are left out, so their boxes must show the default 1.
  UseUserFile("[system]\r\nAskConfirm=0\r\nShowDeferMode=1\r\nQtLoadAllInst=1\r\nOppCovConfirm=0\r\n");
  auto page = Open<COptionTradeDlg>();
  EXPECT_FALSE(Checked(*page, COptionTradeDlg::IDC_ASK_CONFIRM));
  EXPECT_FALSE(Checked(*page, COptionTradeDlg::IDC_OPPCOV_CONFIRM));
  EXPECT_TRUE(Checked(*page, COptionTradeDlg::IDC_SHOW_DEFER));
  EXPECT_TRUE(Checked(*page, COptionTradeDlg::IDC_CANCEL_CONFIRM));
  EXPECT_TRUE(Checked(*page, COptionTradeDlg::IDC_PREORDER_CONFIRM));  // hidden, still loaded
  EXPECT_FALSE(page->GetBox(COptionTradeDlg::IDC_PREORDER_CONFIRM).IsWindowVisible());
  EXPECT_FALSE(page->GetBox(COptionTradeDlg::IDC_ASK_PREORDER).IsWindowVisible());
  EXPECT_EQ(page->GetInstCombo().GetCount(), 2);
  EXPECT_EQ(ComboText(page->GetInstCombo()), "全部合约");
  EXPECT_FALSE(page->IsModified());
  EXPECT_EQ(host.modified, 0);
  EXPECT_TRUE(Shot(host.m_hWnd, "options_page_trade"));
  // One click must set the flag and send exactly one notice to the host, which had counted none
  // while the page was being filled.
  ClickChild(page->GetBox(COptionTradeDlg::IDC_ASK_CONFIRM).m_hWnd);
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(host.modified, 1);
  Close(page);
}

TEST_F(Pages, SystemAndOrderFlowPagesAreModifiedByTheirOwnFill) {
  UseUserFile("[system]\r\nAutoLockScreenFreeTime=15\r\nPartMatchTime=-1\r\nAllMatchTime=7\r\nActiveOrder=0\r\n");
  // The page is created by hand because Open pumps messages before it returns, and the flag has to
  // be read before the posted notices arrive.
  auto system = std::make_unique<COptionSystemDlg>(&host);
  ASSERT_TRUE(system->Create(COptionSystemDlg::IDD, &host));
  EXPECT_FALSE(system->IsModified());  // the edit's notices are posted
  system->SetWindowPos(nullptr, 10, 10, 700, 400, SWP_NOZORDER);
  system->ShowWindow(SW_SHOW);
  hl::pump();
  // The pump delivered the notices that filling the edit had posted, so the page counts as
  // modified with no user input.
  EXPECT_TRUE(system->IsModified());
  EXPECT_GE(host.modified, 1);
  EXPECT_EQ(WindowText(system->GetLockEdit().m_hWnd), "15");
  EXPECT_EQ(WindowText(system->GetDlgItem(COptionSystemDlg::IDC_LOCK_LABEL)->m_hWnd), "锁屏等待时间（分）");
  EXPECT_TRUE(Shot(host.m_hWnd, "options_page_system"));
  Close(system);

  // The host counts for the whole test, so the first page's notices are cleared before the second
  // page opens.
  host.modified = 0;
  auto flow = Open<COptionEntryFlowDlg>();
  EXPECT_TRUE(flow->IsModified());
  EXPECT_GE(host.modified, 1);
  EXPECT_FALSE(Checked(*flow, COptionEntryFlowDlg::IDC_ACTIVE_ORDER));
  EXPECT_EQ(flow->GetPartEdit().GetText(), CString("-1"));
  EXPECT_EQ(flow->GetAllEdit().GetText(), CString("7"));
  EXPECT_TRUE(Shot(host.m_hWnd, "options_page_entryflow"));
  Close(flow);
}

TEST_F(Pages, QuotationPageIsModifiedOnlyByTheUser) {
  UseUserFile("[system]\r\nMultiQtShowMode=1\r\nClickUpdateTrade=0\r\n");
  auto page = Open<COptionQuotationDlg>();
  EXPECT_FALSE(page->IsModified());
  EXPECT_EQ(host.modified, 0);
  EXPECT_EQ(ComboText(page->GetLevelsCombo()), "五档行情");
  EXPECT_EQ(page->GetLevelsCombo().GetCount(), 2);
  EXPECT_FALSE(Checked(*page, COptionQuotationDlg::IDC_CLICK_UPDATE));
  EXPECT_TRUE(Checked(*page, COptionQuotationDlg::IDC_DBCLICK_UPDATE));
  EXPECT_TRUE(Shot(host.m_hWnd, "options_page_quotation"));
  // The stored mode 1 selects the second of two entries, so Up moves to the first and is a real
  // change.
  ComboKey(page->GetLevelsCombo().m_hWnd, VK_UP);
  EXPECT_TRUE(page->IsModified());
  EXPECT_EQ(host.modified, 1);
  Close(page);
}

TEST_F(Pages, TipsPageShowsItsTextsAndSounds) {
  // The order-fail box is stored as 1 and the order-succeed key is left out, so one box must be
  // checked and the other not.
  UseUserFile("[system]\r\nTipsAndFeedBackOrderFail=1\r\nTipsAndFeedBackOrderFailSoundFile=s\r\n"
              "TipsAndFeedBackCancelFailSoundFile=Z:\\gone\\bell.wav\r\n");
  auto page = Open<COptionTipsAndFeedBackDlg>();
  EXPECT_TRUE(Checked(*page, COptionTipsAndFeedBackDlg::IDC_POPUP_ORDER_FAIL));
  EXPECT_FALSE(Checked(*page, COptionTipsAndFeedBackDlg::IDC_POPUP_ORDER_SUCCEED));
  EXPECT_EQ(WindowText(page->GetDlgItem(COptionTipsAndFeedBackDlg::IDC_ORDER_GROUP)->m_hWnd), "下单反馈");
  EXPECT_FALSE(page->GetDlgItem(COptionTipsAndFeedBackDlg::IDC_SYSTEM_GROUP)->IsWindowVisible());
  EXPECT_FALSE(page->GetSoundCombo(5).IsWindowVisible());
  EXPECT_FALSE(page->GetLeadTimeEdit().IsWindowVisible());
  EXPECT_TRUE(page->IsModified());  // the hidden lead-time edit was filled
  EXPECT_TRUE(Shot(host.m_hWnd, "options_page_tips"));
  Close(page);
}

// 0x300 is the edits' change notice: the page's handler takes it (1) and no edit loses text.
TEST_F(Pages, EditNoticeIsAnsweredAndNeverACut) {
  UseUserFile("[system]\r\nAutoLockScreenFreeTime=42\r\n");
  auto page = Open<COptionSystemDlg>();
  HWND edit = page->GetLockEdit().m_hWnd;
  SetFocus(edit);
  // 0x300 is also the value of WM_CUT. With all the text selected, a cut would empty the edit, so
  // the 42 read back shows that none took place.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(page->SendMessage(0x300, 0, 0), 1);
  hl::pump();
  EXPECT_EQ(WindowText(edit), "42");
  Close(page);
}

TEST_F(Pages, EnterAndEscInsideAPageCloseNothing) {
  UseUserFile("[system]\r\n");
  auto trade = Open<COptionTradeDlg>();
  auto flow = Open<COptionEntryFlowDlg>();
  // The second page is created now but kept hidden, so the first loop works on the trade page
  // alone.
  flow->ShowWindow(SW_HIDE);
  struct Focus {
    CWnd* page;
    HWND child;
  } focuses[] = {{trade.get(), trade->GetBox(COptionTradeDlg::IDC_ASK_CONFIRM).m_hWnd},
                 {trade.get(), trade->GetInstCombo().m_hWnd}};
  // The counter wraps the trade page after it has been created and shown, so it counts only what
  // the key presses below cause.
  OkCounter ok(trade->m_hWnd);
  for (const Focus& f : focuses) {
    SetFocus(f.child);
    for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
      hl::press(vk);
      // Pumping after each key lets a close take effect before the window checks run.
      hl::pump();
      EXPECT_TRUE(IsWindow(f.page->m_hWnd));
      EXPECT_TRUE(f.page->IsWindowVisible()) << vk;
      EXPECT_FALSE(host.closed) << vk;
    }
  }
  EXPECT_EQ(OkCounter::count, 0);  // Enter never reached the page
  trade->ShowWindow(SW_HIDE);
  flow->ShowWindow(SW_SHOW);
  SetFocus(flow->GetPartEdit().GetEdit().m_hWnd);
  for (UINT vk : {VK_RETURN, VK_ESCAPE}) {
    hl::press(vk);
    hl::pump();
    EXPECT_TRUE(flow->IsWindowVisible()) << vk;
    EXPECT_FALSE(host.closed) << vk;
  }
  // The file has no PartMatchTime, so the edit started at its default 2; neither Enter nor Esc may
  // change it.
  EXPECT_EQ(flow->GetPartEdit().GetText(), CString("2"));
  // The host itself still closes on Esc when the focus is its own.
  SetFocus(host.GetDlgItem(IDOK)->m_hWnd);
  hl::press(VK_ESCAPE);
  hl::pump();
  EXPECT_TRUE(host.closed);
  Close(trade);
  Close(flow);
}

TEST_F(Pages, EditsRefuseInputOutsideTheirRules) {
  UseUserFile("[system]\r\nAutoLockScreenFreeTime=5\r\n");
  auto system = Open<COptionSystemDlg>();
  // Input is judged per character: 3601 stops at 360 and 12345 at 123, as neither takes a fourth
  // digit. In -5 the minus is dropped. With abc nothing is accepted, so the selected 5 is never
  // replaced.
  struct Typed {
    const char* text;
    const char* shown;
  } cases[] = {{"abc", "5"}, {"3601", "360"}, {"12345", "123"}, {"-5", "5"}};
  for (const Typed& c : cases) {
    TypeInto(system->GetLockEdit().m_hWnd, c.text);
    EXPECT_EQ(WindowText(system->GetLockEdit().m_hWnd), c.shown) << c.text;
  }
  Close(system);
  auto flow = Open<COptionEntryFlowDlg>();
  // Both x and the minus are dropped and the 1 replaces the default 2. The part-match edit, by
  // contrast, does take -1.
  TypeInto(flow->GetAllEdit().GetEdit().m_hWnd, "x-1");
  EXPECT_EQ(flow->GetAllEdit().GetText(), CString("1"));
  // The edit takes 1 and 0 but refuses the last digit, so 101 ends as 10.
  TypeInto(flow->GetAllEdit().GetEdit().m_hWnd, "101");
  EXPECT_EQ(flow->GetAllEdit().GetText(), CString("10"));
  Close(flow);
}


// An empty flash time is refused with its tip, and the save writes nothing.
TEST_F(Pages, EmptyFlashTimesAreRefused) {
  UseUserFile("[system]\r\nPartMatchTime=3\r\nAllMatchTime=4\r\n");
  auto flow = Open<COptionEntryFlowDlg>();
  struct Case {
    HWND edit;
    const char* tip;
  } cases[] = {{flow->GetPartEdit().GetEdit().m_hWnd, "部分成交闪烁时间不能为空"},
               {flow->GetAllEdit().GetEdit().m_hWnd, "全部成交闪烁时间不能为空"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    // Both edits are filled again for each case, so the only empty one is the edit under test and
    // the tip can be tied to it.
    TypeInto(flow->GetPartEdit().GetEdit().m_hWnd, "5");
    TypeInto(flow->GetAllEdit().GetEdit().m_hWnd, "6");
    TypeInto(c.edit, "");
    const std::string before = UserFile();
    // The first pass asks CheckInput directly, the second goes through SaveSetting; both must show
    // the same tip.
    for (bool save : {false, true}) {
      std::string text;
      // The box blocks its caller, so the answering step is set up first and runs on the timer
      // inside the box's message loop.
      Script answer({[&text] {
        HWND box = ShownDialogWith(0);
        if (!box) return false;
        text = ChildTexts(box);
        hl::press(VK_RETURN);
        return true;
      }});
      if (save)
        flow->SaveSetting();
      else
        EXPECT_FALSE(flow->CheckInput());
      EXPECT_TRUE(answer.Done());
      EXPECT_NE(text.find(c.tip), std::string::npos) << text;
    }
    EXPECT_EQ(UserFile(), before);
    // The refused save must leave the memory as well as the file alone: PartMatchTime is still the
    // loaded 3, although 5 or nothing stood in the edit.
    EXPECT_EQ(gSettingMgr.GetSystemInt("PartMatchTime"), 3);
  }
  TypeInto(flow->GetPartEdit().GetEdit().m_hWnd, "5");
  TypeInto(flow->GetAllEdit().GetEdit().m_hWnd, "6");
  // No Script is waiting here, so valid input must pass without opening a box.
  EXPECT_TRUE(flow->CheckInput());
  Close(flow);
}

}  // namespace
}  // namespace options_test
