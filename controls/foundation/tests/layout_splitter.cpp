// Splitter grid and window splitters: sharing sizes, placing, hiding, the update lists, the
// bar drag with its cancellations, and the windows kept in their cells.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <vector>

#include "GDIMgr.h"
#include "WndSplitterMgr.h"
#include "layout_fixture.h"
#include "msgrec.h"
#include "theme_fixture.h"

using namespace ZYNS;
using namespace layout_test;
namespace hl = plat::headless;

namespace {

// Tests the splitter at two levels. Row and the SplitterGrid tests work on the tree of grids
// alone: a grid with children shares its rectangle among them with a 2-pixel bar between
// neighbours, and the area has a margin of 1 pixel. The WndSplitter tests add a real host window
// whose procedure forwards its messages to the manager, which then places the child windows,
// paints the bars and runs the bar drag. That drag reads messages in a loop of its own, so
// everything it needs has to be in the queue before it starts. The flag below adds a child after
// the existing ones.
constexpr auto kBack = static_cast<E_INSERT_FLAG>(2);

// A horizontal root (children side by side) with leaf columns of the given widths.
struct Row {
  CSplitterMgr mgr;
  CSplitterGrid* root = nullptr;
  std::vector<CSplitterGrid*> cells;
  // The area is made larger than the wanted width by the bars and the margins: 400 for two cells
  // gives 400 + 2 + 2 = 404, which leaves a root of 402 and, less one bar, 400 to share.
  Row(int availableWidth, std::vector<int> widths, int zoom = 0) {
    RECT area{0, 0, availableWidth + 2 * static_cast<int>(widths.size() - 1) + 2, 102};
    root = mgr.Init(&area, nullptr);
    root->SetType(CSplitterGrid::E_GRID_HORZ);
    for (int w : widths) {
      CSplitterGrid* c = mgr.CreateGrid();
      root->InsertChildGrid(nullptr, c, kBack);
      // Only the size matters here; the position is worked out by UpdateRect() below.
      c->SetRect(CRect(0, 0, w, 100));
      cells.push_back(c);
    }
    mgr.UpdateRect(CRect(area));
    // Set after the first layout, so the starting widths are the same in every mode and the mode
    // first acts in Available().
    root->SetZoomMode(zoom);
  }
  void Available(int width) {
    mgr.UpdateRect(CRect(0, 0, width + 2 * static_cast<int>(cells.size() - 1) + 2, 102));
  }
  std::vector<int> Widths() const {
    std::vector<int> w;
    for (CSplitterGrid* c : cells) w.push_back(c->GetWidth());
    return w;
  }
};

// Each case lays out two cells, changes the width to share and compares the result. In mode 0 with
// 150 pixels the last cell stops at 10 and the first gives way to 140. In mode 3 the scales are 1
// to 3: 801 pixels give 200.25 and 600.75, the first is cut to 200 and the last takes the
// remaining 601.
TEST(SplitterGrid, ModeTable) {
  struct Case {
    const char* name;
    int zoom;
    int from;
    std::vector<int> widths;
    bool scale;
    int to;
    std::vector<int> expect;
  } cases[] = {
      {"mode 0 wider: the last takes it", 0, 400, {200, 200}, false, 500, {200, 300}},
      {"mode 0 narrower: the last stops at its minimum", 0, 400, {200, 200}, false, 150, {140, 10}},
      {"mode 3 by the scales", 3, 400, {100, 300}, true, 800, {200, 600}},
      {"mode 3 leftovers go to the last when placed", 3, 400, {100, 300}, true, 801, {200, 601}},
      {"mode 2 keeps lengths but the last fills", 2, 400, {100, 300}, false, 500, {100, 400}},
  };
  for (const Case& c : cases) {
    Row row(c.from, c.widths, c.zoom);
    // Takes the scales from the present widths, so it has to run before the width changes.
    if (c.scale) row.root->CalcChildScale();
    row.Available(c.to);
    EXPECT_EQ(row.Widths(), c.expect) << c.name;
    // Placed side by side with one 2-pixel bar between them.
    EXPECT_EQ(row.cells[1]->Rect().left, row.cells[0]->Rect().right + 2) << c.name;
    EXPECT_EQ(row.cells[1]->Rect().right, row.root->Rect().right) << c.name;
    CSplitterBar* bar = row.root->GetBar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(CRect(*bar), CRect(row.cells[0]->Rect().right, 1, row.cells[0]->Rect().right + 2, 101)) << c.name;
  }
}

// The minimum along the row is the sum of both leaves and the bar, across it that of one leaf.
TEST(SplitterGrid, MinimumSizesAndHitTest) {
  Row row(400, {200, 200});
  CSize m(0, 0);
  row.root->GetGridMinSize(m);
  EXPECT_EQ(m, CSize(10 + 2 + 10, 10));
  CSplitterGrid* grid = nullptr;
  CSplitterBar* bar = nullptr;
  // The first cell ends at 201 and the bar covers 201 to 203, so x 202 is on the bar. A bar is
  // reported together with the grid that owns it, a point in a cell with the leaf and a null bar.
  ASSERT_TRUE(row.root->HitTestPoint(CPoint(202, 50), grid, bar));
  EXPECT_EQ(grid, row.root);
  EXPECT_EQ(bar, row.root->GetBar(0));
  ASSERT_TRUE(row.root->HitTestPoint(CPoint(50, 50), grid, bar));
  EXPECT_EQ(grid, row.cells[0]);
  EXPECT_EQ(bar, nullptr);
  EXPECT_FALSE(row.root->HitTestPoint(CPoint(500, 50), grid, bar));
}

// Invalid calls must return null or 0 and leave the tree as it was. That covers a missing or flat
// area, a second Init(), hiding or splitting the root and null grids.
TEST(SplitterGrid, InitAndEditRefusals) {
  CSplitterMgr mgr;
  EXPECT_EQ(mgr.Init(nullptr, nullptr), nullptr);
  RECT flat{0, 0, 0, 100};
  EXPECT_EQ(mgr.Init(&flat, nullptr), nullptr);
  RECT area{0, 0, 200, 100};
  CSplitterGrid* root = mgr.Init(&area, nullptr);
  ASSERT_NE(root, nullptr);
  // The root is the area less the margin of 1 pixel on every side.
  EXPECT_EQ(root->Rect(), CRect(1, 1, 199, 99));
  EXPECT_EQ(mgr.Init(&area, nullptr), nullptr);
  EXPECT_EQ(mgr.HideGrid(root, TRUE), 0);
  EXPECT_EQ(mgr.HideGrid(nullptr, TRUE), 0);
  EXPECT_EQ(mgr.InsertGrid(nullptr, root, CSplitterMgr::E_INSERT_LEFT), nullptr);
  EXPECT_EQ(mgr.SplitGrid(root), nullptr);
  EXPECT_EQ(mgr.SplitGrid(nullptr), nullptr);
  // An empty rectangle is not applied.
  root->RecalcRect(CRect(5, 5, 5, 50));
  EXPECT_EQ(root->Rect(), CRect(1, 1, 199, 99));
  CSplitterMgr empty;
  // Without Init() there is no root, and updating must neither fail nor create one.
  empty.UpdateRect(CRect(0, 0, 10, 10));
  EXPECT_EQ(empty.GetRootGrid(), nullptr);
}

// Hiding one of two cells also hides the bar, and the other cell fills the whole root, bar
// included. That one is then the only visible child and cannot be hidden. Showing the first again
// brings the bar back, so the widths add up to 400, not 402.
TEST(SplitterGrid, HideRefusesTheOnlyVisibleChild) {
  Row row(400, {200, 200});
  EXPECT_EQ(row.mgr.HideGrid(row.cells[0], TRUE), 1);
  EXPECT_TRUE(row.cells[0]->IsHide());
  EXPECT_TRUE(row.root->GetBar(0)->IsHide());
  EXPECT_EQ(row.cells[1]->Rect(), row.root->Rect());
  EXPECT_EQ(row.mgr.HideGrid(row.cells[1], TRUE), 0);
  EXPECT_EQ(row.mgr.HideGrid(row.cells[0], FALSE), 1);
  EXPECT_FALSE(row.root->GetBar(0)->IsHide());
  EXPECT_EQ(row.cells[0]->GetWidth() + row.cells[1]->GetWidth(), 400);
}

// With no type the cell is passed over when its parent places the children, so it keeps its own
// position.
TEST(SplitterGrid, ChildWithoutTypeIsNotMoved) {
  Row row(400, {200, 200});
  row.cells[0]->SetType(CSplitterGrid::E_GRID_NONE);
  row.cells[0]->SetRect(CRect(30, 30, 60, 60));
  row.Available(500);
  EXPECT_EQ(row.cells[0]->Rect().TopLeft(), CPoint(30, 30));
}

// Follows one tree through insertion, deletion and tidying up. Leaves can be split, a grid that
// has children cannot. The type of a leaf depends on the direction of its parent, so it changes
// whenever the leaf gets another parent.
TEST(SplitterGrid, EditingTheTree) {
  CSplitterMgr mgr;
  RECT area{0, 0, 402, 202};
  CSplitterGrid* root = mgr.Init(&area, nullptr);
  CSplitterGrid* right = mgr.CreateGrid();
  // A lone root split left-right: a new root of type 0 holds both.
  CSplitterGrid* holder = mgr.InsertGrid(right, root, CSplitterMgr::E_INSERT_RIGHT);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder, mgr.GetRootGrid());
  EXPECT_TRUE(holder->IsHorizontal());
  EXPECT_EQ(holder->GetChildCount(), 2);
  EXPECT_EQ(holder->GetChild(1), right);
  EXPECT_EQ(holder->GetBarCount(), 1);
  EXPECT_EQ(mgr.InsertGrid(mgr.CreateGrid(), holder, CSplitterMgr::E_INSERT_LEFT), nullptr);  // has children
  // Splitting a column above/below puts a new grid in its place holding both.
  CSplitterGrid* below = mgr.CreateGrid();
  // The column called right moves one level down: box takes its place in holder, with right above
  // and below under it.
  CSplitterGrid* box = mgr.InsertGrid(below, right, CSplitterMgr::E_INSERT_BOTTOM);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetParentGrid(), holder);
  EXPECT_EQ(box->GetChild(0), right);
  EXPECT_EQ(box->GetChild(1), below);
  EXPECT_TRUE(right->IsHorizontal());  // now a row
  // Deleting one of the two rows leaves a grid with one child, which is then released.
  EXPECT_EQ(mgr.DeleteGrid(below), box);
  EXPECT_EQ(box->GetChildCount(), 1);
  EXPECT_EQ(box->GetBarCount(), 0);
  // Removes box and puts its single child back in its place, so right is a column again.
  mgr.ReleaseRedundancyGrid();
  EXPECT_EQ(holder->GetChild(1), right);
  EXPECT_EQ(right->GetParentGrid(), holder);
  EXPECT_TRUE(right->IsVertical());
}

// Leaves that paint themselves green, to show where the manager's bitmap puts them.
class GreenGrid : public CSplitterGrid {
 public:
  void Draw(HDC dc, HRGN rgn) override {
    // The root keeps the base drawing and so its bars; only leaves are filled with green.
    if (IsChild()) return CSplitterGrid::Draw(dc, rgn);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &Rect(), green);
    DeleteObject(green);
  }
};
class GreenMgr : public CSplitterMgr {
 public:
  // The manager makes its grids through this method, also the root in Init(), so all of them are
  // of the green kind.
  CSplitterGrid* CreateGrid() override {
    auto* g = new GreenGrid;
    g->SetMgr(this);
    return g;
  }
  // Done here and not left to the base destructor, where virtual calls no longer reach this class.
  ~GreenMgr() override { Destroy(); }
};
GreenMgr* g_green = nullptr;

LRESULT CALLBACK GreenHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    // Marks the window as painted and erases the background first, so the manager's drawing after
    // EndPaint() lands on top and is not wiped out.
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    if (g_green) g_green->WindowMSG(0, h, m, w, l);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Paints an area that starts at (50,40), so a shift between the manager's bitmap and the window
// would show. The root spans x 51 to 251; the first leaf ends at 151, the bar at 153.
TEST(SplitterGrid, AreaAwayFromTheOriginPaintsInPlace) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = GreenHost;
  wc.lpszClassName = "ZyGreenSplitterHost";
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "ZyGreenSplitterHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  GreenMgr mgr;
  RECT area{50, 40, 252, 142};
  CSplitterGrid* root = mgr.Init(&area, parent);
  root->SetType(CSplitterGrid::E_GRID_HORZ);
  for (int i = 0; i < 2; ++i) {
    CSplitterGrid* c = mgr.CreateGrid();
    root->InsertChildGrid(nullptr, c, kBack);
    c->SetRect(CRect(0, 0, 100, 100));
  }
  mgr.SetBarColor(RGB(200, 0, 0));
  mgr.UpdateRect(CRect(area));
  g_green = &mgr;
  InvalidateRect(parent, nullptr, TRUE);
  hl::pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(parent, &px, &w, &h));
  // Pixels are stored as 0xRRGGBB with a top byte that is masked off, so RGB(0, 200, 0) reads as
  // 0x00C800.
  auto at = [&](int x, int y) { return px[y * w + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(60, 90), 0x00C800u);   // first leaf, at its client position
  EXPECT_EQ(at(152, 90), 0xC80000u);  // the bar between the leaves (151 .. 153)
  EXPECT_EQ(at(200, 90), 0x00C800u);  // second leaf
  EXPECT_EQ(at(50, 40), 0xC80000u);   // the margin of the area
  EXPECT_EQ(at(20, 20), 0xFFFFFFu);   // outside the area
  // Cleared before the window goes, so that its last messages do not reach the manager.
  g_green = nullptr;
  DestroyWindow(parent);
}

// HandDownBar() returns only when the drag is over, so the move and the release are posted
// beforehand. The first cell starts at 1 and the bar ends up at 149, which gives 148; the second
// takes the other 252 of the 400.
TEST(SplitterGrid, OlderDragChangesOnlyTheChildrenBeforeTheBar) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = GreenHost;
  wc.lpszClassName = "ZyGreenSplitterHost";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "ZyGreenSplitterHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 404, 102, nullptr, nullptr,
                                nullptr, nullptr);
  Row row(400, {200, 200});
  // The drag follows the cursor position; the release at x 150 puts the tracker at 149.
  SetCursorPos(150, 50);
  PostMessageA(parent, WM_MOUSEMOVE, 0, MAKELPARAM(150, 50));
  PostMessageA(parent, WM_LBUTTONUP, 0, MAKELPARAM(150, 50));
  EXPECT_EQ(row.root->HandDownBar(parent, CPoint(202, 50)), 1);
  EXPECT_EQ(row.Widths(), (std::vector<int>{148, 252}));
  EXPECT_EQ(CRect(*row.root->GetBar(0)).left, 149);
  // After the drag the mouse capture must be released and the cursor free on the whole screen
  // again.
  EXPECT_EQ(GetCapture(), nullptr);
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(row.root->HandDownBar(parent, CPoint(100, 50)), 0);  // no bar there
  DestroyWindow(parent);
  hl::pump();
}

// ---- with a window ------------------------------------------------------------------------

struct Received {
  std::vector<std::vector<CSplitterGrid*>> lists;
  std::vector<int> flags;
};
Received g_received;
CWndSplitterMgr* g_mgr = nullptr;
UINT g_postOnPress = 0;  // posted to the host by its press, so the drag loop reads it first
int g_quitCode = 0;

LRESULT CALLBACK SplitterHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == CSplitterMgr::sm_uMsgSplitterUpdate && w) {
    // The update message brings a pointer to its data in wParam. The grid list is copied while the
    // message is being handled, so the tests can look at it later.
    auto* u = reinterpret_cast<MSGSplitterUpdate*>(w);
    g_received.lists.emplace_back(u->pGrids, u->pGrids + u->nCount);
    g_received.flags.push_back(u->nHide);
    EXPECT_EQ(u->pGrids2, nullptr);
    EXPECT_EQ(l, 0);
  }
  // Must come before the manager sees the press below, as the manager starts the drag loop inside
  // that call.
  if (m == WM_LBUTTONDOWN && g_postOnPress) PostMessageA(h, g_postOnPress, 0, 0);
  if (m == WM_USER + 1) PostQuitMessage(g_quitCode);
  if (g_mgr) g_mgr->WindowProc(m, w, l);
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    // The manager is called a second time for painting, now that the background has been erased.
    if (g_mgr) g_mgr->WindowProc(m, w, l);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

class WndSplitter : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    zytheme::ThemeFolder::SetUp();
    static bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = SplitterHost;
      wc.lpszClassName = "ZySplitterHost";
      return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    // Placed at (100,100) so that client and screen coordinates differ and a mix-up of the two
    // would show.
    parent = CreateWindowExA(0, "ZySplitterHost", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // Set only after the window exists, so the messages of its creation do not reach a manager
    // without a root.
    g_mgr = &mgr;
    g_received = {};
    moves().clear();
    RECT area{0, 0, 400, 300};
    root = mgr.Init(&area, parent, CSplitterGrid::E_GRID_HORZ);
    ASSERT_NE(root, nullptr);
    // Builds two columns of two cells, each cell with its own child window. The windows start at
    // 10 by 10 and get their place from the layout.
    for (int c = 0; c < 2; ++c) {
      cols[c] = root->InsertChildGrid(nullptr, kBack, CSplitterGrid::E_GRID_VERT, 200, nullptr);
      for (int r = 0; r < 2; ++r) {
        wnd[c][r] = Child(parent, {0, 0, 10, 10});
        cells[c][r] = cols[c]->InsertChildGrid(nullptr, kBack, CSplitterGrid::E_GRID_HORZ, 150, wnd[c][r]);
      }
    }
    // The size messages sent during creation were missed by the manager, so one is sent by hand to
    // run the first layout.
    SendMessageA(parent, WM_SIZE, 0, MAKELPARAM(400, 300));
    hl::pump();
  }
  void TearDown() override {
    // The manager has to be out of reach before the window and its children are destroyed.
    g_mgr = nullptr;
    g_postOnPress = 0;
    DestroyWindow(parent);
    hl::pump();
    zytheme::ThemeFolder::TearDown();
  }
  POINT Screen(int x, int y) {
    POINT p{x, y};
    ClientToScreen(parent, &p);
    return p;
  }
  HWND parent = nullptr;
  CWndSplitterMgr mgr;
  CWndSplitterGrid* root = nullptr;
  CWndSplitterGrid* cols[2] = {};
  CWndSplitterGrid* cells[2][2] = {};
  HWND wnd[2][2] = {};
};

// Checks the placing of the windows, the list in the update message and that unchanged windows are
// left alone.
TEST_F(WndSplitter, WindowsFollowTheirCells) {
  // Columns 200 and 196 of 398 less one bar; rows 150 and 146 of 298 less one bar.
  EXPECT_EQ(RectIn(wnd[0][0]), (RECT{1, 1, 201, 151}));
  EXPECT_EQ(RectIn(wnd[0][1]), (RECT{1, 153, 201, 299}));
  EXPECT_EQ(RectIn(wnd[1][0]), (RECT{203, 1, 399, 151}));
  EXPECT_EQ(RectIn(wnd[1][1]), (RECT{203, 153, 399, 299}));
  for (auto& col : wnd)
    for (HWND w : col) EXPECT_TRUE(IsWindowVisible(w));
  // The update list: the grid, its subtree and its later siblings.
  ASSERT_FALSE(g_received.lists.empty());
  // The whole tree: the root, two columns and four cells.
  EXPECT_EQ(g_received.lists.back().size(), 7u);
  EXPECT_EQ(g_received.lists.back()[0], root);
  g_received = {};
  mgr.UpdateRect(cols[0], nullptr);
  ASSERT_EQ(g_received.lists.size(), 1u);
  std::vector<CSplitterGrid*> expect{cols[0], cells[0][0], cells[0][1], cols[1], cells[1][0], cells[1][1]};
  EXPECT_EQ(g_received.lists[0], expect);
  EXPECT_EQ(g_received.flags[0], 0);
  // Only changed windows move.
  moves().clear();
  SendMessageA(parent, WM_SIZE, 0, MAKELPARAM(400, 300));
  for (auto& col : wnd)
    for (HWND w : col) EXPECT_EQ(moves()[w], 0);
  // All of the extra 100 pixels go to the last column, so the windows of the first one get no
  // position change.
  SetWindowPos(parent, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(moves()[wnd[0][0]], 0);
  EXPECT_EQ(moves()[wnd[1][0]], 1);
  EXPECT_EQ(RectIn(wnd[1][0]).right, 499);
}

// A height of 14 leaves 12 inside the margins, but two rows need 10 + 2 + 10 = 22. The lower cell
// has no room and its window is hidden, until the height is enough again.
TEST_F(WndSplitter, ClippedCellsHideAndComeBack) {
  SetWindowPos(parent, nullptr, 0, 0, 400, 14, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_FALSE(IsWindowVisible(wnd[0][1]));
  EXPECT_TRUE(IsWindowVisible(wnd[0][0]));
  SetWindowPos(parent, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(IsWindowVisible(wnd[0][1]));
  // A cell with children never shows its own window.
  HWND own = Child(parent, {0, 0, 10, 10});
  cols[1]->SetWnd(own);
  SendMessageA(parent, WM_SIZE, 0, MAKELPARAM(400, 300));
  EXPECT_FALSE(IsWindowVisible(own));
  // Hiding a cell hides its window; the message says so.
  g_received = {};
  EXPECT_EQ(mgr.HideGrid(cells[1][1], TRUE), 1);
  ASSERT_FALSE(g_received.flags.empty());
  EXPECT_EQ(g_received.flags[0], 1);
  EXPECT_FALSE(IsWindowVisible(wnd[1][1]));
  // The remaining cell of the column takes over the height of the hidden one and of the bar.
  EXPECT_EQ(RectIn(wnd[1][0]), (RECT{203, 1, 399, 299}));
}

TEST_F(WndSplitter, BarsInThemeColourAndCursors) {
  ASSERT_EQ(gdi_mgr.Init(), 1);
  // Takes the colours from the theme, so the theme has to be loaded by gdi_mgr.Init() first.
  mgr.SetGdi();
  const CColorProperty* bar = gdi_mgr.GetColorProperty(60);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(mgr.GetBarColor(), bar->GetColor());
  EXPECT_EQ(mgr.GetGridColor(), gdi_mgr.GetColorProperty(0)->GetColor());
  InvalidateRect(parent, nullptr, TRUE);
  hl::pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(parent, &px, &w, &h));
  COLORREF c = bar->GetColor();
  // A COLORREF holds red in its lowest byte, the captured pixels hold blue there, so the channels
  // are put together anew. The top byte is forced to 0xFF on both sides and so does not count.
  uint32_t want = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  EXPECT_EQ(px[50 * w + 201] | 0xFF000000u, want);  // the vertical bar
  EXPECT_EQ(px[152 * w + 50] | 0xFF000000u, want);  // a horizontal bar
  hl::capture_window(parent, shots_dir() + "/splitter_2x2.png");
  POINT over = Screen(202, 50), off = Screen(100, 50);
  hl::move(over.x, over.y);
  hl::pump();
  HCURSOR split = GetCursor();
  EXPECT_NE(split, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_NE(split, LoadCursorA(nullptr, IDC_SIZEWE));  // the library's own split cursor 30980
  // With a class cursor the system would put that one back whenever the mouse moves.
  EXPECT_EQ(GetClassLongPtrA(parent, GCLP_HCURSOR), 0);
  hl::move(off.x, off.y);
  hl::pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  hl::move(over.x, over.y);
  hl::pump();
  EXPECT_EQ(GetCursor(), split);  // the cursor last loaded is reused
}

// Drags the bar between the columns by 60 pixels, from 202 to 262, so its left edge goes from 201
// to 261. The bar belongs to the root, therefore the windows in both rows follow.
TEST_F(WndSplitter, DragMovesTheBarAndTheWindows) {
  POINT a = Screen(202, 50), b = Screen(262, 50);
  hl::drag(a.x, a.y, b.x, b.y);
  hl::pump();
  EXPECT_EQ(RectIn(wnd[0][0]).right, 261);
  EXPECT_EQ(RectIn(wnd[0][1]).right, 261);
  EXPECT_EQ(RectIn(wnd[1][0]).left, 263);
  EXPECT_EQ(RectIn(wnd[1][0]).right, 399);
  EXPECT_EQ(GetCapture(), nullptr);
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
  // Beyond the range the cursor is confined (the range ends at 399 less the 11 pixels the
  // second column needs, exclusive), so the second column stays above its minimum of 10.
  a = Screen(262, 50);
  b = Screen(395, 50);
  hl::drag(a.x, a.y, b.x + 100, b.y);
  hl::pump();
  EXPECT_EQ(RectIn(wnd[1][0]).right - RectIn(wnd[1][0]).left, 11);
}

// Every way of cancelling must leave the windows, the capture and the picture as they were,
// although the pointer has already moved 60 pixels.
TEST_F(WndSplitter, CancelledDragsChangeNothing) {
  std::vector<uint32_t> before, after;
  int w = 0, h = 0;
  hl::pump();
  ASSERT_TRUE(hl::window_pixels(parent, &before, &w, &h));
  RECT start = RectIn(wnd[0][0]);
  POINT a = Screen(202, 50), b = Screen(262, 50);
  struct {
    const char* name;
    void (*end)(POINT);
  } cancels[] = {
      {"escape", [](POINT) { hl::press(VK_ESCAPE); }},
      {"right button", [](POINT p) { hl::button(p.x, p.y, 1, true); }},
      {"double click", [](POINT) { g_postOnPress = WM_LBUTTONDBLCLK; }},
  };
  for (const auto& c : cancels) {
    g_postOnPress = 0;
    // All input is queued before the pump, because the drag loop runs inside the pump and takes
    // its messages from the same queue. The releases at the end leave both buttons up for the next
    // case.
    hl::button(a.x, a.y, 0, true);
    hl::move(b.x, b.y);
    c.end(b);
    hl::button(b.x, b.y, 0, false);
    hl::button(b.x, b.y, 1, false);
    hl::pump();
    EXPECT_EQ(RectIn(wnd[0][0]), start) << c.name;
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
  ASSERT_TRUE(hl::window_pixels(parent, &after, &w, &h));
  // Equal pixels show that nothing of the drag marker is left on the window.
  EXPECT_EQ(before, after);
}

// The press makes the host post a private message, and its handling calls PostQuitMessage(7) in
// the middle of the drag. The drag must end without moving the bar, and the quit must still be in
// the queue with its code.
TEST_F(WndSplitter, QuitDuringDragReachesTheOuterLoop) {
  g_postOnPress = WM_USER + 1;
  g_quitCode = 7;
  POINT a = Screen(202, 50), b = Screen(262, 50);
  hl::button(a.x, a.y, 0, true);
  hl::move(b.x, b.y);
  hl::pump();
  RECT clip{};
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetCapture(), nullptr);
  MSG m{};
  // Also takes the quit out of the queue, so that it does not end a loop in a later test.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(RectIn(wnd[0][0]).right, 201);  // cancelled
  // The button is still held from the start of the test; it is released so that the next test
  // begins with it up.
  hl::button(b.x, b.y, 0, false);
  hl::pump();
}

}  // namespace
