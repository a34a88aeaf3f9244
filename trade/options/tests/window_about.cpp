// The About box: the layout from frame entry 17, the version line, Copyright.txt, the drag by
// the empty area and the update check starting the program folder's Patchel2.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "AboutDlg.h"
#include "BasicPrimitive.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "UISettingMgr.h"
#include "options_fixture.h"

namespace options_test {
namespace {

// SetUp writes the version, program name, telephone and rights text that the box shows, so each
// test changes files or theme data before it opens the box. The layout and drag tests use the
// modeless member box and pump messages themselves. The tests of closing run the box modally and
// act on it from Script steps, as the opening call does not return until the box is closed.
class About : public OptionsFolder {
 protected:
  void SetUp() override {
    OptionsFolder::SetUp();
    WriteFile("update.ini", "[Update]\r\nVERSION=3.2.1\r\n");
    const std::string cfg = gSettingMgr.GetSysCfgFile();
    ::WritePrivateProfileStringA("info", "AboutProgramName", "贵金属交易客户端", cfg.c_str());
    ::WritePrivateProfileStringA("info", "AboutTelephone", "400-000-0000", cfg.c_str());
    ::WritePrivateProfileStringA("info", "AboutRights", "版权所有 保留一切权利", cfg.c_str());
  }
  // Opens the box modelessly (the test drives it), shown.
  void OpenBox() {
    // A modeless box returns at once, leaving the test free to measure and drag it.
    ASSERT_TRUE(box.Create(CAboutDlg::IDD, nullptr));
    box.ShowWindow(SW_SHOW);
    hl::pump();
  }
  void TearDown() override {
    // A test may have destroyed the box already. If not, it has to go before the base class takes
    // down what it was opened on.
    if (::IsWindow(box.m_hWnd)) box.DestroyWindow();
    hl::pump();
    OptionsFolder::TearDown();
  }
  CRect Rect(int id) {
    // An element that is absent gives an empty rectangle, so a comparison fails instead of a null
    // pointer being used.
    ZYNS::CPrimitive* p = box.GetItem(id);
    return p ? p->GetRect() : CRect();
  }
  std::string Text(int id) {
    auto* t = dynamic_cast<ZYNS::CText*>(box.GetItem(id));
    return t ? std::string(t->GetText().GetString()) : "<none>";
  }
  // Client point to screen.
  CPoint Screen(CPoint p) {
    box.ClientToScreen(&p);
    return p;
  }
  // A recording Patchel2 in the program folder: its arguments go to args.txt.
  void RecordingPatchel2() {
    // The script writes one argument per line to args.tmp and then renames it, so a test waiting
    // for args.txt never sees it half written.
    WriteFile("Patchel2", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.tmp\" && mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    // Without the execute bit the script could not be started as a program.
    chmod((dir / "Patchel2").c_str(), 0755);
  }
  CAboutDlg box;
};

TEST_F(About, LayoutFromTheDefaultFrameEntry) {
  OpenBox();
  CRect rc;
  box.GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(460, 400));
  EXPECT_EQ(box.GetTitleRect(), CRect(1, 1, 458, 29));
  const CRect pic = Rect(CAboutDlg::EL_PICTURE);
  EXPECT_EQ(pic.top, 30);
  // Centred across the 460 wide box: a picture 400 wide would start at 30.
  EXPECT_EQ(pic.left, (460 - pic.Width()) / 2);
  const CRect title = Rect(CAboutDlg::EL_TITLE);
  EXPECT_EQ(title.left, 3);
  // Centred in a title strip 30 high; a text 16 high would start at 7.
  EXPECT_EQ(title.top, (30 - title.Height()) / 2);
  const CRect version = Rect(CAboutDlg::EL_VERSION);
  // The elements stack downwards from here, each 10 below the one above, so a wrong picture height
  // would shift all that follow.
  EXPECT_EQ(version.TopLeft(), CPoint(30, 30 + pic.Height() + 10));
  const CRect link = Rect(CAboutDlg::EL_UPDATE);
  EXPECT_EQ(link.left, version.right + 10);
  EXPECT_EQ(link.top, version.top);
  EXPECT_EQ(link.Height(), version.Height());
  const CRect contact = Rect(CAboutDlg::EL_CONTACT);
  EXPECT_EQ(contact.TopLeft(), CPoint(30, version.bottom + 10));
  const CRect rights = Rect(CAboutDlg::EL_RIGHTS);
  EXPECT_EQ(rights.TopLeft(), CPoint(30, contact.bottom + 10));
  CRect text;
  box.GetTextBox().GetWindowRect(&text);
  // GetWindowRect gives screen coordinates, while the element rectangles are in the box's client
  // area.
  box.ScreenToClient(&text);
  // The text box is 400 wide and 150 high, with a margin of 30 on both sides.
  EXPECT_EQ(text, CRect(30, rights.bottom + 10, 430, rights.bottom + 10 + 150));
  // The frame is drawn one pixel outside the text box on each side.
  EXPECT_EQ(box.GetTextFrame(), CRect(29, text.top - 1, 431, text.bottom + 1));
  const CRect close = Rect(CAboutDlg::EL_CLOSE);
  // The right margin is the gap above the element plus 5. With a height of 20 the gap is 5, so 10
  // pixels stay free on the right.
  EXPECT_EQ(close.left, 460 - close.Width() - (30 - close.Height()) / 2 - 5);
  EXPECT_EQ(close.top, (30 - close.Height()) / 2);
  EXPECT_GT(close.Width(), 0);
  // the texts
  EXPECT_EQ(Text(CAboutDlg::EL_TITLE), "  关于");
  EXPECT_EQ(Text(CAboutDlg::EL_VERSION), "贵金属交易客户端    v3.2.1");
  EXPECT_EQ(Text(CAboutDlg::EL_CONTACT), "联系我们    400-000-0000");
  CString shown;
  box.GetTextBox().GetWindowText(shown);
  EXPECT_EQ(std::string(shown.GetString()), ReadFile("Setting/Copyright.txt"));
  EXPECT_EQ(box.GetTextBox().SendMessage(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_TRUE(Shot(box.m_hWnd, "options_about"));
}

TEST_F(About, LongCopyrightShownWholeFromItsStartAndMissingVersion) {
  std::string body;
  // Numbered lines are added until the text reaches 20 KB (20480 bytes), so a cut or a repeated
  // part would show in the comparison.
  for (int i = 0; body.size() < 20 * 1024; ++i) body += "第" + std::to_string(i) + "行 版权说明文字。\r\n";
  WriteFile("Setting/Copyright.txt", body);
  // SetUp has written update.ini, so it is removed before the box opens. The version line then
  // ends in a bare "v".
  std::remove((dir / "update.ini").c_str());
  OpenBox();
  CString shown;
  box.GetTextBox().GetWindowText(shown);
  EXPECT_EQ(std::string(shown.GetString()), body);
  // Even with a long text the box must start at the first line, not scrolled to the end.
  EXPECT_EQ(box.GetTextBox().SendMessage(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(Text(CAboutDlg::EL_VERSION), "贵金属交易客户端    v");
}

TEST_F(About, WithoutFrameEntry17TheTemplateSizeStays) {
  // the theme's frame entries are all present once loaded: without them entry 17 is missing
  ZYNS::gdi_mgr.Clear();
  ASSERT_EQ(ZYNS::gdi_mgr.GetFrameCfgInfo(17), nullptr);
  OpenBox();
  CRect rc;
  box.GetWindowRect(&rc);
  EXPECT_NE(rc.Size(), CSize(460, 400));
  EXPECT_TRUE(box.GetTitleRect().IsRectEmpty());
  // Without the entry the elements are not laid out and stay at the origin.
  EXPECT_EQ(Rect(CAboutDlg::EL_VERSION).TopLeft(), CPoint(0, 0));
  box.DestroyWindow();
  // gdi_mgr is shared by the tests, so its frame entries are loaded again for those that follow.
  ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
}

TEST_F(About, DragOnTheEmptyAreaMovesTheBoxAndTheLinkDoesNot) {
  RecordingPatchel2();
  OpenBox();
  // A fixed starting place, away from the screen's edge, for the move by 40 and 30.
  box.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  hl::pump();
  CRect before;
  box.GetWindowRect(&before);
  // Below the title strip and to the right of the text box, which ends at 430.
  const CPoint empty = Screen(CPoint(440, 60));
  hl::drag(empty.x, empty.y, empty.x + 40, empty.y + 30);
  hl::pump();
  CRect after;
  box.GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), before.TopLeft() + CPoint(40, 30));

  const CRect link = Rect(CAboutDlg::EL_UPDATE);
  const CPoint on = Screen(link.CenterPoint());
  // The same movement begun on the link must leave the box where it is. Any args.txt from this is
  // removed before the click below, so the wait can end only on a later start.
  hl::drag(on.x, on.y, on.x + 40, on.y + 30);
  hl::pump();
  CRect still;
  box.GetWindowRect(&still);
  EXPECT_EQ(still.TopLeft(), after.TopLeft());
  // the press on the link and its release there: the update check
  std::remove((dir / "args.txt").c_str());
  const CPoint on2 = Screen(Rect(CAboutDlg::EL_UPDATE).CenterPoint());
  hl::click(on2.x, on2.y);
  hl::pump();
  const DWORD start = GetTickCount();
  // Patchel2 runs as a separate process, so its file is polled for up to 60 seconds while window
  // messages keep being handled.
  while (!fs::exists(dir / "args.txt") && GetTickCount() - start < 60000) {
    hl::pump();
    usleep(10000);
  }
  ASSERT_TRUE(fs::exists(dir / "args.txt"));
  // Exactly one argument, UPDATE, since the script would put a second one on a line of its own.
  EXPECT_EQ(ReadFile("args.txt"), "UPDATE\n");
  EXPECT_TRUE(::IsWindow(box.m_hWnd) && box.IsWindowVisible()) << "the box stays";
}

TEST_F(About, CloseElementEndsTheModalBoxAndAMissingPatchel2ShowsNothing) {
  CAboutDlg modal;
  HWND seen = nullptr;
  bool stayed = false, nothingShown = false;
  // These steps run while DoModal is active: find the box, press the update link, then look at the
  // result and close. No recording Patchel2 is written in this test.
  Script steps({[&] {
                  for (HWND h : ShownDialogs())
                    if (GetDlgItem(h, CAboutDlg::IDC_TEXT)) seen = h;
                  return seen != nullptr;
                },
                [&] {
                  ::SendMessageA(seen, ::button_click, MAKEWPARAM(CAboutDlg::EL_UPDATE, 0), 0);
                  return true;
                },
                [&] {
                  stayed = ::IsWindowVisible(seen) != 0;
                  // Checked in a step of its own after the press, and before the close, so a
                  // message box raised by the failed start would be seen here.
                  nothingShown = ShownDialogWith(0) == nullptr;
                  ::SendMessageA(seen, ::button_click, MAKEWPARAM(CAboutDlg::EL_CLOSE, 0), 0);
                  return true;
                }});
  // The close element ends the box with the same result as a cancel.
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  EXPECT_TRUE(steps.Done());
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(nothingShown);
  EXPECT_FALSE(::IsWindow(seen));
}

TEST_F(About, ExportedOpenAboutDlgRunsTheBoxModally) {
  HWND seen = nullptr;
  Script steps({[&] {
    for (HWND h : ShownDialogs())
      if (GetDlgItem(h, CAboutDlg::IDC_TEXT)) seen = h;
    // Until the box is found the step is not finished; sending the close earlier would reach no
    // window.
    if (!seen) return false;
    ::SendMessageA(seen, ::button_click, MAKEWPARAM(CAboutDlg::EL_CLOSE, 0), 0);
    return true;
  }});
  OpenAboutDlg();
  EXPECT_TRUE(steps.Done());
  // Needed beside the next check, because IsWindow is also false for a null handle and would pass
  // if the box had never appeared.
  EXPECT_NE(seen, nullptr);
  EXPECT_FALSE(::IsWindow(seen));
}

}  // namespace
}  // namespace options_test
