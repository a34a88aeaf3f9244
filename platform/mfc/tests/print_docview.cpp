// Frames, scroll views, the print command with the layer's print dialog, and print preview.
#include <gtest/gtest.h>
#include <afxwin.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../user/tests/modal_script.h"
#include "../../user/tests/msgrec.h"
#include "plat/textconv.h"
#include "plat/userheadless.h"
#include "print_util.h"
#include "own_window.h"

namespace hl = plat::headless;
using printtest::Env;

namespace {

// Exercises frames, scrolling, printing and print preview through real windows and rendered
// output. Frame builds a CFrameWnd holding a ReportView, whose printing overrides log their calls
// and draw marks at positions that depend on the page number. The tests then compare the log, the
// PDF or the window's pixels with those positions. Dialogs are modal, so a script is registered
// before the command that opens one and acts from inside the blocked call. The log and the other
// globals are shared between tests, which reset what they rely on.
std::vector<std::string> g_log;
// Width of the printable area as OnBeginPrinting sees it. The expected 4761 is A4 at 600 dpi, 4961
// pixels, less a margin of 100 on both sides.
int g_horzres = 0;
// FALSE makes OnPreparePrinting refuse the job. A test that changes it has to set it back, or
// later tests print nothing.
BOOL g_prepare_answer = TRUE;

// A three-page report: on page N a title "Page N", a rule at y = 1000 + 500 N and a box
// at x = 800 N (printer pixels).
class ReportView : public CScrollView {
  DECLARE_DYNCREATE(ReportView)
 public:
  void OnDraw(CDC* pDC) override {
    g_log.push_back("draw");
    pDC->TextOut(10, 10, "screen");
  }
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    g_log.push_back(pInfo->m_bPreview ? "prepare preview" : "prepare");
    if (!g_prepare_answer) return FALSE;
    // The page count must be known before DoPreparePrinting opens the dialog, which checks the
    // typed range against it.
    pInfo->SetMaxPage(3);
    return DoPreparePrinting(pInfo);
  }
  void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
    g_log.push_back("begin");
    g_horzres = pDC->GetDeviceCaps(HORZRES);
  }
  // The base class is not called, so OnDraw plays no part on paper. On page 2 the rule is at y =
  // 2000 and the box spans x = 1600 to 2200 and y = 4000 to 4600.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    UINT n = pInfo->m_nCurPage;
    g_log.push_back("print " + std::to_string(n));
    CFont f;
    // The size is in tenths of a point, so this is 20 points. Passing pDC scales it to the
    // printer: 20 / 72 * 600 is about 167 pixels, not the far smaller screen size.
    f.CreatePointFont(200, "宋体", pDC);
    CFont* old = pDC->SelectObject(&f);
    CString t;
    t.Format("报表 Page %u", n);
    pDC->TextOut(400, 300, t);
    // The old font goes back before f is destroyed, since a GDI object must not be deleted while
    // selected. The pen below follows the same rule.
    pDC->SelectObject(old);
    CPen pen(PS_SOLID, 6, RGB(0, 0, 0));
    CPen* op = pDC->SelectObject(&pen);
    pDC->MoveTo(400, 1000 + 500 * (int)n);
    pDC->LineTo(4000, 1000 + 500 * (int)n);
    pDC->SelectObject(op);
    pDC->FillSolidRect(800 * (int)n, 4000, 600, 600, RGB(0, 0, 0));
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { g_log.push_back("end"); }
  DECLARE_MESSAGE_MAP()
};
// Both print commands reach the same CView handler; with ID_FILE_PRINT_DIRECT it skips the dialog.
IMPLEMENT_DYNCREATE(ReportView, CScrollView)
BEGIN_MESSAGE_MAP(ReportView, CScrollView)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
END_MESSAGE_MAP()

struct Frame {
  // Never deleted here: a CFrameWnd deletes itself once its window is destroyed, so this pointer
  // is dead from then on.
  CFrameWnd* frame = nullptr;
  ReportView* view = nullptr;
  Frame() {
    frame = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(ReportView);
    EXPECT_TRUE(frame->Create(nullptr, "报表", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 800, 600), nullptr,
                              nullptr, 0, &ctx));
    // The frame creates the view itself from the class in ctx, so the view has to be looked up by
    // the id of the first pane.
    view = static_cast<ReportView*>(CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    hwnd = frame->m_hWnd;
    hl::pump();
  }
  ~Frame() {
    // Works from the saved handle because the frame object may already be gone if the test closed
    // the window.
    if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    hl::pump();
  }
  HWND hwnd = nullptr;
};


// The visible dialog whose caption is `caption`.
HWND find_dialog(const char* caption) {
  return zytest::own_window("#32770", caption, true);
}

// A visible top-level window of this process holding a child with this text (message
// boxes; EnumWindows also lists the windows of tests running beside).
HWND find_text(const char* text) {
  // Carries the search text in and the result out through the single LPARAM, as the callback must
  // be captureless to convert to a function pointer.
  struct Q {
    const char* text;
    HWND found;
  } q{text, nullptr};
  EnumWindows(
      [](HWND top, LPARAM lp) -> BOOL {
        auto* q = (Q*)lp;
        DWORD pid = 0;
        GetWindowThreadProcessId(top, &pid);
        // Returning TRUE continues the enumeration; FALSE, further down, ends it at the first
        // match.
        if (pid != GetCurrentProcessId() || !IsWindowVisible(top)) return TRUE;
        // Looks at direct children only. The text may match anywhere in the child's caption, of
        // which at most 127 bytes are read.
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

// Converts a printer coordinate to a pixel of a page rendered at 150 dpi. It adds the 100-pixel
// margin, as drawing starts at the printable area and the image at the paper's edge, then divides
// by 600 / 150 = 4. So 400 becomes 125.
int at150(int printer_px) { return (printer_px + 100) / 4; }

// The printing calls logged, without the screen paints in between.
std::vector<std::string> printing_log() {
  // Screen paints can slip in whenever a message loop runs, which would make comparisons of the
  // whole log unstable.
  std::vector<std::string> v;
  for (auto& e : g_log)
    if (e != "draw") v.push_back(e);
  return v;
}

}  // namespace

TEST(DocView, FrameCreatesTheViewAsFirstPane) {
  g_log.clear();
  Frame f;
  ASSERT_NE(f.view, nullptr);
  EXPECT_EQ(f.frame->GetActiveView(), f.view);
  EXPECT_EQ(f.view->GetParentFrame(), f.frame);
  EXPECT_TRUE(f.frame->GetStyle() & FWS_ADDTOTITLE);
  char cls[64];
  GetClassNameA(f.frame->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, AFX_FRAME_CLASS_NAME);
  // the pane fills the client area
  CRect client, pane;
  f.frame->GetClientRect(&client);
  f.view->GetWindowRect(&pane);
  // Only sizes are compared, because one rectangle is in client coordinates and the other in
  // screen coordinates.
  EXPECT_EQ(pane.Width(), client.Width());
  EXPECT_EQ(pane.Height(), client.Height());
  f.view->UpdateWindow();
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "draw"), g_log.end());
  // a frame whose view class is not a window fails to create
  auto* bad = new CFrameWnd;
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CObject);
  EXPECT_FALSE(bad->Create(nullptr, "x", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, nullptr, 0, &ctx));
}

TEST(DocView, ScrollViewScrollsAndOffsetsTheDc) {
  Frame f;
  f.view->SetScrollSizes(MM_TEXT, CSize(3000, 5000));
  // Scroll bars take room from the client area, so its size is read only after the new extents
  // have settled.
  hl::pump();
  CRect client;
  f.view->GetClientRect(&client);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(f.view->GetScrollInfo(SB_VERT, &si));
  // The range is inclusive and starts at 0, so 5000 units end at 4999.
  EXPECT_EQ(si.nMax, 4999);
  EXPECT_EQ((int)si.nPage, client.Height());
  f.view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  // A page step is expected to equal the visible height, whereas the line step further down is
  // derived from the total width: 3000 / 10 / 10 = 30.
  EXPECT_EQ(f.view->GetScrollPosition().y, client.Height());
  f.view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  // The furthest position puts the end of the content at the lower edge of the client area, not at
  // its top.
  EXPECT_EQ(f.view->GetScrollPosition().y, 5000 - client.Height());
  f.view->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(f.view->GetScrollPosition().x, 30);  // a tenth of a tenth
  CClientDC dc(f.view);
  // Shifts the viewport origin by the negated scroll position, which lets OnDraw use document
  // coordinates whatever is scrolled into view.
  f.view->OnPrepareDC(&dc);
  POINT org;
  GetViewportOrgEx(dc.m_hDC, &org);
  EXPECT_EQ(org.x, -30);
  EXPECT_EQ(org.y, -(5000 - client.Height()));
  f.view->ScrollToPosition(CPoint(0, 0));
  EXPECT_EQ(f.view->GetScrollPosition(), CPoint(0, 0));
}

TEST(DocView, PrintThreePagesThroughTheDialog) {
  Env env;
  g_log.clear();
  Frame f;
  // The script must be in place before the command is sent, because SendMessage returns only after
  // the dialog has closed and printing is over. Returning false asks for another try later; true
  // ends the script.
  modal_script::run([] {
    HWND d = find_dialog("打印");
    if (!d) return false;
    char where[256];
    GetDlgItemTextA(d, ZY_PD_WHERE, where, sizeof where);
    EXPECT_NE(strstr(where, "没有打印机"), nullptr) << where;  // no CUPS: the dialog says where the file goes
    hl::press(VK_RETURN);
    return true;
  });
  f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  // A script still pending would mean that the dialog never appeared.
  EXPECT_FALSE(modal_script::pending());
  std::vector<std::string> want{"prepare", "begin", "print 1", "print 2", "print 3", "end"};
  EXPECT_EQ(printing_log(), want);
  EXPECT_EQ(g_horzres, 4761);
  std::string pdf = plat::print_last_output();
  ASSERT_EQ(printtest::pdf_pages(pdf), 3) << pdf;
  EXPECT_NE(pdf.find(plat::gbk_to_utf8("报表")), std::string::npos);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NE(printtest::pdf_text(pdf, n).find(plat::gbk_to_utf8("报表 Page " + std::to_string(n))),
              std::string::npos);
    plat::DecodedImage img;
    ASSERT_TRUE(printtest::render(pdf, n, 150, &img));
    // Looks at the places of all three pages' marks on every page, so a mark that leaks onto a
    // wrong page fails as surely as a missing one.
    for (int k = 1; k <= 3; ++k) {
      int rule_y = 1000 + 500 * k, box_x = 800 * k;
      // The 6-pixel pen reaches 3 pixels either side of rule_y. For k = 1 the band is x 175 to 975
      // and y 399 to 401 in the image, 800 by 2 pixels.
      int rule = printtest::ink(img, at150(600), at150(rule_y - 3), at150(3800), at150(rule_y + 4));
      // Stays 50 printer pixels inside the box to avoid blurred edges. That leaves 125 by 125
      // image pixels, of which more than 120 * 120 must be inked.
      int box = printtest::ink(img, at150(box_x + 50), at150(4050), at150(box_x + 550), at150(4550));
      if (k == n) {
        EXPECT_GT(rule, 800) << "page " << n;
        EXPECT_GT(box, 120 * 120) << "page " << n;
      } else {
        EXPECT_EQ(rule, 0) << "page " << n << " rule " << k;
        EXPECT_EQ(box, 0) << "page " << n << " box " << k;
      }
    }
    // the title's ink at its place
    EXPECT_GT(printtest::ink(img, at150(400), at150(300), at150(2400), at150(480)), 100);
  }
}

TEST(DocView, PrintDialogRangeCancelAndBadRange) {
  Env env;
  Frame f;
  // cancel: nothing printed, nothing begun
  g_log.clear();
  modal_script::run([] {
    if (!find_dialog("打印")) return false;
    hl::press(VK_ESCAPE);
    return true;
  });
  f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  // OnPreparePrinting has run by the time the dialog opens, but a cancelled dialog ends the job
  // before OnBeginPrinting, so there is no "end" either.
  EXPECT_EQ(printing_log(), std::vector<std::string>{"prepare"});
  EXPECT_EQ(env.doc_files(), "");
  // a range beyond the document is refused with a message, then pages 2 to 3 print
  g_log.clear();
  // The script is called again and again, also while the message box is open on top of the dialog,
  // so stage records which step comes next.
  int stage = 0;
  modal_script::run([&] {
    HWND d = find_dialog("打印");
    if (stage == 0 && d) {
      CheckRadioButton(d, ZY_PD_ALL, ZY_PD_RANGE, ZY_PD_RANGE);
      SetDlgItemTextA(d, ZY_PD_FROM, "2");
      SetDlgItemTextA(d, ZY_PD_TO, "9");
      SetFocus(GetDlgItem(d, ZY_PD_TO));
      hl::press(VK_RETURN);
      stage = 1;
    } else if (stage == 1 && find_text("页码应在 1 到 3 之间")) {
      hl::press(VK_RETURN);
      stage = 2;
    } else if (stage == 2 && d && !find_text("页码应在")) {
      // Only the upper bound is corrected; the range button and the 2 are still set from the first
      // attempt.
      SetDlgItemTextA(d, ZY_PD_TO, "3");
      hl::press(VK_RETURN);
      return true;
    }
    return false;
  });
  f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(stage, 2);
  std::vector<std::string> want{"prepare", "begin", "print 2", "print 3", "end"};
  // Page numbers passed to OnPrint are those of the document, so a partial job starts at 2
  // although its PDF has two pages.
  EXPECT_EQ(printing_log(), want);
  EXPECT_EQ(printtest::pdf_pages(plat::print_last_output()), 2);
  // printing straight away needs no dialog and prints every page
  g_log.clear();
  f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  // One prepare, one begin, three pages and one end.
  EXPECT_EQ(printing_log().size(), 6u);
}

TEST(DocView, PrintDialogRefusesAnUnwritableFolder) {
  Env env;
  // An ordinary file takes the folder's path, so nothing can be created beneath it. The temporary
  // stream closes at the end of the statement.
  std::ofstream(env.docs) << "a file where the documents folder should be";
  Frame f;
  g_log.clear();
  int stage = 0;
  std::string where;
  modal_script::run([&] {
    HWND d = find_dialog("打印");
    if (stage == 0 && d) {
      char t[256];
      GetDlgItemTextA(d, ZY_PD_WHERE, t, sizeof t);
      where = t;
      hl::press(VK_RETURN);
      stage = 1;
    } else if (stage == 1 && find_text("无法写入输出文件夹")) {
      hl::press(VK_RETURN);
      stage = 2;
    } else if (stage == 2 && d && !find_text("无法写入输出文件夹")) {
      // The error returns to the print dialog, which has to be cancelled before the command can
      // finish.
      hl::press(VK_ESCAPE);
      return true;
    }
    return false;
  });
  f.view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(where, "输出文件夹不可用");
  EXPECT_EQ(printing_log(), std::vector<std::string>{"prepare"});  // nothing begun, nothing written
}

TEST(DocView, PrintPreviewPagesToolbarAndClose) {
  Env env;
  g_log.clear();
  Frame f;
  // Lives on the heap because the preview goes on using it after DoPrintPreview has returned.
  auto* state = new CPrintPreviewState;
  // Static so that the captureless callback can reach it; the reset below covers repeated runs in
  // one process.
  static int close_calls;
  close_calls = 0;
  state->lpfnCloseProc = [](CFrameWnd*) -> BOOL {
    ++close_calls;
    return FALSE;
  };
  ASSERT_TRUE(f.view->DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, f.view, RUNTIME_CLASS(CPreviewView), state));
  hl::pump();
  // The preview view takes over the id of the first pane, while the report view is hidden and
  // parked under AFX_IDW_PANE_SAVE.
  auto* pv = static_cast<CPreviewView*>(CWnd::FromHandlePermanent(::GetDlgItem(f.frame->m_hWnd, AFX_IDW_PANE_FIRST)));
  ASSERT_NE(pv, nullptr);
  ASSERT_TRUE(pv->IsKindOf(RUNTIME_CLASS(CPreviewView)));
  EXPECT_EQ(f.frame->GetActiveView(), pv);
  EXPECT_FALSE(f.view->IsWindowVisible());
  EXPECT_EQ(f.view->GetDlgCtrlID(), AFX_IDW_PANE_SAVE);
  EXPECT_EQ(g_horzres, 4761);  // the preview DC answers the printer's caps
  HWND bar = ::GetDlgItem(f.frame->m_hWnd, AFX_IDW_PREVIEW_BAR);
  ASSERT_NE(bar, nullptr);
  struct {
    UINT id;
    const char* text;
  } buttons[] = {{AFX_ID_PREVIEW_PRINT, "打印"},   {AFX_ID_PREVIEW_NEXT, "下一页"}, {AFX_ID_PREVIEW_PREV, "上一页"},
                 {AFX_ID_PREVIEW_NUMPAGE, "两页"}, {AFX_ID_PREVIEW_ZOOMIN, "放大"}, {AFX_ID_PREVIEW_ZOOMOUT, "缩小"},
                 {AFX_ID_PREVIEW_CLOSE, "关闭"}};
  for (auto& b : buttons) {
    char t[32] = {0};
    GetDlgItemTextA(bar, (int)b.id, t, sizeof t);
    EXPECT_STREQ(t, b.text);
  }
  auto enabled = [&](UINT id) { return IsWindowEnabled(GetDlgItem(bar, (int)id)) != FALSE; };
  // Buttons are refreshed by this idle-time message, so it is sent by hand before their state is
  // read.
  SendMessageA(bar, WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(enabled(AFX_ID_PREVIEW_NEXT));
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_PREV));
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_ZOOMOUT));

  // the box of page n is drawn at x = 800 n printer pixels: find it in the window
  auto box_ink = [&](int k) {
    std::vector<uint32_t> px;
    int w, h;
    EXPECT_TRUE(hl::window_pixels(pv->m_hWnd, &px, &w, &h));
    CRect page;
    EXPECT_EQ(pv->GetPageRects(&page, 1), 1);
    double s = page.Width() / 4961.0;
    int x0 = page.left + (int)((800 * k + 100 + 100) * s), x1 = page.left + (int)((800 * k + 100 + 500) * s);
    int y0 = page.top + (int)((4000 + 100 + 100) * s), y1 = page.top + (int)((4000 + 100 + 500) * s);
    int dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((px[(size_t)y * w + x] & 0xFFFFFF) < 0x404040) ++dark;
    return dark;
  };
  // Paints are deferred, so the window is brought up to date before its pixels are read.
  pv->UpdateWindow();
  hl::capture_window(f.frame->m_hWnd, shots_dir() + "/print_preview_page1.png");
  EXPECT_GT(box_ink(1), 20);
  EXPECT_EQ(box_ink(2), 0);
  // "next page" by a click on the toolbar button
  RECT r;
  GetWindowRect(GetDlgItem(bar, AFX_ID_PREVIEW_NEXT), &r);
  hl::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  hl::pump();
  EXPECT_EQ(pv->GetCurrentPage(), 2u);
  pv->UpdateWindow();
  hl::capture_window(f.frame->m_hWnd, shots_dir() + "/print_preview_page2.png");
  EXPECT_EQ(box_ink(1), 0);
  EXPECT_GT(box_ink(2), 20);
  SendMessageA(bar, WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(enabled(AFX_ID_PREVIEW_PREV));
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  SendMessageA(bar, WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(pv->GetCurrentPage(), 3u);
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_NEXT));  // the last page
  // Sent directly, the command bypasses the disabled button; the page must still not move past the
  // last.
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(pv->GetCurrentPage(), 3u);
  // two pages, zoom
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PREV);
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
  SendMessageA(bar, WM_IDLEUPDATECMDUI, TRUE, 0);
  CRect two[2];
  EXPECT_EQ(pv->GetPageRects(two, 2), 2);
  char t[16];
  GetDlgItemTextA(bar, AFX_ID_PREVIEW_NUMPAGE, t, sizeof t);
  // The caption names what the next press does, so it changes from two pages to one page.
  EXPECT_STREQ(t, "一页");
  EXPECT_FALSE(enabled(AFX_ID_PREVIEW_NEXT));  // pages 2 and 3 shown
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
  SendMessageA(bar, WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(pv->GetZoomState(), 1u);
  EXPECT_TRUE(enabled(AFX_ID_PREVIEW_ZOOMOUT));
  CRect zoomed;
  pv->GetPageRects(&zoomed, 1);
  // The first zoom level shows the paper at 96 dpi: 4961 * 96 / 600 = 793.76, cut to 793.
  EXPECT_EQ(zoomed.Width(), (int)(4961 * 96 / 600.0));
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
  EXPECT_EQ(pv->GetZoomState(), 0u);

  // the close box asks the state's procedure; answering FALSE keeps the frame
  f.frame->SendMessage(WM_CLOSE);
  EXPECT_EQ(close_calls, 1);
  EXPECT_TRUE(::IsWindow(f.frame->m_hWnd));
  // close: the original view comes back as the pane, the bar goes
  g_log.clear();
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  hl::pump();
  // The job begun when the preview opened is ended only now; the log was cleared just before the
  // command.
  EXPECT_EQ(printing_log().front(), "end");
  EXPECT_EQ(::GetDlgItem(f.frame->m_hWnd, AFX_IDW_PREVIEW_BAR), nullptr);
  EXPECT_EQ(f.view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_TRUE(f.view->IsWindowVisible());
  EXPECT_EQ(f.frame->GetActiveView(), f.view);
  // With the procedure removed, a later WM_CLOSE is no longer diverted to the preview.
  EXPECT_EQ(f.frame->m_lpfnCloseProc, nullptr);
}

TEST(DocView, RefusedPreviewShowsTheCommandFailure) {
  Env env;
  Frame f;
  g_prepare_answer = FALSE;
  bool seen = false;
  modal_script::run([&] {
    HWND box = find_text("命令失败");
    if (!box) return false;
    seen = true;
    hl::press(VK_RETURN);
    return true;
  });
  f.view->OnFilePrintPreview();
  // Restored before the checks, so later tests get it back whatever they find.
  g_prepare_answer = TRUE;
  EXPECT_TRUE(seen);
  // A failed preview must leave the frame as it was: view in the first pane and visible, no
  // toolbar, no close procedure.
  EXPECT_EQ(f.view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_TRUE(f.view->IsWindowVisible());
  EXPECT_EQ(::GetDlgItem(f.frame->m_hWnd, AFX_IDW_PREVIEW_BAR), nullptr);
  EXPECT_EQ(f.frame->m_lpfnCloseProc, nullptr);
  EXPECT_EQ(AfxFrameworkPrompt(AFX_IDP_COMMAND_FAILURE), std::string("命令失败。"));
}

TEST(DocView, MainFrameEndsTheLoopOnlyForAProgram) {
  CWinApp app("t");
  // Destroying the main window ends the message loop of a program, but a DLL must not end its
  // host's loop.
  for (BOOL dll : {FALSE, TRUE}) {
    AFX_MODULE_STATE* ms = AfxGetModuleState();
    BOOL old = ms->m_bDLL;
    ms->m_bDLL = dll;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    app.m_pMainWnd = frame;
    frame->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG m;
    // Removes the quit message as well as detecting it, so that it cannot end a loop in the next
    // pass or a later test.
    BOOL quit = PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(quit, !dll) << dll;
    ms->m_bDLL = old;
  }
}

TEST(PrintDialogs, DefaultsErrorsAndPageSetup) {
  Env env;
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  // PD_RETURNDEFAULT fills the structure without showing a dialog and requires both handles to be
  // null on entry, which the zeroed structure provides.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  ASSERT_TRUE(PrintDlgA(&pd));
  auto* dm = (DEVMODEA*)GlobalLock(pd.hDevMode);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
  auto* dn = (DEVNAMES*)GlobalLock(pd.hDevNames);
  // The names lie in the same memory block as the structure, at offsets counted from its start.
  EXPECT_STREQ((const char*)dn + dn->wDeviceOffset, "PDF");
  EXPECT_STREQ((const char*)dn + dn->wDriverOffset, "WINSPOOL");
  EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 4761);
  DeleteDC(pd.hDC);
  pd.hDC = nullptr;
  EXPECT_FALSE(PrintDlgA(&pd));  // defaults asked with handles already given
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)PDERR_RETDEFFAILURE);
  PRINTDLGA bad{};
  bad.lStructSize = 10;
  EXPECT_FALSE(PrintDlgA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);

  // page setup: Letter, landscape, chosen in the dialog
  PAGESETUPDLGA psd{};
  psd.lStructSize = sizeof psd;
  psd.Flags = PSD_INHUNDREDTHSOFMILLIMETERS;
  // The A4 defaults are handed on as the starting point, and from here on the handles are read and
  // freed through psd.
  psd.hDevMode = pd.hDevMode;
  psd.hDevNames = pd.hDevNames;
  modal_script::run([] {
    HWND d = find_dialog("页面设置");
    if (!d) return false;
    HWND combo = GetDlgItem(d, ZY_PD_PAPER);
    int i = (int)SendMessageA(combo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"Letter");
    SendMessageA(combo, CB_SETCURSEL, i, 0);
    CheckRadioButton(d, ZY_PD_PORTRAIT, ZY_PD_LANDSCAPE, ZY_PD_LANDSCAPE);
    hl::press(VK_RETURN);
    return true;
  });
  ASSERT_TRUE(PageSetupDlgA(&psd));
  // Hundredths of a millimetre: landscape Letter is 11 by 8.5 inches, or 279.4 by 215.9 mm.
  EXPECT_EQ(psd.ptPaperSize.x, 27940);
  EXPECT_EQ(psd.ptPaperSize.y, 21590);
  dm = (DEVMODEA*)GlobalLock(psd.hDevMode);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  HDC dc = CreateDCA("WINSPOOL", nullptr, nullptr, dm);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 6600);  // 11 inches at 600 dpi
  DeleteDC(dc);
  // The dialogs leave these memory blocks to the caller to free.
  GlobalFree(psd.hDevMode);
  GlobalFree(psd.hDevNames);
}
