// The cross cursor (states, XOR lines, clamped labels) and the floating data box window.
#include <gtest/gtest.h>

#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include "CrossCursor.h"
#include "DataBox.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYQuote.h"
#include "frame_canvas.h"

using frame_test::Canvas;

namespace {

struct TestApp : CWinApp {
} test_app;

struct Cursor : ::testing::Test {
  static void SetUpTestSuite() {
    frame_test::LoadTheme();
    ZYNS::RegisterGlobalMessages();
    if (!hide_info_box) hide_info_box = ::RegisterWindowMessageA("global_msg::hide_info_box");
  }
};

void Pattern(Canvas& c) {
  for (int y = 0; y < c.height; y += 3)
    for (int x = 0; x < c.width; x += 5) ::SetPixel(c.mdc.GetDC(), x, y, RGB(x & 255, y & 255, 90));
}

TEST_F(Cursor, StatesDecideWhatIsDrawn) {
  ZYNS::CPrimitive root;
  CCrossCursorCanvas cursor(&root);
  cursor.SetRect(CRect(0, 0, 300, 200));
  cursor.SetMargin(CRect(60, 20, 60, 20));
  cursor.SetPos(CPoint(150, 100));
  cursor.SetText(0, "10:30");
  cursor.SetText(1, "1234.5");
  cursor.SetText(2, "+1.2%");
  cursor.SetText(3, "2026");
  CRect c;
  cursor.GetCursorRect(c);
  EXPECT_EQ(c, CRect(60, 20, 240, 180));
  EXPECT_EQ(cursor.PtInRect(CPoint(150, 100)), 0);
  struct Case {
    int state;
    bool lines, labels;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
  for (const Case& k : cases) {
    Canvas img(300, 200);
    cursor.SetState(k.state);
    EXPECT_EQ(cursor.IsShow(), k.state > 0);
    EXPECT_EQ(cursor.IsCrossShow(), k.state == 1);
    cursor.Draw(&img.dc);
    EXPECT_EQ(img.Ink(150, 60, 151, 90) > 0, k.lines) << k.state;   // vertical line
    EXPECT_EQ(img.Ink(100, 100, 140, 101) > 0, k.lines) << k.state;  // horizontal line
    EXPECT_EQ(img.Ink(0, 90, 60, 130) > 0, k.labels) << k.state;     // left label
    EXPECT_EQ(img.Ink(240, 90, 300, 130) > 0, k.labels) << k.state;  // right label
    EXPECT_EQ(img.Ink(140, 0, 240, 20) > 0, k.labels) << k.state;    // top label
    EXPECT_EQ(img.Ink(140, 180, 240, 200) > 0, k.labels) << k.state; // bottom label
  }
}

TEST_F(Cursor, LabelsClampedNearTheBottomRight) {
  ZYNS::CPrimitive root;
  CCrossCursorCanvas cursor(&root);
  cursor.SetRect(CRect(0, 0, 300, 200));
  cursor.SetMargin(CRect(60, 20, 60, 20));
  cursor.SetPos(CPoint(238, 178));
  for (int i = 0; i < 4; ++i) cursor.SetText(i, "1234.5");
  cursor.SetState(2);
  Canvas img(300, 200);
  CRect box;
  for (int i : {1, 2}) {
    ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), i, box));
    EXPECT_EQ(box.bottom, 180) << i;
  }
  ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 1, box));
  EXPECT_EQ(box.right, 60);
  for (int i : {0, 3}) {
    ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), i, box));
    EXPECT_EQ(box.right, 240) << i;
  }
  ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 0, box));
  EXPECT_EQ(box.bottom, 20);
  ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 3, box));
  EXPECT_EQ(box.top, 180);
  cursor.SetText(2, "");
  EXPECT_FALSE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 2, box));
}

TEST_F(Cursor, CrossDrawnTwiceRestoresThePixels) {
  ZYNS::CPrimitive root;
  CCrossCursorCanvas cursor(&root);
  cursor.SetRect(CRect(0, 0, 200, 100));
  cursor.SetPos(CPoint(77, 33));
  cursor.SetState(1);
  Canvas img(200, 100), before(200, 100);
  Pattern(img);
  Pattern(before);
  cursor.GetCrossLine().Draw(&img.dc);
  EXPECT_NE(img.At(77, 50), before.At(77, 50));
  cursor.GetCrossLine().Draw(&img.dc);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(img.At(x, y), before.At(x, y)) << x << "," << y;
}

TEST_F(Cursor, EmptyDataBoxSizeAndFilledBox) {
  CDataBox box;
  CSize size;
  box.CalcSize(size);
  EXPECT_EQ(size, CSize(90, 25));
  box.AddLabel("开盘");
  CPriceText* v = box.AddPriceText();
  v->SetText("1234.50");
  v->SetDirection(1);
  box.CalcSize(size);
  EXPECT_EQ(size.cx, 90);
  int h0 = box.GetTextAt(0)->GetRect().Height();
  EXPECT_GT(h0, 0);
  EXPECT_EQ(size.cy, 25 + h0 + box.GetTextAt(1)->GetRect().Height());
  box.SetRect(CRect(0, 0, size.cx, size.cy));
  box.UpdateRect();
  EXPECT_EQ(box.GetTextAt(0)->GetRect().TopLeft(), CPoint(10, 19));
  EXPECT_EQ(box.GetTextAt(1)->GetRect().top, 19 + h0);
  EXPECT_EQ(box.GetTitleRect(), CRect(0, 0, 90, 13));
  Canvas img(size.cx, size.cy);
  box.Draw(&img.dc);
  CRect value = box.GetTextAt(1)->GetRect();
  EXPECT_GT(img.Count(frame_test::LineColor(6), value.left, value.top, value.right, value.bottom), 0);
  EXPECT_GT(img.Count(frame_test::Color(119), 2, 20, 88, size.cy - 2), 0);
}

}  // namespace
