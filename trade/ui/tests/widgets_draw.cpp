// The risk gauge and the pie chart: their arithmetic in tables, and pictures in the shipped
// theme; the system-message button's counts, tip text and shared tips window.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GDIMgr.h"
#include "DrawFunc.h"
#include "MDC.h"
#include "NameMgr.h"
#include "RiskDegree.h"
#include "SysMsgBtn.h"
#include "dlgbase_fixture.h"
#include "host_fixture.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// A window that paints whatever the test draws, on the theme's background.
class PaintHost : public CWnd {
 public:
  // Runs between BeginPaint and EndPaint, after the background is filled. The tests store lambdas
  // that hold locals by reference, so the window must go before the gauges or pie they draw. Left
  // empty, only the background is painted.
  std::function<void(CDC*)> paint;

 protected:
  // WM_PAINT is handled whole and returns 0, so CWnd never paints over the picture. Every other
  // message takes the normal route.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      CRect client;
      GetClientRect(&client);
      // Colour 0 of the theme is the background the tests compare pixels with. Black only stands
      // in when the theme gives no such property, so that the paint does not go through a null
      // pointer.
      const CColorProperty* back = gdi_mgr.GetColorProperty(0);
      ::SetBkColor(dc, back ? back->GetColor() : RGB(0, 0, 0));
      ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
      if (paint) paint(CDC::FromHandle(dc));
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// Gauges one under another (margins 8 left and right), the i-th with info(i); the height used.
int StackGauges(std::vector<CRiskDegree>& gauges, int width, const std::function<CRiskDegree::RiskInfo(int)>& info) {
  // The first gauge starts at y = 5 and each next one 6 pixels below the previous bottom. The
  // result includes the gap after the last gauge, so it serves directly as the window height.
  int y = 5;
  for (int i = 0; i < (int)gauges.size(); ++i) {
    CRiskDegree& g = gauges[i];
    // Theme and margins come before CalcSize, because the height is made up of the bar image, the
    // font and the top and bottom margins. SetRect then takes that size.
    g.LoadTheme();
    g.SetMargin(8, 0, 8, 0);
    const CSize size = g.CalcSize(width);
    g.SetRect(CRect(CPoint(0, y), size));
    g.SetRiskInfo(info(i));
    y += size.cy + 6;
  }
  return y;
}

class Widgets : public dlgbase_trade::TradeDialogs {
 protected:
  // Creates the host, forces its first paint and saves a picture. The window is left open so that
  // the caller can read its pixels and destroy it. The ASSERT here returns only from this helper,
  // not from the calling test.
  void Show(PaintHost& host, int w, int h, const std::string& shot) {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 30, 30, w, h, nullptr, nullptr));
    // UpdateWindow paints at once, and the pump then lets queued messages finish before the
    // capture.
    host.UpdateWindow();
    hl::pump();
    hl::capture_window(host.m_hWnd, shots_dir() + "/" + shot);
  }
};

// ---- gauge ----------------------------------------------------------------------------------

TEST_F(Widgets, GaugePointerTipAndSize) {
  CRiskDegree gauge;
  gauge.LoadTheme();
  // Half the pointer's width is how far levels 3 and 4 keep the pointer's centre from the right
  // and left ends.
  const int pointerW = gdi_mgr.GetImageProperty(51)->GetImage()->GetImageSize().cx, h = pointerW / 2;
  const int barH = gdi_mgr.GetImageProperty(47)->GetImage()->GetImageSize().cy;
  gauge.SetMargin(5, 3, 7, 2);
  gauge.SetRect(CRect(0, 0, 301, 100));
  // 0 + 5, 0 + 3, 301 - 7 and 100 - 2 give (5, 3, 294, 98).
  const CRect r(5, 3, 294, 98);  // the rectangle less the margins, 289 wide
  struct Case {
    int level;
    // The divisions are whole-number ones and come before the multiplication: 289 / 6 = 48 gives
    // 53 for level 0, 289 / 3 = 96 gives 101 for level 1 and 5 + 192 = 197 for level 2. Levels
    // outside 0 to 4 fall back to the left edge, 5.
    int x;
  } cases[] = {{0, 5 + 289 / 6}, {1, 5 + 289 / 3}, {2, 5 + (289 / 3) * 2}, {3, 294 - h}, {4, 5 + h}, {7, 5}, {-1, 5}};
  for (const Case& c : cases) EXPECT_EQ(gauge.PointerX(r, c.level), c.x) << c.level;
  // the tip box: right edge x + 30 (level 3: x + 20), 89 wide at least, 40 high
  HDC dc = ::GetDC(nullptr);
  // With the pointer at x = 100 the right edge is 130 and the left one 130 - 89 = 41. The top is
  // that of the inner rectangle, 3, so the bottom is 43.
  gauge.SetRiskInfo({2, "85%"});
  CRect tip = gauge.TipRect(dc, r, 100, 2);
  EXPECT_EQ(tip, CRect(130 - 89, 3, 130, 43));
  gauge.SetRiskInfo({3, "85%"});
  EXPECT_EQ(gauge.TipRect(dc, r, 100, 3).right, 120);
  // a text wider than 89 - 16 widens the box to the left of the same right edge
  gauge.SetRiskInfo({2, "风险度 185.27% 追加保证金"});
  SIZE text{};
  // The text is measured in theme font 40, the one the box width has to agree with. The old font
  // goes back before the DC is used again.
  HGDIOBJ old = ::SelectObject(dc, gdi_mgr.GetFontProperty(40)->GetFont());
  ::GetTextExtentPoint32A(dc, "风险度 185.27% 追加保证金", (int)strlen("风险度 185.27% 追加保证金"), &text);
  ::SelectObject(dc, old);
  // If the text were 73 pixels wide or less, the minimum of 89 would apply and the widening would
  // not be tested at all.
  ASSERT_GT(text.cx, 89 - 16);
  tip = gauge.TipRect(dc, r, 200, 2);
  EXPECT_EQ(tip.right, 230);
  EXPECT_EQ(tip.Width(), text.cx + 16);
  ::ReleaseDC(nullptr, dc);
  // the height: bar + 40 + font + gap 1 + margins
  EXPECT_EQ(gauge.CalcSize(250), CSize(250, barH + 40 + GetFontHeight(gdi_mgr.GetFontProperty(40)->GetFont()) + 1 + 3 + 2));
}

TEST_F(Widgets, GaugeAtEveryLevel) {
  for (int theme : {0, 1}) {
    // The theme is switched before the gauges are made, because StackGauges loads images and fonts
    // into them from the theme in force.
    SwitchTheme(theme);
    ASSERT_TRUE(name_mgr.GetName(5, 0));
    std::vector<CRiskDegree> gauges(6);
    const std::vector<CString> tips = {"", "", "风险度 82%", "风险度 97%", "", "x"};
    // The sixth gauge gets level 9 instead of 5 and a tip text of its own, to show what a level
    // out of range does.
    const int y = StackGauges(gauges, 280, [&](int i) { return CRiskDegree::RiskInfo{i == 5 ? 9 : i, tips[i]}; });
    PaintHost host;
    host.paint = [&](CDC* dc) {
      for (auto& g : gauges) g.Draw(dc);
    };
    Show(host, 280, y, theme ? "trade_risk_gauge_light.png" : "trade_risk_gauge_dark.png");
    // something drawn for levels 0 to 4 in the bar row; a level outside draws no bar
    auto inkInRow = [&](const CRiskDegree& g) {
      // The sampled row lies 2 pixels below the 40-high tip area, inside the bar. Thirty pixels
      // are left out at each end, so a 280-wide gauge gives 220 samples, and each one that differs
      // from the background counts.
      const CRect& rc = g.GetRect();
      const int bar = rc.top + 40 + 2;
      int ink = 0;
      for (int x = rc.left + 30; x < rc.right - 30; ++x) ink += ClientPixel(host.m_hWnd, x, bar) != Theme(0);
      return ink;
    };
    for (int level = 0; level < 5; ++level) EXPECT_GT(inkInRow(gauges[level]), 100) << level;
    // The limit is a small count and not zero, so a few stray pixels in the row do not fail the
    // test; a drawn bar has to give more than 100.
    EXPECT_LT(inkInRow(gauges[5]), 20);
    // The window goes before the gauges of this pass do, since its paint function refers to them.
    host.DestroyWindow();
  }
}

// The centre pixel of a theme image's bitmap.
COLORREF ImageCentre(int id) {
  // A missing image or bitmap gives CLR_INVALID. Two missing images would then be at distance 0
  // from each other, which the caller's check on the centres turns into a failure.
  const CImageProperty* img = gdi_mgr.GetImageProperty(id);
  if (!img || !img->GetBitmap()) return CLR_INVALID;
  const CSize size = img->GetImage()->GetImageSize();
  HDC mem = ::CreateCompatibleDC(nullptr);
  // GetPixel needs a DC, so the bitmap is selected into a memory DC for the reading. The old
  // object is put back before the DC is deleted, and the theme keeps its bitmap.
  HGDIOBJ old = ::SelectObject(mem, img->GetBitmap());
  const COLORREF c = ::GetPixel(mem, size.cx / 2, size.cy / 2);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  return c;
}

// The sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
// against white. Pure red against black gives 255.
int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) + std::abs(GetBValue(a) - GetBValue(b));
}

TEST_F(Widgets, GaugeImagesByLevelTipOnlyFor2And3AndLabelsInside) {
  for (int theme : {0, 1}) {
    SwitchTheme(theme);
    // the bar images: the rest (67) and one per level (47 to 50), told apart by their centres
    const int ids[5] = {67, 47, 48, 49, 50};
    COLORREF centre[5];
    for (int i = 0; i < 5; ++i) centre[i] = ImageCentre(ids[i]);
    // All ten pairs must be more than 30 apart, or else the nearest centre would say little about
    // which image was drawn.
    for (int i = 0; i < 5; ++i)
      for (int j = i + 1; j < 5; ++j) ASSERT_GT(Distance(centre[i], centre[j]), 30) << ids[i] << " " << ids[j];
    // Gives the id of the image whose centre is closest to the pixel. On a tie the earlier entry
    // of ids stays, because only a smaller distance replaces it.
    auto nearest = [&](COLORREF c) {
      int best = 0;
      for (int i = 1; i < 5; ++i)
        if (Distance(c, centre[i]) < Distance(c, centre[best])) best = i;
      return ids[best];
    };
    const int barH = gdi_mgr.GetImageProperty(47)->GetImage()->GetImageSize().cy;
    const int pointerW = gdi_mgr.GetImageProperty(51)->GetImage()->GetImageSize().cx;
    std::vector<CRiskDegree> gauges(5);
    // Every gauge gets the same tip text, so a gauge without a box lacks it because of its level
    // and not because its text is empty.
    const int y = StackGauges(gauges, 300, [](int i) { return CRiskDegree::RiskInfo{i, "风险度 90%"}; });
    PaintHost host;
    host.paint = [&](CDC* dc) {
      for (auto& g : gauges) g.Draw(dc);
    };
    Show(host, 300, y, theme ? "trade_risk_gauge_images_light.png" : "trade_risk_gauge_images_dark.png");
    const COLORREF back = Theme(0);
    for (int level = 0; level < 5; ++level) {
      // The gauge's inner rectangle, built again from the side margins of StackGauges: 8 on the
      // left and 300 - 8 = 292 on the right. The top and bottom margins are 0.
      const CRect r(8, gauges[level].GetRect().top, 292, gauges[level].GetRect().bottom);
      const int x = gauges[level].PointerX(r, level);
      const int barMid = r.top + 40 + barH / 2;
      // These bounds keep the pointer image out of the samples, and a side of 4 pixels or fewer is
      // skipped. At level 4 the pointer's centre is 8 + pointerW / 2, so leftEnd is 8 and there is
      // no left side. At level 3 rightStart is 293, past the right edge 292, and there is no right
      // side.
      const int leftEnd = x - pointerW / 2, rightStart = x + pointerW / 2 + 1;
      // left of the pointer the level's image, right of it the rest
      if (leftEnd - r.left > 4)
        EXPECT_EQ(nearest(ClientPixel(host.m_hWnd, (r.left + leftEnd) / 2, barMid)), level < 4 ? ids[level + 1] : 67)
            << "theme " << theme << " level " << level;
      if (r.right - rightStart > 4)
        EXPECT_EQ(nearest(ClientPixel(host.m_hWnd, (rightStart + r.right) / 2, barMid)), 67)
            << "theme " << theme << " level " << level;
      // the tip box only for levels 2 and 3
      int tipInk = 0;
      // Every second pixel both ways is enough: 142 columns by 20 rows give 2840 samples, of which
      // a drawn box must change more than 100.
      for (int ty = r.top; ty < r.top + 40; ty += 2)
        for (int tx = r.left; tx < r.right; tx += 2) tipInk += ClientPixel(host.m_hWnd, tx, ty) != back;
      if (level == 2 || level == 3)
        EXPECT_GT(tipInk, 100) << "theme " << theme << " level " << level;
      else
        EXPECT_EQ(tipInk, 0) << "theme " << theme << " level " << level;
      // the labels stay inside the row: ink reaches near both ends and never the margins
      const int labelTop = r.top + 40 + barH + 1, labelBottom = r.bottom;
      // The scan covers the whole window width, margins included, so a label that ran over would
      // show up as a first column below 8 or a last one of 292 or more. With no ink both stay -1
      // and the first check fails.
      int first = -1, last = -1;
      for (int lx = 0; lx < 300; ++lx)
        for (int ly = labelTop; ly < labelBottom; ++ly)
          if (ClientPixel(host.m_hWnd, lx, ly) != back) {
            if (first < 0) first = lx;
            last = lx;
            // One inked pixel settles a column, so the scan goes on to the next one.
            break;
          }
      EXPECT_GE(first, r.left) << level;
      EXPECT_LE(first, r.left + 4) << level;
      EXPECT_LT(last, r.right) << level;
      EXPECT_GE(last, r.right - 5) << level;
    }
    host.DestroyWindow();
  }
}

// ---- pie ------------------------------------------------------------------------------------

TEST_F(Widgets, PieSweeps) {
  struct Case {
    std::vector<double> values;
    // The sweeps are whole degrees adding up to 360 unless all values are zero. In the second row
    // 1 of 1001 would be about 0.36 degrees, yet 3 are expected, with the large slice giving them
    // up: 357 + 3. A zero value stays at 0.
    std::vector<int> sweeps;
  } cases[] = {
      {{1, 1, 1}, {120, 120, 120}},
      {{1000, 1, 0}, {357, 3, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 5, 0}, {0, 360, 0}},
      {{1, 2}, {120, 240}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    CPieChart pie;
    for (double v : c.values) {
      CPieChart::PieItem it;
      it.dValue = v;
      pie.AddItem(it);
    }
    // The sweeps are read only after this call, which needs the full set of items because each
    // share depends on the total.
    pie.CalcAngles();
    std::vector<int> got;
    for (int i = 0; i < pie.GetCount(); ++i) got.push_back(pie.GetItem(i)->nSweep);
    EXPECT_EQ(got, c.sweeps) << ::testing::PrintToString(c.values);
    // An index one past the end or below zero gives null. For the empty pie this also covers
    // GetItem(0).
    EXPECT_EQ(pie.GetItem(pie.GetCount()), nullptr);
    EXPECT_EQ(pie.GetItem(-1), nullptr);
  }
}

TEST_F(Widgets, PieLegendAndPicture) {
  CPieChart pie;
  const char* names[3] = {"可用资金", "冻结资金", "占用保证金"};
  const char* values[3] = {"1,250,000.00", "30,000.00", "420,000.00"};
  const double amounts[3] = {1250000, 30000, 420000};
  const int colours[3][2] = {{6, 8}, {91, 92}, {1, 6}};
  for (int i = 0; i < 3; ++i) {
    CPieChart::PieItem it;
    it.nId = i;
    it.pFirst = gdi_mgr.GetColorProperty(colours[i][0]);
    it.pSecond = gdi_mgr.GetColorProperty(colours[i][1]);
    it.strName = names[i];
    it.strValue = values[i];
    // The legend text and the amount are set separately: strValue is a ready-made string, while
    // dValue sets the slice's share of the total, here 1,700,000.
    it.dValue = amounts[i];
    EXPECT_EQ(pie.AddItem(it), i);
  }
  pie.SetDiscColor(gdi_mgr.GetColorProperty(8));
  pie.SetHoleColor(gdi_mgr.GetColorProperty(0));
  pie.SetNameColor(gdi_mgr.GetColorProperty(1));
  pie.SetValueColor(gdi_mgr.GetColorProperty(1));
  pie.SetFont(gdi_mgr.GetFontProperty(40));
  pie.SetMargin(10, 10, 10, 10);
  pie.SetRect(CRect(0, 0, 260, 400));
  pie.CalcAngles();
  // the square: 0.9 of the inner width, centred, at the top
  const int d = (int)(240 * 0.9f);
  // The inner width is 260 - 20 = 240, so d is 216 and the square is (22, 10, 238, 226), with 12
  // pixels free on either side.
  EXPECT_EQ(pie.PieRect(), CRect(10 + (240 - d) / 2, 10, 10 + (240 - d) / 2 + d, 10 + d));
  const int fh = GetFontHeight(gdi_mgr.GetFontProperty(40)->GetFont());
  const std::vector<CRect> rows = pie.LegendRows();
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The first row starts 20 pixels below the square, at 246, and each next one a font height
    // plus 10 further down.
    const int top = pie.PieRect().bottom + 10 + 10 * (i + 1) + fh * i;
    EXPECT_EQ(rows[i], CRect(pie.PieRect().left, top, pie.PieRect().right, top + fh)) << i;
  }
  const int swatch = (int)(fh * 0.5f);
  // The values start at the fixed offset or at the middle of the row, whichever is further right.
  // Here the row runs from 22 to 238 with its middle at 130, while the offset gives 132 plus the
  // swatch, so the offset decides.
  EXPECT_EQ(pie.ValueLeft(rows[0]), std::max<int>(rows[0].left + swatch + 5 + 100 + 5, rows[0].CenterPoint().x));
  PaintHost host;
  host.paint = [&](CDC* dc) { pie.Draw(dc); };
  Show(host, 260, 400, "trade_pie_chart.png");
  const CPoint c = pie.PieRect().CenterPoint();
  // The hole has theme colour 0, the same as the host's background, while the ring must differ
  // from it 8 pixels below the top of the square.
  EXPECT_EQ(ClientPixel(host.m_hWnd, c.x, c.y), Theme(0));  // the hole
  EXPECT_NE(ClientPixel(host.m_hWnd, c.x, pie.PieRect().top + 8), Theme(0));  // the ring
  host.DestroyWindow();
}

// ---- system-message button ------------------------------------------------------------------

TEST_F(Widgets, MessageButtonCountsTipAndSharedWindow) {
  // Only a positive unread count shows the corner mark. A count of -1 shows none, but is still
  // stored and printed in the tip as it is.
  struct Case {
    int total, unread;
    bool corner;
    const char* tip;
  } cases[] = {{5, 0, false, "未读消息：0\n全部消息：5"}, {5, 2, true, "未读消息：2\n全部消息：5"},
               {5, -1, false, "未读消息：-1\n全部消息：5"}};
  CSysMsgBtn btn;
  for (const Case& c : cases) {
    btn.SetNum(c.total, c.unread);
    EXPECT_EQ(btn.GetTotal(), c.total);
    EXPECT_EQ(btn.GetUnread(), c.unread);
    EXPECT_EQ(std::string((LPCTSTR)btn.GetTipsText()), c.tip);
    // The using-declaration makes IsShowCorner public in Probe, so the test can call it.
    struct Probe : CSysMsgBtn {
      using CSysMsgBtn::IsShowCorner;
    };
    EXPECT_EQ(static_cast<Probe&>(btn).IsShowCorner() != 0, c.corner) << c.unread;
  }
  // the tips window: made on first use with its title; a copy shares it and the window stays
  // while any copy holds it
  CTitleTipsWnd* wnd = btn.GetTipInfoWnd();
  ASSERT_NE(wnd, nullptr);
  // The bare handle is kept because wnd must not be used once the last holder is gone, while
  // IsWindow can still be asked about the handle.
  HWND popup = wnd->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(popup));
  {
    CSysMsgBtn copy(btn);
    EXPECT_EQ(copy.GetTipInfoWnd(), wnd);
    // The counts are copied along with the window; -1 is left over from the last case of the
    // table.
    EXPECT_EQ(copy.GetUnread(), -1);
    CSysMsgBtn assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetTipInfoWnd(), wnd);
  }
  EXPECT_TRUE(::IsWindow(popup));  // the copies are gone, the original still has it
  btn.SetTitle("系统消息");
  {
    // Made with new so that the test chooses the moment when the last holder dies.
    auto* last = new CSysMsgBtn(btn);
    btn = CSysMsgBtn();  // the original lets go
    EXPECT_TRUE(::IsWindow(popup));
    // Asking for the tips window makes a new one for the emptied button. The old window is still
    // held by the copy at this point, so the two pointers cannot be equal.
    EXPECT_NE(btn.GetTipInfoWnd(), wnd);
    delete last;  // the last holder takes the window with it
  }
  EXPECT_FALSE(::IsWindow(popup));
}

TEST_F(Widgets, MessageButtonMarkAndItsOpenTip) {
  host_test::ClickHost host;
  CSysMsgBtn btn;
  btn.SetIcon(gdi_mgr.GetImageProperty(0));
  btn.SetRect(CRect(100, 60, 140, 90));
  btn.SetParent(&host);
  btn.SetTipsGdi(gdi_mgr.GetImageProperty(54));
  // Repaints the host at once and reads one pixel, 4 from the right and 3 from the top of the
  // button's rectangle, which is pure red when the mark is drawn.
  auto mark = [&] {
    ::InvalidateRect(host.hwnd, nullptr, FALSE);
    ::UpdateWindow(host.hwnd);
    return WindowPixel(host.hwnd, 136, 63) == RGB(255, 0, 0);
  };
  btn.SetNum(5, 2);
  EXPECT_TRUE(mark());
  // a real hover: the pointer rests on the button, the host's hover and the tips delay follow
  btn.SetTipsStyle(1);
  // The middle of the button, (100 + 140) / 2 and (60 + 90) / 2, turned into screen coordinates
  // for the pointer.
  POINT over{120, 75};
  ::ClientToScreen(host.hwnd, &over);
  hl::move(over.x, over.y);
  CTitleTipsWnd* tips = nullptr;
  // The tip appears only after a delay, so messages are pumped until its window is visible. The
  // lambda also leaves the window in tips for the checks below.
  ASSERT_TRUE(host_test::PumpUntil([&] {
    tips = btn.GetTipInfoWnd();
    return tips && ::IsWindowVisible(tips->GetSafeHwnd());
  }, 30));

  CString text;
  tips->GetWindowText(text);
  EXPECT_STREQ((const char*)text, "未读消息：2\n全部消息：5");
  CRect wr, anchor;
  tips->GetWindowRect(&wr);
  btn.GetRectEx(anchor);
  EXPECT_EQ(wr.left, anchor.left - 10);  // style 1 (below), offset (-10, 10)
  EXPECT_EQ(wr.top, anchor.bottom + 10);
  ::UpdateWindow(tips->GetSafeHwnd());
  hl::pump();
  hl::capture_window(tips->GetSafeHwnd(), shots_dir() + "/trade_sysmsg_tips.png");
  // The text is read straight after SetNum with no pumping in between, so the open tip has to be
  // updated within the call.
  btn.SetNum(5, 0);  // the open tip changes in place, the mark goes
  tips->GetWindowText(text);
  EXPECT_STREQ((const char*)text, "未读消息：0\n全部消息：5");
  EXPECT_TRUE(::IsWindowVisible(tips->GetSafeHwnd()));
  EXPECT_FALSE(mark());
}

}  // namespace
