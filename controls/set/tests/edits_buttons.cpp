// Skinned standard buttons and the date-time control: drawing states, hover, check states,
// picture cells and theme changes.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <vector>

#include "BaseDateTimeCtrl.h"
#include "ClientBroadcastMgr.h"
#include "CustomButton.h"
#include "GlobalMsg.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Records the drawing states and the hover calls.
class ProbeBtn : public CTextBtn {
 public:
  // One entry for each DrawButton call, in order. Tests clear it just before the step they check,
  // so its size is also the number of repaints.
  std::vector<UINT> states;
  int hovers = 0, leaves = 0;
  using CTextBtn::DrawBack;
  using CTextBtn::DrawButton;
  CToolTipCtrl& Tip() { return m_ToolTip; }

 protected:
  // Records first and then draws through the base, so a test can check both the state and the
  // pixels.
  void DrawButton(CDC* dc, const CRect& rect, UINT state) override {
    states.push_back(state);
    CTextBtn::DrawButton(dc, rect, state);
  }
  // Neither hover override calls the base, so the counters stand in for whatever the base would
  // do.
  void DoMouseHover() override { ++hovers; }
  void DoMouseLeave() override { ++leaves; }
};

// A 32-bit top-down DIB with its DC, for DrawItem outside a paint.
struct Canvas {
  // The negative height makes row 0 the top row, and 32 bits a pixel leave no padding between
  // rows, so pixel (x, y) is simply bits[y * w + x].
  Canvas(int w, int h) : w(w), h(h) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    // The replaced bitmap is kept because the destructor has to put it back before it can delete
    // bmp.
    old = SelectObject(dc, bmp);
  }
  // The order matters: a bitmap still selected into a DC cannot be deleted, so it is swapped out
  // first. bits points into the bitmap's own memory and is not freed separately.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  // The DIB stores red in the high byte and a COLORREF stores it in the low one, so the channels
  // are taken apart and put together again: 0x003050A0 becomes RGB(0x30, 0x50, 0xA0).
  COLORREF at(int x, int y) const {
    uint32_t v = bits[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  int w, h;
  HBITMAP bmp;
  HDC dc;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
};

// Fills in what a parent would receive with WM_DRAWITEM and calls DrawItem directly, so a test can
// choose the item state freely. Hovering and disabling are not passed here; the callers set them
// on the control's window beforehand.
void DrawInto(CCustomButtonBase& b, Canvas& c, UINT itemState) {
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.itemAction = ODA_DRAWENTIRE;
  di.itemState = itemState;
  di.hwndItem = b.m_hWnd;
  di.hDC = c.dc;
  di.rcItem = RECT{0, 0, c.w, c.h};
  b.DrawItem(&di);
}

class Buttons : public dlgbase_test::ThemedFrame {
 protected:
  void TearDown() override {
    // The theme setting is global and outlives the test, so a test that ended on the light theme
    // would otherwise hand it to the next one.
    ui_setting_mgr.SetStyleTheme(0);
    dlgbase_test::ThemedFrame::TearDown();
  }
  // Switches to theme 0 (dark) or 1 (light) and tells the subscribers.
  void SwitchTheme(int theme) {
    ui_setting_mgr.SetStyleTheme(theme);
    // The setting is changed before the reload and the broadcast comes last, so subscribers that
    // read gdi_mgr on the message find the new theme's colours.
    gdi_mgr.Clear();
    ASSERT_EQ(gdi_mgr.Init(), 1);
    clibc_mgr.Broadcast(::update_style, 0, 0, false);
    hl::pump();
  }
};

TEST_F(Buttons, CreatedAndAttachedButtonsAreOwnerDrawnAndThemed) {
  ProbeBtn created;
  ASSERT_TRUE(created.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &frame, 1));
  // The type bits are masked out because a button has exactly one type: the requested
  // BS_PUSHBUTTON must have been replaced by BS_OWNERDRAW, not combined with it.
  EXPECT_EQ(created.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_OWNERDRAW);
  EXPECT_EQ(created.GetForeColor(0), Theme(9));
  EXPECT_EQ(created.GetTextColor(1), Theme(12));
  HWND plain = CreateWindowExA(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 10, 80, 24,
                               frame.m_hWnd, (HMENU)2, nullptr, nullptr);
  ProbeBtn attached;
  ASSERT_TRUE(attached.SubclassWindow(plain));
  EXPECT_EQ(attached.InitButton(), 1);
  EXPECT_EQ(attached.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_OWNERDRAW);
  // Colours no theme entry is expected to have, so that the broadcast has something visible to
  // undo.
  attached.SetForeColor(RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3));
  clibc_mgr.Broadcast(::update_style, 0, 0, false);  // subscribed: the theme comes back
  EXPECT_EQ(attached.GetForeColor(0), Theme(9));
  ProbeBtn none;
  // Without a window InitButton reports 0 and leaves the colours alone.
  EXPECT_EQ(none.InitButton(), 0);
  EXPECT_EQ(none.GetForeColor(0), (COLORREF)0x6C6669);  // the built-in defaults
  // Drops the states from earlier paints, so that what follows comes from this repaint alone.
  created.states.clear();
  created.Invalidate();
  created.UpdateWindow();
  hl::pump();
  ASSERT_FALSE(created.states.empty());  // drawn through the parent's WM_DRAWITEM
  EXPECT_EQ(FramePixel(10 + 4, 10 + 4), Theme(9));
  attached.DestroyWindow();
  clibc_mgr.Broadcast(::update_style, 0, 0, false);  // unsubscribed on destruction
}

TEST_F(Buttons, ToolTipTakesTheGivenTextOrTheCaption) {
  ProbeBtn b;
  ASSERT_TRUE(b.Create("Send", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &frame, 1));
  static const char kTip[] = "Send the order";
  b.SetToolTip(1, kTip);
  ASSERT_TRUE(IsWindow(b.Tip().m_hWnd));
  EXPECT_EQ(GetWindow(b.Tip().m_hWnd, GW_OWNER), frame.m_hWnd);  // a popup's owner is the top-level window
  CString text;
  b.Tip().GetText(text, &b);
  EXPECT_EQ(text, CString(kTip));
  HWND first = b.Tip().m_hWnd;
  // A null text falls back to the caption. The tip window is reused and its one tool is updated,
  // which the tool count of 1 at the end confirms.
  b.SetToolTip(1, nullptr);  // the caption, on the same tip window
  EXPECT_EQ(b.Tip().m_hWnd, first);
  b.Tip().GetText(text, &b);
  EXPECT_EQ(text, CString("Send"));
  EXPECT_EQ(b.Tip().GetToolCount(), 1);
}

// One row of the drawing table. enabled, hover and itemState go in; state is the value DrawButton
// must receive, and index is the colour slot it selects, from 0 to 3.
struct StateCase {
  const char* name;
  bool enabled, hover;
  UINT itemState;
  UINT state;
  int index;
};

TEST_F(Buttons, DrawItemStatesTable) {
  ProbeBtn b;
  ASSERT_TRUE(b.Create("I", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &frame, 1));
  // Each role gets its own channel, red for the face, green for the frame and blue for the text,
  // and the value steps with the state. A wrong pixel thus tells both which role and which state
  // were mixed up.
  b.SetForeColor(RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0));
  b.SetFrameColor(RGB(0, 10, 0), RGB(0, 20, 0), RGB(0, 30, 0), RGB(0, 40, 0));
  b.SetTextColor(RGB(0, 0, 110), RGB(0, 0, 120), RGB(0, 0, 130), RGB(0, 0, 140));
  // Left and top alignment pins the caption to a corner, so its shift in the pressed state can be
  // measured.
  b.SetTextFormat(DT_LEFT | DT_TOP | DT_SINGLELINE);
  // The rows also fix the precedence. ODS_DEFAULT wins over hovering and gives 4 rather than 2,
  // and a disabled button drops the focus bit, giving 8 rather than 0x18. The normal row has to
  // stay first because the pressed row is compared with its caption position.
  const StateCase cases[] = {
      {"normal", true, false, 0, 1, 0},
      {"hover", true, true, 0, 2, 1},
      {"pressed and focused", true, false, ODS_SELECTED | ODS_FOCUS, 0x14, 2},
      {"default push button", true, true, ODS_DEFAULT, 4, 2},
      {"disabled and focused", false, false, ODS_FOCUS, 8, 3},
  };
  // where the caption starts: the leftmost, topmost pixel in a text colour
  // where the caption starts: the leftmost and topmost pixels that are not the face colour,
  // inside the frame (and the focus rectangle when there is one)
  auto caption_origin = [](const Canvas& c, COLORREF face, int from) {
    // The two coordinates are searched separately, rows for y and then columns for x, so they may
    // come from different pixels of a glyph. -1 means that nothing but the face colour was found.
    // Stopping 3 pixels short of the far edges keeps the focus rectangle out.
    POINT p{-1, -1};
    for (int y = from; y < c.h - 3 && p.y < 0; ++y)
      for (int x = from; x < c.w - 3; ++x)
        if (c.at(x, y) != face) {
          p.y = y;
          break;
        }
    for (int x = from; x < c.w - 3 && p.x < 0; ++x)
      for (int y = from; y < c.h - 3; ++y)
        if (c.at(x, y) != face) {
          p.x = x;
          break;
        }
    return p;
  };
  POINT normal_origin{};
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    b.EnableWindow(c.enabled);
    // The hover state is driven by messages sent straight to the button, so the real cursor
    // position plays no part.
    b.SendMessage(c.hover ? WM_MOUSEMOVE : WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(b.IsHovering() != 0, c.hover);
    // Enabling and hovering may already have caused drawing, so the list is emptied right before
    // the one direct draw.
    b.states.clear();
    Canvas canvas(80, 24);
    DrawInto(b, canvas, c.itemState);
    ASSERT_EQ(b.states.size(), 1u);
    EXPECT_EQ(b.states[0], c.state);
    EXPECT_EQ(ButtonColorIndex(c.state), c.index);
    EXPECT_EQ(canvas.at(0, 0), b.GetFrameColor(c.index));
    EXPECT_EQ(canvas.at(79, 23), b.GetFrameColor(c.index));
    // A point low and to the right, clear of the short caption at the top left, shows the plain
    // face.
    EXPECT_EQ(canvas.at(60, 20), b.GetForeColor(c.index));
    POINT origin = caption_origin(canvas, b.GetForeColor(c.index), (c.state & em_btn_focus) ? 3 : 1);
    ASSERT_GE(origin.x, 0);
    if (c.state == 1) normal_origin = origin;
    // A pressed button moves its caption 2 pixels right and 2 down from where the normal row found
    // it.
    if (c.state & em_btn_down) {
      EXPECT_EQ(origin.x, normal_origin.x + 2);
      EXPECT_EQ(origin.y, normal_origin.y + 2);
    }
    // the focus rectangle lies 2 pixels inside the edge, nothing between it and the frame
    int row2 = 0, row1 = 0;
    // Starts at column 20 to pass the caption and stops before the right-hand frame. Any differing
    // pixel in row 2 counts as the focus rectangle, so its pattern does not matter.
    for (int x = 20; x < 78; ++x) {
      row2 += canvas.at(x, 2) != b.GetForeColor(c.index);
      row1 += canvas.at(x, 1) != b.GetForeColor(c.index);
    }
    EXPECT_EQ(row1, 0);
    EXPECT_EQ(row2 > 0, (c.state & em_btn_focus) != 0);
  }
  b.SendMessage(WM_MOUSELEAVE, 0, 0);
}

TEST_F(Buttons, HoverEntersAndLeavesOnceWithTwoRepaints) {
  ProbeBtn b;
  ASSERT_TRUE(b.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &frame, 1));
  // Parks the cursor at (700, 250), inside the frame but off the button, which covers (510, 60) to
  // (590, 84). The hover then starts from a known state.
  hl::move(200 + 500, 200 + 50);
  hl::pump();
  b.states.clear();
  hl::move(500 + 30, 50 + 20);
  hl::pump();
  // A second move within the button must add neither a hover call nor a repaint, which is why both
  // counts below are still 1.
  hl::move(500 + 40, 50 + 22);
  hl::pump();
  EXPECT_EQ(b.hovers, 1);
  ASSERT_EQ(b.states.size(), 1u);
  EXPECT_EQ(b.states[0], (UINT)em_btn_hover);
  EXPECT_EQ(FramePixel(10 + 4, 10 + 4), Theme(143));
  hl::move(500 + 200, 50 + 200);
  hl::pump();
  EXPECT_EQ(b.leaves, 1);
  ASSERT_EQ(b.states.size(), 2u);
  EXPECT_EQ(b.states[1], (UINT)em_btn_normal);
  EXPECT_EQ(FramePixel(10 + 4, 10 + 4), Theme(9));
}

TEST_F(Buttons, RadioTogglesOnThePressAndClampsItsCheck) {
  CRadioBtn r;
  ASSERT_TRUE(r.Create("Gold", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(10, 50, 110, 70), &frame, 3));
  EXPECT_EQ(r.GetCheck(), 0);
  // Only the press is sent here, so the check has to change on the button going down and not on a
  // completed click.
  hl::button(500 + 20, 50 + 60, 0, true);
  hl::pump();
  EXPECT_EQ(r.GetCheck(), 1);
  hl::move(500 + 300, 50 + 250);  // released outside: no click, the toggle stays
  hl::button(500 + 300, 50 + 250, 0, false);
  hl::pump();
  EXPECT_EQ(r.GetCheck(), 1);
  hl::click(500 + 60, 50 + 60);  // away from the first press: not a double click
  hl::pump();
  // A second click switches it off again, which a standard automatic radio button would not do.
  EXPECT_EQ(r.GetCheck(), 0);
  r.EnableWindow(FALSE);
  hl::click(500 + 20, 50 + 60);
  hl::pump();
  EXPECT_EQ(r.GetCheck(), 0);
  // Any value is accepted but pulled into the range 0 to 1: 5 becomes 1 and -1 becomes 0.
  r.SetCheck(5);
  EXPECT_EQ(r.GetCheck(), 1);
  r.SetCheck(-1);
  EXPECT_EQ(r.GetCheck(), 0);
}

TEST_F(Buttons, CheckBoxKeepsItsStateAndShowsItsTick) {
  CCheckBtn box;
  ASSERT_TRUE(box.Create("Remember", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 80, 130, 100), &frame, 4));
  CCheckBtn three;
  ASSERT_TRUE(three.Create("Mixed", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, CRect(10, 110, 130, 130), &frame, 5));
  CCheckBtn manual;
  ASSERT_TRUE(manual.Create("Manual", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(10, 140, 130, 160), &frame, 6));
  EXPECT_EQ(three.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_OWNERDRAW);
  box.SetFocus();  // the click focuses it: the focus rectangle is in both pictures
  hl::pump();
  // Copies the 14 by 20 pixel block at the left of a check box, where the tick is drawn. Comparing
  // whole blocks avoids relying on the shape of the tick.
  auto mark = [&](int top) {
    std::vector<COLORREF> px;
    for (int y = top; y < top + 20; ++y)
      for (int x = 10; x < 24; ++x) px.push_back(FramePixel(x, y));
    return px;
  };
  auto before = mark(80);
  hl::click(500 + 60, 50 + 90);
  hl::pump();
  EXPECT_EQ(box.GetCheck(), 1);
  EXPECT_NE(mark(80), before);  // the tick shows
  hl::click(500 + 60, 50 + 90);
  hl::pump();
  EXPECT_EQ(box.GetCheck(), 0);
  EXPECT_EQ(mark(80), before);
  // The three-state box steps from 0 through 1 and 2 and back to 0, one step for each click.
  for (int expect : {1, 2, 0}) {
    hl::click(500 + 60, 50 + 120);
    hl::pump();
    EXPECT_EQ(three.GetCheck(), expect);
  }
  hl::click(500 + 60, 50 + 150);
  hl::pump();
  EXPECT_EQ(manual.GetCheck(), 0);  // changes only through BM_SETCHECK
  // A check box allows one state more than the radio button, so 7 is cut to 2.
  manual.SetCheck(7);
  EXPECT_EQ(manual.GetCheck(), 2);
  hl::capture_window(frame.m_hWnd, shots_dir() + "/skinned_checks.png");
}

TEST_F(Buttons, PictureButtonShowsTheCellOfItsState) {
  CPicBtn p;
  ASSERT_TRUE(p.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 70, 30), &frame, 7));
  Canvas cells(240, 20);
  const COLORREF colours[4] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(90, 90, 90)};
  for (int i = 0; i < 4; ++i) {
    // The strip holds four cells of 60 by 20 side by side; cell 2, for instance, covers columns
    // 120 to 179.
    RECT r{i * 60, 0, i * 60 + 60, 20};
    HBRUSH b = CreateSolidBrush(colours[i]);
    FillRect(cells.dc, &r, b);
    DeleteObject(b);
  }
  for (int i = 0; i < 240 * 20; ++i) cells.bits[i] |= 0xFF000000u;  // opaque
  // A bitmap can be selected into only one DC at a time, so it has to leave this one before the
  // button can draw from it.
  SelectObject(cells.dc, cells.old);
  Canvas blank(60, 20);
  DrawInto(p, blank, 0);  // no bitmaps: nothing drawn
  EXPECT_EQ(blank.at(30, 10), RGB(0, 0, 0));
  p.SetButtonBmp(cells.bmp);
  struct {
    bool enabled, hover;
    UINT item;
    int cell;
  } cases[] = {{true, false, 0, 0}, {true, true, 0, 1}, {true, false, ODS_SELECTED, 2}, {false, false, 0, 3}};
  for (const auto& c : cases) {
    p.EnableWindow(c.enabled);
    p.SendMessage(c.hover ? WM_MOUSEMOVE : WM_MOUSELEAVE, 0, 0);
    Canvas o(60, 20);
    DrawInto(p, o, c.item);
    // Two opposite corners in the same colour show that the whole cell was used and no neighbour
    // shows through.
    EXPECT_EQ(o.at(1, 1), colours[c.cell]) << c.cell;
    EXPECT_EQ(o.at(58, 18), colours[c.cell]) << c.cell;
  }
  p.SendMessage(WM_MOUSELEAVE, 0, 0);
  // Restores the state that the Canvas destructor undoes, with bmp in the DC and old holding what
  // it replaced.
  cells.old = SelectObject(cells.dc, cells.bmp);
}

TEST_F(Buttons, ThemeChangeRecoloursButtonsAndDateTimeControls) {
  ProbeBtn b;
  ASSERT_TRUE(b.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 34), &frame, 1));
  CRadioBtn r;
  ASSERT_TRUE(r.Create("Silver", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(100, 10, 200, 30), &frame, 2));
  r.SetCheck(1);
  CCheckBtn c;
  ASSERT_TRUE(c.Create("Gold", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(210, 10, 300, 30), &frame, 4));
  c.SendMessage(BM_SETCHECK, 1, 0);
  CPicBtn p;  // drawn from its bitmap: the theme changes nothing there
  ASSERT_TRUE(p.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(210, 60, 270, 80), &frame, 5));
  Canvas cells(240, 20);
  // Every cell gets the same colour, so the later pixel check holds whichever state the button is
  // drawn in.
  for (int i = 0; i < 240 * 20; ++i) cells.bits[i] = 0xFF3050A0u;
  SelectObject(cells.dc, cells.old);
  p.SetButtonBmp(cells.bmp);
  HWND dt = CreateWindowExA(WS_EX_CLIENTEDGE, DATETIMEPICK_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 60, 150, 24,
                            frame.m_hWnd, (HMENU)3, nullptr, nullptr);
  CBaseDateTimeCtrl date;
  ASSERT_TRUE(date.SubclassWindow(dt));
  EXPECT_EQ(date.GetBorderColor(), (COLORREF)0xE7AC49);  // attaching does not skin it
  // Applies the theme's colours to the attached control; the checks around this call show them
  // before and after.
  date.InitCtrl(dt);
  EXPECT_EQ(date.GetBorderColor(), Theme(6));
  EXPECT_EQ(date.GetBackColor(), Theme(0));
  b.SetForeColor(RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3));  // an owner's colours ...
  EXPECT_EQ(b.GetForeColor(0), RGB(1, 2, 3));
  // Light comes first and dark last, so the loop ends on the theme that TearDown sets as well.
  for (int theme : {1, 0}) {
    SwitchTheme(theme);
    SCOPED_TRACE(theme);
    EXPECT_EQ(b.GetForeColor(0), Theme(9));  // ... last until the next theme change
    EXPECT_EQ(b.GetFrameColor(2), Theme(14));
    EXPECT_EQ(date.GetBorderColor(), Theme(6));
    EXPECT_EQ(date.GetHighColor(), Theme(7));
    EXPECT_EQ(date.GetDisableColor(), Theme(8));
    // Repaints everything at once before pixels are read. RDW_ALLCHILDREN reaches the controls,
    // and RDW_FRAME includes borders drawn outside a client area.
    frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hl::pump();
    EXPECT_EQ(FramePixel(10 + 4, 10 + 4), Theme(9));
    EXPECT_EQ(FramePixel(10, 60 + 12), Theme(6));  // the date-time border
    EXPECT_EQ(FramePixel(299, 29), Theme(9));  // the check box's back
    EXPECT_EQ(FramePixel(199, 29), Theme(0));  // the radio button's back
    EXPECT_EQ(c.GetTextColor(0), Theme(11));
    EXPECT_EQ(r.GetTextColor(0), Theme(11));
    EXPECT_EQ(FramePixel(240, 70), RGB(0x30, 0x50, 0xA0));  // the picture's normal cell
    hl::capture_window(frame.m_hWnd, shots_dir() + (theme ? "/skinned_buttons_light.png" : "/skinned_buttons_dark.png"));
  }
  date.DestroyWindow();
  p.DestroyWindow();
  cells.old = SelectObject(cells.dc, cells.bmp);
  // Two subscribers are gone by now and three are left; the message must reach only those that
  // still have a window.
  clibc_mgr.Broadcast(::update_style, 0, 0, false);
}

}  // namespace
