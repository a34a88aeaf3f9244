// Tab-strip notifications as recorded by the notification window or the sink.
#include "tabs_fixture.h"

using namespace ZYNS;
using tabs_test::Note;
using tabs_test::NotifyHost;
using tabs_test::WishPage;

namespace {

// Checks which notifications a strip sends, in what order, and how the answers steer it. The strip
// is given both a host window and a sink; while the window exists it receives the notes and its
// answers count, and the sink takes over once the window is gone. Tests preset answers by code,
// act on the strip or move the mouse, then compare the recorded code, param and element. Codes 9
// and 8 ask before a selection or deletion, 6 reports a page's selected state, and 11 and 10
// report the mouse entering and leaving.
constexpr UINT kStyle = CLabel::em_style_horz | CLabel::em_style_top | CLabel::em_style_arrow;

struct Sink : ITabEvent {
  std::vector<Note> notes;
  CLabel* from = nullptr;
  CLabel::E_MESSAGE_RETURN DoTabNotify(CLabel* strip, LABEL_MSG* msg) override {
    from = strip;
    notes.push_back({msg->code, msg->param, msg->element});
    return CLabel::em_msg_return_default;
  }
};

class TabNotify : public tabs_test::ThemeSuite {
 protected:
  // Constructing and inserting each page already sends notes, so the record is emptied last and
  // every test starts with page 2 selected and no notes.
  void SetUp() override {
    plat::headless::leave_screen();
    plat::headless::pump();
    strip.InitCtrl(kStyle, host.hwnd, &sink);
    for (int i = 0; i < 3; ++i) {
      pages[i] = new WishPage(&strip, 60);
      strip.InsertPage(pages[i], -1);
    }
    strip.SetParent(&host);
    strip.SetRect(CRect(10, 10, 300, 40));
    strip.SetSelPage(2, FALSE);
    host.notes.clear();
  }
  void TearDown() override {
    // Otherwise an answer preset by a test, such as the refusal for code 8, would still be given
    // to anything sent during Clear.
    host.answers.clear();
    strip.Clear();
  }
  // Takes client coordinates of the host. Pumping delivers the mouse messages, so the notes are
  // complete on return.
  void Move(int x, int y) {
    POINT p{x, y};
    ClientToScreen(host.hwnd, &p);
    plat::headless::move(p.x, p.y);
    plat::headless::pump();
  }
  // Declared before the strip so that it is destroyed after it; the strip holds the window handle
  // and a pointer to the sink.
  NotifyHost host;
  Sink sink;
  CLabel strip;
  WishPage* pages[3] = {};
};

TEST_F(TabNotify, RecordDefaultsAndTheSenderFilledIn) {
  LABEL_MSG msg;
  EXPECT_EQ(msg.code, 0);
  EXPECT_EQ(msg.strip, nullptr);
  EXPECT_EQ(msg.element, nullptr);
  EXPECT_EQ(msg.point.x, 0);
  EXPECT_EQ(msg.point.y, 0);
  EXPECT_EQ(msg.param, 0);
  msg.code = 77;
  host.answers[77] = 5;
  // The window's answer comes back as the return value, and the strip writes itself into the
  // record, replacing an earlier sender.
  EXPECT_EQ(strip.SendTabNotifyMessage(&msg), 5);
  EXPECT_EQ(msg.strip, &strip);
  CLabel alone;  // neither window nor sink
  EXPECT_EQ(alone.SendTabNotifyMessage(&msg), 0);
  EXPECT_EQ(msg.strip, &alone);
  EXPECT_TRUE(sink.notes.empty());
}

TEST_F(TabNotify, ConstructingAndInsertingAPageSendSixZero) {
  // The constructor notifies too, so the receiver gets a page that is not yet in the strip.
  auto* page = new WishPage(&strip, 40);
  EXPECT_EQ(host.notes, (std::vector<Note>{{6, 0, page}}));
  strip.InsertPage(page, 0);
  EXPECT_EQ(host.notes, (std::vector<Note>{{6, 0, page}, {6, 0, page}}));
}

// Code 9 comes first and only the answer 2 stops the change. Then the old page gets 6 with 0 and
// the new one 6 with 1; choosing the selected page again skips the 6 with 0.
TEST_F(TabNotify, SelectionSequences) {
  struct Case {
    const char* name;
    int select;
    LRESULT answer9;
    BOOL notify;
    std::vector<Note> want;
    int selected_after;
  };
  // pages[2] is selected before each case
  const Case cases[] = {
      {"another page", 0, 0, TRUE, {{9, 1, pages[0]}, {6, 0, pages[2]}, {6, 1, pages[0]}}, 0},
      {"refused with 2", 1, 2, TRUE, {{9, 1, pages[1]}}, 2},
      {"an answer of 1 does not refuse", 1, 1, TRUE, {{9, 1, pages[1]}, {6, 0, pages[2]}, {6, 1, pages[1]}}, 1},
      {"the selected page again", 2, 0, TRUE, {{9, 1, pages[2]}, {6, 1, pages[2]}}, 2},
      {"without notification", 0, 0, FALSE, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without notification no 9 is sent, so the answer left by the previous case cannot refuse
    // this reset.
    strip.SetSelPage(2, FALSE);
    host.notes.clear();
    host.answers[9] = c.answer9;
    strip.SetSelPage(c.select, c.notify);
    EXPECT_EQ(host.notes, c.want);
    EXPECT_EQ(strip.GetSelPageIndex(), c.selected_after);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[i]->IsDown(), i == c.selected_after) << i;
  }
  EXPECT_TRUE(sink.notes.empty());
}

TEST_F(TabNotify, DeletingAsksFirst) {
  // An answer of 1 keeps the page and its selection; 0 lets the deletion go on. Deleting the
  // selected page sends no 6 and selects no other.
  host.answers[8] = 1;
  strip.DeletePage(2);
  EXPECT_EQ(host.notes, (std::vector<Note>{{8, 0, pages[2]}}));
  EXPECT_EQ(strip.GetPageCount(), 3);
  EXPECT_EQ(strip.GetSelPage(), pages[2]);
  host.answers[8] = 0;
  host.notes.clear();
  strip.DeletePage(2);
  EXPECT_EQ(host.notes, (std::vector<Note>{{8, 0, pages[2]}}));
  EXPECT_EQ(strip.GetPageCount(), 2);
  EXPECT_EQ(strip.GetSelPage(), nullptr);
  EXPECT_EQ(strip.GetSelPageIndex(), -1);
  EXPECT_FALSE(pages[0]->IsDown());
  EXPECT_FALSE(pages[1]->IsDown());
}

TEST_F(TabNotify, HoverAndLeaveThroughTheMouse) {
  // tabs at x 13..73, 73..133, 133..193 (lead 3, offset 0: no overflow), y 20..40
  ASSERT_EQ(pages[0]->GetRect(), CRect(13, 20, 73, 40));
  Move(20, 30);
  EXPECT_EQ(host.notes, (std::vector<Note>{{11, 0, pages[0]}}));
  EXPECT_TRUE(pages[0]->IsActivate());
  EXPECT_EQ(strip.GetHoverPage(), pages[0]);
  Move(80, 30);
  Move(140, 30);  // onto the selected page: only the leave of the one before
  EXPECT_EQ(host.notes, (std::vector<Note>{{11, 0, pages[0]}, {10, 0, pages[0]}, {11, 0, pages[1]}, {10, 0, pages[1]}}));
  EXPECT_TRUE(pages[0]->IsNormal());
  EXPECT_TRUE(pages[2]->IsDown());
  Move(350, 150);  // off the strip: the down page sends nothing
  EXPECT_EQ(host.notes.size(), 4u);
  EXPECT_EQ(strip.GetHoverPage(), nullptr);
  EXPECT_TRUE(pages[2]->IsDown());
}

TEST_F(TabNotify, DestroyedWindowFallsBackToTheSink) {
  CLabel other;
  {
    NotifyHost gone;
    other.InitCtrl(kStyle, gone.hwnd, &sink);
  }
  auto* a = new WishPage(&other, 30);
  other.InsertPage(a, -1);
  other.SetSelPage(a, TRUE);
  EXPECT_EQ(sink.notes, (std::vector<Note>{{6, 0, a}, {6, 0, a}, {9, 1, a}, {6, 1, a}}));
  EXPECT_EQ(sink.from, &other);
  other.Clear();
}

}  // namespace
