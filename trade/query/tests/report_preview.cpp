// The print preview of the reports under the headless display: a test window opens it as the
// statement dialog's "打印预览" does; the toolbar's pages, printing from the preview into a PDF
// (and to lp with CUPS present), the close order by the toolbar and the close box, the scale
// factors, a refused preview, and the take-delivery form's preview.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include <fstream>
#include <functional>
#include <string>

#include "PrintFrame.h"
#include "ReportDlg.h"
#include "VarietyMgr.h"
#include "modal_script.h"
#include "msgrec.h"
#include "plat/textconv.h"
#include "plat/userheadless.h"
#include "print_util.h"
#include "report_util.h"

namespace hl = plat::headless;

namespace {

// A visible top-level window of this process holding a child with this text (message boxes).
HWND FindText(const char* text) {
  // The callback has no captures and gets a single LPARAM, so the text to look for and the window
  // found travel together in this struct.
  struct Q {
    const char* text;
    HWND found;
  } q{text, nullptr};
  EnumWindows(
      [](HWND top, LPARAM lp) -> BOOL {
        auto* q = (Q*)lp;
        DWORD pid = 0;
        GetWindowThreadProcessId(top, &pid);
        // The enumeration also meets windows of other processes. TRUE goes on to the next window,
        // while FALSE further down ends the search at the first match.
        if (pid != GetCurrentProcessId() || !IsWindowVisible(top)) return TRUE;
        // Only direct children are looked at, and a part of their text is enough, so a test can
        // name a piece of a longer message.
        for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
          char t[128];
          GetWindowTextA(c, t, sizeof t);
          if (strstr(t, q->text)) {
            q->found = top;
            return FALSE;
          }
        }
        return TRUE;
      },
      (LPARAM)&q);
  return q.found;
}

// Goes by the window itself and not its children: a visible window of this process with the
// system's dialog class #32770 and exactly this caption. That keeps 打印 from matching the preview
// frame titled 打印预览.
HWND FindDialog(const char* caption) {
  struct Q {
    const char* caption;
    HWND found;
  } q{caption, nullptr};
  EnumWindows(
      [](HWND top, LPARAM lp) -> BOOL {
        auto* q = (Q*)lp;
        DWORD pid = 0;
        GetWindowThreadProcessId(top, &pid);
        char cls[32] = {0}, t[64] = {0};
        GetClassNameA(top, cls, sizeof cls);
        GetWindowTextA(top, t, sizeof t);
        if (pid == GetCurrentProcessId() && IsWindowVisible(top) && !strcmp(cls, "#32770") && !strcmp(t, q->caption)) {
          q->found = top;
          return FALSE;
        }
        return TRUE;
      },
      (LPARAM)&q);
  return q.found;
}

// The statement dialog's stand-in: the opener and its notify window in one; it records the
// registered message with what was left of the preview at that moment.
class Opener : public CWnd {
 public:
  int closeMessages = 0;
  bool viewsGoneAtMessage = false;
  bool hiddenAtMessage = false;
  // Both stay null until OpenStatement fills them. IsWindow of null is false, so
  // viewsGoneAtMessage tells something only for a preview opened that way.
  HWND printView = nullptr, previewView = nullptr;
  std::function<void()> onMessage;

  // Visible from the start, so that tests can watch the preview hide it and bring it back.
  Opener() {
    CreateEx(0, AfxRegisterWndClass(0), "日结单查询", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 500),
             nullptr, 0);
    hl::pump();
  }
  ~Opener() override {
    // Done here because in the base class's destructor the WindowProc override would no longer be
    // reached. A window destroyed earlier has left m_hWnd null.
    if (m_hWnd) DestroyWindow();
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // A registered number is known only at run time. A failed registration gives 0, which is also
    // WM_NULL, so without the second test ordinary null messages could be counted.
    if (msg == CReportDlg::sm_uMsgPrintViewClose && msg != 0) {
      ++closeMessages;
      // Has to be noted inside the handler: when the test looks later, the views are gone in
      // either case and the opener is visible again.
      viewsGoneAtMessage = !::IsWindow(printView) && !::IsWindow(previewView);
      hiddenAtMessage = !IsWindowVisible();
      if (onMessage) onMessage();
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// The module's application object: a library module, so its main window going posts no quit.
struct App {
  // Tests declare App before the opener and the preview, so it is destroyed after their windows.
  CWinApp app{"report_preview"};
  // The flag as it was before, put back by the destructor so that the change ends with the test.
  BOOL oldDll;
  App() {
    oldDll = AfxGetModuleState()->m_bDLL;
    AfxGetModuleState()->m_bDLL = TRUE;
  }
  ~App() { AfxGetModuleState()->m_bDLL = oldDll; }
};

// A view that refuses to prepare printing.
class RefusingView : public CPrintView {
  // The frame makes its view from a runtime class, so the class has to support dynamic creation.
  DECLARE_DYNCREATE(RefusingView)
 public:
  // FALSE ends the preview while it is being set up, and the user gets the 命令失败 box.
  BOOL OnPreparePrinting(CPrintInfo*) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(RefusingView, CPrintView)

// A view that is no print view: the frame's creation fails.
class OtherView : public CScrollView {
  DECLARE_DYNCREATE(OtherView)
 public:
  // OnDraw is pure virtual in the view base, so without this body the class could not be
  // instantiated.
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(OtherView, CScrollView)

struct Preview {
  // The frame object goes away with its window, so nothing here deletes it, and after a close only
  // hFrame may still be tested.
  CPrintFrame* frame = nullptr;
  HWND hFrame = nullptr;
  // The statement dialog's steps: type, title, print mode 1, the answer, itself as notify window.
  void OpenStatement(Opener& opener, const char* fixture, int type = CReportBase::TYPE_DAILY) {
    frame = new CPrintFrame(&opener);
    hFrame = frame->m_hWnd;
    CReportMgr& mgr = frame->GetPrintView()->GetReportMgr();
    mgr.SetReportType(type);
    mgr.SetTitle(type == CReportBase::TYPE_MONTHLY ? "月结单" : "日结单");
    mgr.SetPrintMode(1);
    mgr.SetReportData(reporttest::Statement(fixture));
    frame->SetNotifyWnd(&opener);
    // Noted before the start, because afterwards the first pane's id belongs to the preview's
    // view, which is fetched two lines down.
    opener.printView = frame->GetPrintView()->m_hWnd;
    // The report has to be complete by now: the page counts that tests read right after opening
    // are derived from it.
    frame->StartPreview();
    opener.previewView = ::GetDlgItem(hFrame, AFX_IDW_PANE_FIRST);
    hl::pump();
  }
  // The take-delivery dialog's steps: type 2, print mode 1, the bill; no notify window.
  void OpenBill(CWnd& opener, const char* fixture) {
    frame = new CPrintFrame(&opener);
    hFrame = frame->m_hWnd;
    CReportMgr& mgr = frame->GetPrintView()->GetReportMgr();
    mgr.SetReportType(CReportBase::TYPE_TAKEGOODS);
    mgr.SetPrintMode(1);
    mgr.SetBillData(reporttest::Bill(fixture));
    frame->StartPreview();
    hl::pump();
  }
  CPreviewPrint* View() const {
    // FromHandlePermanent finds only an object already attached to the handle and creates no
    // temporary one. The result is null when the frame is gone or the pane holds another kind of
    // view.
    return dynamic_cast<CPreviewPrint*>(CWnd::FromHandlePermanent(::GetDlgItem(hFrame, AFX_IDW_PANE_FIRST)));
  }
  HWND Bar() const { return ::GetDlgItem(hFrame, AFX_IDW_PREVIEW_BAR); }
  // Reads the button as it stands. Its state follows the page only after an update of the bar, so
  // some tests send WM_IDLEUPDATECMDUI first.
  bool Enabled(UINT id) const { return IsWindowEnabled(GetDlgItem(Bar(), (int)id)) != FALSE; }
  CReportMgr& Mgr() const { return frame->GetPrintView()->GetReportMgr(); }
  ~Preview() {
    // A test that closed the preview itself arrives with a dead handle; otherwise the frame is
    // destroyed here, while the opener declared before it still exists.
    if (::IsWindow(hFrame)) ::DestroyWindow(hFrame);
    hl::pump();
  }
};

// Confirms the layer's print dialog with Return.
void ConfirmPrintDialog() {
  // The function is asked repeatedly: false means the dialog isn't there yet, true that the work
  // is done.
  modal_script::run([] {
    if (!FindDialog("打印")) return false;
    hl::press(VK_RETURN);
    return true;
  });
}

bool NoQuitPosted() {
  MSG m;
  // PM_REMOVE also takes the quit message out of the queue, so a failure here doesn't end the
  // message loops of later tests.
  return !PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST(ReportPreview, RegisteredMessageOfTheStatementDialog) {
  EXPECT_NE(CReportDlg::sm_uMsgPrintViewClose, 0u);
  // Windows hands out registered messages from 0xC000 to 0xFFFF, apart from the numbers a program
  // picks for itself.
  EXPECT_GE(CReportDlg::sm_uMsgPrintViewClose, 0xC000u);
}

TEST(ReportPreview, StatementOpensMaximisedWithTheOpenerHidden) {
  printtest::Env env;
  App app;
  Opener opener;
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  // The opener gets an icon of its own, so the check below can tell that the preview frame took it
  // over.
  opener.SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
  Preview p;
  p.OpenStatement(opener, "600701_daily.json");
  ASSERT_TRUE(::IsWindow(p.hFrame));
  char title[64];
  ::GetWindowTextA(p.hFrame, title, sizeof title);
  EXPECT_STREQ(title, "打印预览");
  EXPECT_TRUE(::IsZoomed(p.hFrame));
  EXPECT_TRUE(::IsWindowVisible(p.hFrame));
  EXPECT_FALSE(opener.IsWindowVisible());
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, p.frame);
  EXPECT_EQ((HICON)::SendMessageA(p.hFrame, WM_GETICON, ICON_BIG, 0), icon);
  ASSERT_NE(p.View(), nullptr);
  ASSERT_NE(p.Bar(), nullptr);
  EXPECT_EQ(p.frame->GetActiveView(), p.View());

  // the layout: two pages, the toolbar follows
  const CRYJDReport& r = p.Mgr().Statement();
  EXPECT_EQ(r.m_nPageCount, 2);
  EXPECT_EQ(r.GetPages().size(), 2u);
  SendMessageA(p.Bar(), WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_PREV));
  hl::pump();
  // Paints at once, so that the capture and the pixel count don't meet a repaint still waiting in
  // the queue.
  p.View()->UpdateWindow();
  hl::capture_window(p.hFrame, shots_dir() + "/report_preview_page1.png");
  // page 1 has ink in its upper part (title band, grids) and its footer
  CRect page;
  ASSERT_EQ(p.View()->GetPageRects(&page, 1), 1);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(p.View()->m_hWnd, &px, &w, &h));
  // Counts the page's pixels in these rows whose colour value is below 0x808080, which separates
  // dark ink from white paper. The ranges are clipped to the window, since a page may reach beyond
  // it.
  auto dark = [&](int y0, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max<int>(page.left, 0); x < std::min<int>(page.right, w); ++x)
        n += (px[(size_t)y * w + x] & 0xFFFFFF) < 0x808080;
    return n;
  };
  EXPECT_GT(dark(page.top, page.top + page.Height() / 3), 500);
  EXPECT_GT(dark(page.bottom - page.Height() / 12, page.bottom), 5);  // the footer

  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);  // the wrapper updates the bar itself
  EXPECT_EQ(p.View()->GetCurrentPage(), 2u);
  EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_PREV));
  hl::pump();
  p.View()->UpdateWindow();
  hl::capture_window(p.hFrame, shots_dir() + "/report_preview_page2.png");
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV);
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);  // "两页"
  CRect two[2];
  // The return value is the number of pages on show, now 2. The button then names the way back,
  // 一页, and Next is off because no page is left.
  EXPECT_EQ(p.View()->GetPageRects(two, 2), 2);
  char t[16];
  GetDlgItemTextA(p.Bar(), AFX_ID_PREVIEW_NUMPAGE, t, sizeof t);
  EXPECT_STREQ(t, "一页");
  EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  hl::pump();
  p.View()->UpdateWindow();
  hl::capture_window(p.hFrame, shots_dir() + "/report_preview_two.png");
}

TEST(ReportPreview, ToolbarOnTheFirstAMiddleAndTheLastPage) {
  printtest::Env env;
  App app;
  Opener opener;
  Preview p;
  p.OpenStatement(opener, "600701_match300.json");
  const int pages = p.Mgr().Statement().m_nPageCount;
  // With four pages or more, page 2 lies in the middle and the loop below makes at least two
  // steps.
  ASSERT_GE(pages, 4);
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_NEXT) || (SendMessageA(p.Bar(), WM_IDLEUPDATECMDUI, TRUE, 0), true));
  SendMessageA(p.Bar(), WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_PREV));
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(p.View()->GetCurrentPage(), 2u);
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_PREV));
  // The view is on page 2 already, so pages - 2 steps remain: with 4 pages k runs over 2 and 3 and
  // the view ends on page 4.
  for (int k = 2; k < pages; ++k) p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(p.View()->GetCurrentPage(), static_cast<UINT>(pages));
  EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_PREV));
  // zoom through the wrapper, the bar follows
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_ZOOMOUT));
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
  // One step in and one step out lead back to the starting size, from which there is no further
  // way out.
  EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_ZOOMOUT));
}

TEST(ReportPreview, ScaleIsPrintableSizeOverScreenSize) {
  printtest::Env env;
  App app;
  Opener opener;
  Preview p;
  p.OpenStatement(opener, "600701_daily.json");
  const CRYJDReport& r = p.Mgr().Statement();
  EXPECT_EQ(r.m_nPageWidth, 4761);
  EXPECT_EQ(p.frame->GetPrintView()->GetPageWidth(), 4761);
  // Page units per screen pixel: on a screen 1920 wide, 4761 / 1920 is about 2.48. The divisor is
  // read at run time because the display's size may differ.
  EXPECT_DOUBLE_EQ(r.m_dScaleX, 4761.0 / ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_DOUBLE_EQ(r.m_dScaleY, static_cast<double>(r.m_nPageHeight) / ::GetSystemMetrics(SM_CYSCREEN));
}

// Prints from the preview's toolbar; the PDF's path.
std::string PrintFromPreview(Preview& p) {
  // Has to come before the command, since SendMessage returns only once the print dialog has
  // closed.
  ConfirmPrintDialog();
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT);
  // A script still pending would mean that the dialog never came up.
  EXPECT_FALSE(modal_script::pending());
  hl::pump();
  return plat::print_last_output();
}

TEST(ReportPreview, PrintFromThePreviewWritesEveryPage) {
  printtest::Env env;
  App app;
  Opener opener;
  CResultTable varieties;
  varieties.AddCell(0, "variety_id", "Au9999");
  varieties.AddCell(0, "name", "黄金9999");
  varieties.AddCell(0, "destroy_flag", "0");
  gVarietyMgr.ParseTable(varieties);
  Preview p;
  p.OpenStatement(opener, "600701_daily_long.json");
  // Cleared before printing, so a name from the manager must have entered the report while it was
  // being opened. It also keeps the entry away from other tests.
  gVarietyMgr.Clear();
  const int pages = p.Mgr().Statement().m_nPageCount;
  ASSERT_GE(pages, 3);
  // Printing starts from page 2 on purpose: the PDF must still hold all pages, and the view must
  // still be on page 2 afterwards.
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  const std::string pdf = PrintFromPreview(p);
  // With start 0 rfind can match only at the very beginning, so the path has to lie in this test's
  // documents folder.
  ASSERT_EQ(pdf.rfind(env.docs + "/", 0), 0u) << pdf;
  EXPECT_EQ(printtest::pdf_pages(pdf), pages);
  EXPECT_EQ(p.Mgr().Statement().m_nPageCount, pages);  // the printer's geometry is the preview's
  std::string all;
  for (int n = 1; n <= pages; ++n) {
    const std::string text = printtest::pdf_text(pdf, n);
    all += text;
    char page[32], total[32];
    std::snprintf(page, sizeof page, "第%d页", n);
    std::snprintf(total, sizeof total, "共%d页", pages);
    // The expected text is GBK and the PDF's text UTF-8, hence the conversion before each search.
    EXPECT_NE(text.find(plat::gbk_to_utf8(page)), std::string::npos) << n;
    EXPECT_NE(text.find(plat::gbk_to_utf8(total)), std::string::npos) << n;
  }
  // Searched in the text of all pages joined, because the page a section lands on depends on the
  // layout.
  for (const char* s : {"日结单", "客户信息", "资金信息", "资金发生明细", "库存信息", "延期持仓信息", "本期盈亏信息",
                        "成交流水", "出入金流水", "交易编码", "本期余额", "轧差", "交割品种", "4,137.00", "黄金9999",
                        "M00040"})
    EXPECT_NE(all.find(plat::gbk_to_utf8(s)), std::string::npos) << plat::gbk_to_utf8(s);
  plat::DecodedImage img;
  ASSERT_TRUE(printtest::render(pdf, 1, 75, &img));
  EXPECT_GT(printtest::ink(img, 0, 0, img.width, img.height / 3), 1000);
  // page 1 as a PNG kept with the test's output
  printtest::run("/usr/bin/pdftoppm -r 75 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + shots_dir() +
                 "/report_print_page1'");
  // the preview stays open, on the page it showed
  EXPECT_TRUE(::IsWindow(p.hFrame));
  ASSERT_NE(p.View(), nullptr);
  EXPECT_NE(p.Bar(), nullptr);
  EXPECT_EQ(p.View()->GetCurrentPage(), 2u);
  SendMessageA(p.Bar(), WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(p.Enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_EQ(opener.closeMessages, 0);
}

TEST(ReportPreview, WithCupsTheFileGoesToLp) {
  printtest::Env env;
  // Set up before the print, so that the print finds a printer and the call of lp ends up in the
  // log.
  env.fake_cups("Office_Laser");
  App app;
  Opener opener;
  Preview p;
  p.OpenStatement(opener, "600701_daily.json");
  const std::string pdf = PrintFromPreview(p);
  ASSERT_FALSE(pdf.empty());
  // lp runs in the background: wait for its log
  std::string log;
  // At most 500 rounds of 10 ms, about five seconds, ending as soon as the log names the file.
  for (int i = 0; i < 500 && log.find(pdf) == std::string::npos; ++i) {
    usleep(10000);
    log = env.lp_log();
  }
  // -d is lp's option for the destination printer.
  EXPECT_NE(log.find("-d Office_Laser"), std::string::npos) << log;
  EXPECT_NE(log.find(pdf), std::string::npos) << log;
}

TEST(ReportPreview, UnwritableFolderKeepsThePreview) {
  printtest::Env env;
  // A plain file under the folder's name blocks both creating the folder and writing into it,
  // whatever rights the test runs with.
  std::ofstream(env.docs) << "a file where the documents folder should be";
  App app;
  Opener opener;
  Preview p;
  p.OpenStatement(opener, "600701_daily.json");
  // May hold a path from an earlier test, so the later check compares with it and doesn't expect
  // an empty text.
  const std::string before = plat::print_last_output();
  int stage = 0;
  // Works in stages: Return in the print dialog, Return in the error box, then Escape in the print
  // dialog, which is still there after the error. The last stage waits until the error box has
  // gone, so that Escape reaches the dialog.
  modal_script::run([&] {
    HWND d = FindDialog("打印");
    if (stage == 0 && d) {
      hl::press(VK_RETURN);
      stage = 1;
    } else if (stage == 1 && FindText("无法写入输出文件夹")) {
      hl::press(VK_RETURN);
      stage = 2;
    } else if (stage == 2 && d && !FindText("无法写入输出文件夹")) {
      hl::press(VK_ESCAPE);
      return true;
    }
    return false;
  });
  p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT);
  // Stage 2 means both boxes were met in order; 0 or 1 shows where the run got stuck.
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(plat::print_last_output(), before);  // nothing written
  EXPECT_EQ(printtest::run("/usr/bin/find '" + env.root + "' -name '*.pdf'"), "");
  EXPECT_TRUE(::IsWindow(p.hFrame));
  EXPECT_NE(p.View(), nullptr);
}

TEST(ReportPreview, CloseByTheToolbar) {
  printtest::Env env;
  App app;
  Opener opener;
  {
    // The inner block ends the Preview, with the pump in its destructor, before the opener is
    // checked.
    Preview p;
    p.OpenStatement(opener, "600701_daily.json");
    ASSERT_NE(p.View(), nullptr);
    p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    hl::pump();
    EXPECT_FALSE(::IsWindow(p.hFrame));
  }
  EXPECT_EQ(opener.closeMessages, 1);
  EXPECT_TRUE(opener.viewsGoneAtMessage);
  EXPECT_TRUE(opener.hiddenAtMessage);  // shown after the message, when the frame object goes
  EXPECT_TRUE(opener.IsWindowVisible());
  // While the preview was open the frame was the main window, so the opener has to be put back.
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, &opener);
  EXPECT_TRUE(NoQuitPosted());
}

// SC_CLOSE is what a click on the close box sends. It enters through the frame and not the toolbar
// command, yet must give the same single message.
TEST(ReportPreview, CloseByTheCloseBoxEndsItTheSameWay) {
  printtest::Env env;
  App app;
  Opener opener;
  {
    Preview p;
    p.OpenStatement(opener, "600701_daily.json");
    ::SendMessageA(p.hFrame, WM_SYSCOMMAND, SC_CLOSE, 0);
    hl::pump();
    EXPECT_FALSE(::IsWindow(p.hFrame));
  }
  EXPECT_EQ(opener.closeMessages, 1);
  EXPECT_TRUE(opener.viewsGoneAtMessage);
  EXPECT_TRUE(opener.IsWindowVisible());
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, &opener);
  EXPECT_TRUE(NoQuitPosted());
  // a second preview from the same opener works as the first
  {
    Preview p;
    p.OpenStatement(opener, "600701_daily.json");
    EXPECT_FALSE(opener.IsWindowVisible());
    p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    hl::pump();
  }
  // Exactly one more than after the first preview, so no message was lost or doubled.
  EXPECT_EQ(opener.closeMessages, 2);
  EXPECT_TRUE(opener.IsWindowVisible());
}

TEST(ReportPreview, RefusedPreviewShowsTheCommandFailure) {
  printtest::Env env;
  App app;
  Opener opener;
  auto* frame = new CPrintFrame(&opener, RUNTIME_CLASS(RefusingView));
  // Kept apart from the object, because the handle is still used once the frame is on its way out.
  const HWND hFrame = frame->m_hWnd;
  ASSERT_TRUE(::IsWindow(hFrame));
  ASSERT_NE(dynamic_cast<RefusingView*>(frame->GetPrintView()), nullptr);
  frame->GetPrintView()->GetReportMgr().SetReportType(CReportBase::TYPE_DAILY);
  frame->SetNotifyWnd(&opener);
  bool seen = false;
  modal_script::run([&] {
    if (!FindText("命令失败")) return false;
    seen = true;
    hl::press(VK_RETURN);
    return true;
  });
  frame->StartPreview();
  EXPECT_TRUE(seen);
  EXPECT_FALSE(modal_script::pending());
  EXPECT_EQ(::GetDlgItem(hFrame, AFX_IDW_PREVIEW_BAR), nullptr);
  EXPECT_EQ(frame->m_lpfnCloseProc, nullptr);  // the state is gone
  // The print view holds the first pane's id again, which a running preview's view would have
  // taken over.
  EXPECT_EQ(::GetDlgItem(hFrame, AFX_IDW_PANE_FIRST), frame->GetPrintView()->m_hWnd);
  // the frame's destruction shows the owner again
  ::DestroyWindow(hFrame);
  hl::pump();
  EXPECT_TRUE(opener.IsWindowVisible());
  EXPECT_EQ(AfxGetApp()->m_pMainWnd, &opener);
  EXPECT_TRUE(NoQuitPosted());
}

TEST(ReportPreview, FailedFrameCreationFailsThePreviewStart) {
  printtest::Env env;
  App app;
  Opener opener;
  std::vector<std::string> seen;
  // One script answers both boxes, which come one after the other, and reports that it is done
  // only when two texts have been noted.
  modal_script::run([&] {
    for (const char* text : {"Failed to create view window", "命令失败"})
      if (FindText(text)) {
        seen.push_back(text);
        hl::press(VK_RETURN);
        return seen.size() == 2;
      }
    return false;
  });
  auto* frame = new CPrintFrame(&opener, RUNTIME_CLASS(OtherView));
  EXPECT_EQ(frame->m_hWnd, nullptr);
  ASSERT_NE(frame->GetPrintView(), nullptr);  // the opener still fills a report
  frame->GetPrintView()->GetReportMgr().SetReportType(CReportBase::TYPE_DAILY);
  frame->GetPrintView()->GetReportMgr().SetReportData(reporttest::Statement("600701_daily.json"));
  frame->SetNotifyWnd(&opener);
  frame->StartPreview();  // the frame object is gone after this
  hl::pump();
  EXPECT_FALSE(modal_script::pending());
  // The order counts: the frame's creation fails first, and the start of the preview then reports
  // its own failure.
  EXPECT_EQ(seen, (std::vector<std::string>{"Failed to create view window", "命令失败"}));
  EXPECT_TRUE(opener.IsWindowVisible());
  // A notify window was set, but no preview ever opened, so there is no close to report.
  EXPECT_EQ(opener.closeMessages, 0);
  EXPECT_TRUE(NoQuitPosted());
}

TEST(ReportPreview, TakeDeliveryPreviewsAndPrintsOnePage) {
  printtest::Env env;
  App app;
  Opener opener;
  {
    Preview p;
    p.OpenBill(opener, "510301_full.json");
    ASSERT_NE(p.View(), nullptr);
    EXPECT_EQ(p.Mgr().TakeGoods().m_nPageCount, 1);
    SendMessageA(p.Bar(), WM_IDLEUPDATECMDUI, TRUE, 0);
    // A single page leaves nowhere to go, so Next is off from the start.
    EXPECT_FALSE(p.Enabled(AFX_ID_PREVIEW_NEXT));
    hl::pump();
    p.View()->UpdateWindow();
    hl::capture_window(p.hFrame, shots_dir() + "/report_takegoods_preview.png");
    const std::string pdf = PrintFromPreview(p);
    EXPECT_EQ(printtest::pdf_pages(pdf), 1);
    const std::string text = printtest::pdf_text(pdf, 1);
    EXPECT_NE(text.find(plat::gbk_to_utf8("zodoriz提货申请单")), std::string::npos) << text;
    EXPECT_NE(text.find("Vivodori Duzi Davuraro Application of Take-delivery"), std::string::npos);
    for (const char* label : {"提货单编号(Bill of lading No.)", "仓库地址(Vault address)", "申请状态(Application Status)"})
      EXPECT_NE(text.find(plat::gbk_to_utf8(label)), std::string::npos) << plat::gbk_to_utf8(label);
    size_t n = 0;
    // Steps on by one character after each hit and counts 1.00 inside longer numbers too, such as
    // 11.00; exactly two hits are expected.
    for (size_t at = text.find("1.00"); at != std::string::npos; at = text.find("1.00", at + 1)) ++n;
    EXPECT_EQ(n, 2u);
    p.View()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    hl::pump();
  }
  EXPECT_EQ(opener.closeMessages, 0);  // no notify window: no message
  EXPECT_TRUE(opener.IsWindowVisible());
}

}  // namespace
