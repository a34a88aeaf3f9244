// OLE drag and drop through real injected mouse input: a text dragged from one window to
// another, and within one window, with the drop target's callbacks recorded in order.
#include <gtest/gtest.h>
#include <afxole.h>

#include <string>
#include <vector>

#include "plat/userheadless.h"

namespace hl = plat::headless;

namespace {

std::vector<std::string> g_log;
// 12345 is no drop effect a drag here returns, so it shows a drag that never finished.
DROPEFFECT g_result = 12345;

std::string text_of(COleDataObject* data) {
  // GetGlobalData hands the caller a block of its own, which is why it is freed here after the
  // text has been copied out.
  HGLOBAL h = data->GetGlobalData(CF_TEXT);
  if (!h) return "(none)";
  std::string s((const char*)GlobalLock(h));
  GlobalUnlock(h);
  GlobalFree(h);
  return s;
}

// Writes each callback into g_log in order, so a test can compare the whole sequence. It accepts a
// drag as a copy only when text is on offer.
class RecordingTarget : public COleDropTarget {
 public:
  // With -1 from OnDropEx the framework goes on to OnDrop; another value is taken as the drop's
  // result and OnDrop is not called.
  DROPEFFECT dropex_answer = (DROPEFFECT)-1;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* d, DWORD keys, CPoint pt) override {
    g_log.push_back("enter " + std::to_string(pt.x) + "," + std::to_string(pt.y) + ((keys & MK_LBUTTON) ? " L" : ""));
    return d->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* d, DWORD, CPoint pt) override {
    g_log.push_back("over " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    return d->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  void OnDragLeave(CWnd*) override { g_log.push_back("leave"); }
  DROPEFFECT OnDropEx(CWnd*, COleDataObject* d, DROPEFFECT dflt, DROPEFFECT list, CPoint) override {
    g_log.push_back("dropex " + std::to_string(dflt) + " " + std::to_string(list));
    return dropex_answer;
  }
  BOOL OnDrop(CWnd*, COleDataObject* d, DROPEFFECT effect, CPoint pt) override {
    g_log.push_back("drop " + text_of(d) + " " + std::to_string(effect) + " at " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    return TRUE;
  }
};

// A source window: a press starts a drag of its text as CF_TEXT with the copy effect.
class SourceWnd : public CWnd {
 public:
  // A test sets another format here to offer the same bytes as something the target doesn't take.
  CLIPFORMAT format = CF_TEXT;
  afx_msg void OnLButtonDown(UINT, CPoint) {
    const char* text = "黄金T+D";
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(h), text, strlen(text) + 1);
    GlobalUnlock(h);
    COleDataSource src;
    // The data source takes over the block and frees it, so it is not freed here.
    src.CacheGlobalData(format, h);
    g_log.push_back("start");
    // Runs the whole drag before it returns, so the target's log entries fall between "start" and
    // "end".
    g_result = src.DoDragDrop(DROPEFFECT_COPY);
    g_log.push_back("end " + std::to_string(g_result));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SourceWnd, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A view: the target's default handlers reach its own.
class ViewWnd : public CView {
 public:
  void OnDraw(CDC*) override {}
  DROPEFFECT OnDragEnter(COleDataObject*, DWORD, CPoint) override {
    g_log.push_back("view enter");
    return DROPEFFECT_COPY;
  }
  DROPEFFECT OnDragOver(COleDataObject*, DWORD, CPoint) override {
    g_log.push_back("view over");
    return DROPEFFECT_COPY;
  }
  BOOL OnDrop(COleDataObject* d, DROPEFFECT, CPoint) override {
    g_log.push_back("view drop " + text_of(d));
    return TRUE;
  }
};

class OleDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    // OLE has to be up before a drop target can be registered, and it goes down in TearDown only
    // after both windows are gone.
    ASSERT_TRUE(AfxOleInit());
    g_log.clear();
    g_result = 12345;
    // The tests' coordinates rest on these borderless windows: source covers 100..300 by 100..200
    // on the screen and target 400..600 by 100..200, with a gap between them.
    ASSERT_TRUE(source.CreateEx(0, AfxRegisterWndClass(0), "source", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, 0));
    ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "target", WS_POPUP | WS_VISIBLE, 400, 100, 200, 100, nullptr, 0));
    hl::pump();
  }
  void TearDown() override {
    source.DestroyWindow();
    target.DestroyWindow();
    hl::pump();
    AfxOleTerm();
  }
  // Press at (x0, y0), move in steps to (x1, y1), release there.
  void drag(int x0, int y0, int x1, int y1) {
    hl::move(x0, y0);
    hl::button(x0, y0, 0, true);
    // Multiplying before dividing makes the last step land exactly on the end point: x from 150 to
    // 450 goes 250, 350, 450.
    for (int i = 1; i <= 3; ++i) hl::move(x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3);
    hl::button(x1, y1, 0, false);
    hl::pump();
  }
  SourceWnd source;
  CWnd target;
};

TEST_F(OleDrop, TextFromOneWindowToAnotherFallsBackToOnDrop) {
  RecordingTarget t;
  ASSERT_TRUE(t.Register(&target));
  // Screen point 450,140 less the target's origin 400,100 gives the 50,40 in the log.
  drag(150, 150, 450, 140);
  const std::vector<std::string> want = {
      "start",
      "enter 50,40 L",  // first point inside the target (client coordinates)
      "over 50,40",     // the release's move
      "dropex 1 1",     // default copy, list copy
      "drop 黄金T+D 1 at 50,40",  // OnDropEx answered -1
      "end 1",
  };
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(g_result, (DROPEFFECT)DROPEFFECT_COPY);
}

TEST_F(OleDrop, DropExAnswerIsTakenWithoutOnDrop) {
  RecordingTarget t;
  t.dropex_answer = DROPEFFECT_COPY;
  ASSERT_TRUE(t.Register(&target));
  drag(150, 150, 450, 140);
  ASSERT_GE(g_log.size(), 2u);
  // "dropex" directly before "end" shows that no "drop" entry came between them.
  EXPECT_EQ(g_log[g_log.size() - 2], "dropex 1 1");
  EXPECT_EQ(g_log.back(), "end 1");
}

TEST_F(OleDrop, WithinOneWindow) {
  RecordingTarget t;
  ASSERT_TRUE(t.Register(&source));
  drag(120, 110, 180, 180);
  // Only the first two and last two entries are checked, as the number of "over" entries between
  // them is left open.
  ASSERT_GE(g_log.size(), 4u);
  EXPECT_EQ(g_log[0], "start");
  EXPECT_EQ(g_log[1], "enter 20,10 L");  // the drag starts over its own window
  EXPECT_EQ(g_log[g_log.size() - 2], "drop 黄金T+D 1 at 80,80");
  EXPECT_EQ(g_log.back(), "end 1");
}

TEST_F(OleDrop, UnsupportedFormatLeavesWithoutDrop) {
  RecordingTarget t;
  ASSERT_TRUE(t.Register(&target));
  // The target looks for CF_TEXT, doesn't find it and answers DROPEFFECT_NONE, so the release ends
  // in OnDragLeave and the source gets 0.
  source.format = (CLIPFORMAT)RegisterClipboardFormatA("ZY private format");
  drag(150, 150, 450, 140);
  const std::vector<std::string> want = {"start", "enter 50,40 L", "over 50,40", "leave", "end 0"};
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(g_result, (DROPEFFECT)DROPEFFECT_NONE);
}

TEST_F(OleDrop, LeavingTheTargetAndDroppingOutside) {
  RecordingTarget t;
  ASSERT_TRUE(t.Register(&target));
  // Injected step by step, because drag() would release at the last point it moves to, and here
  // the pointer has to enter the target and leave it again.
  hl::move(150, 150);
  hl::button(150, 150, 0, true);
  hl::move(450, 150);
  hl::wheel(450, 150, 120);  // keeps the moves apart (consecutive moves merge)
  hl::move(700, 300);        // off every window
  hl::button(700, 300, 0, false);
  hl::pump();
  const std::vector<std::string> want = {"start", "enter 50,50 L", "over 50,50", "leave", "end 0"};
  EXPECT_EQ(g_log, want);
  // a second registration of one window is refused; revoked targets get nothing
  RecordingTarget again;
  EXPECT_FALSE(again.Register(&target));
  t.Revoke();
  g_log.clear();
  drag(150, 150, 450, 140);
  EXPECT_EQ(g_log, (std::vector<std::string>{"start", "end 0"}));
}

TEST_F(OleDrop, ViewsGetTheEventsThemselves) {
  auto* view = new ViewWnd;  // deletes itself when destroyed, as views do
  ASSERT_TRUE(view->CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 100, 300, 200, 100, nullptr, 0));
  COleDropTarget plain;  // no overrides: the view's handlers answer
  ASSERT_TRUE(plain.Register(view));
  // The release point 150,350 lies inside the view, which covers 100..300 by 300..400.
  drag(150, 150, 150, 350);
  const std::vector<std::string> want = {"start", "view enter", "view over", "view drop 黄金T+D", "end 1"};
  EXPECT_EQ(g_log, want);
  // Revoked while the view's window still exists; after DestroyWindow the view pointer is no
  // longer valid.
  plain.Revoke();
  view->DestroyWindow();
}

TEST(OleApi, RegistrationErrors) {
  // A stub on the stack: its counts are constants and Release deletes nothing, so it has to be
  // revoked before the scope ends.
  struct T : IDropTarget {
    HRESULT QueryInterface(const IID&, void** o) override { return *o = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
  } t;
  EXPECT_EQ(RegisterDragDrop(nullptr, &t), DRAGDROP_E_INVALIDHWND);
  HWND w = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(RegisterDragDrop(w, nullptr), E_INVALIDARG);
  EXPECT_EQ(RevokeDragDrop(w), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(RegisterDragDrop(w, &t), S_OK);
  EXPECT_EQ(RegisterDragDrop(w, &t), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RevokeDragDrop(w), S_OK);
  DestroyWindow(w);
  DWORD effect = 7;
  EXPECT_EQ(DoDragDrop(nullptr, nullptr, DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

}  // namespace
