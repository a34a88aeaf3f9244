// Tab-strip tests: the shipped theme from a private copy of the bundle, a window that records
// the notifications, a drawing surface and a tab with a wished length.
#pragma once
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/paths.h>
#include <plat/userheadless.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <vector>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "Label.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "host_fixture.h"

namespace tabs_test {

namespace fs = std::filesystem;

// The shipped setting folder copied to a temporary program folder and loaded once per suite.
class ThemeSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/zytabs.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir() = tmpl;
    fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting", dir() / "Setting", fs::copy_options::recursive);
    fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Res", dir() / "Res", fs::copy_options::recursive);
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir().string() + "/").c_str());
    ZYNS::name_mgr.Clear();
    ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  }
  static void TearDownTestSuite() {
    ZYNS::gdi_mgr.Clear();
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
  static fs::path& dir() {
    static fs::path d;
    return d;
  }
  static COLORREF Colour(int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor(); }
};

// One notification as received.
struct Note {
  int code;
  int param;
  ZYNS::CTabElementBase* element;
  bool operator==(const Note& o) const { return code == o.code && param == o.param && element == o.element; }
};

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{" << n.code << "," << n.param << "," << n.element << "}";
}

// A host window that is also the strip's notification window; answers per code.
struct NotifyHost : host_test::Host {
  std::vector<Note> notes;
  std::map<int, LRESULT> answers;
  NotifyHost(int x = 100, int y = 100, int w = 400, int h = 200) : Host(x, y, w, h) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&NotifyProc);
  }
  static LRESULT CALLBACK NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (NotifyHost*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self && m == ZYNS::CLabel::sm_uMsgTabNotifyMessage) {
      auto* msg = (ZYNS::LABEL_MSG*)l;
      self->notes.push_back({msg->code, msg->param, msg->element});
      auto it = self->answers.find(msg->code);
      return it == self->answers.end() ? 0 : it->second;
    }
    return Proc(h, m, w, l);
  }
};

// A tab wishing a given length (its natural size).
struct WishPage : ZYNS::CTabPage {
  int wish;
  WishPage(ZYNS::CLabel* strip, int length, const char* caption = "tab") : CTabPage(strip, caption, 0), wish(length) {}
  void RecalcRect() override {
    const int h = GetLabel()->GetPageHeight();
    m_rect = GetLabel()->IsVert() ? CRect(0, 0, h, wish) : CRect(0, 0, wish, h);
    m_rcTmp = m_rect;
  }
};

// A memory surface to draw a strip into.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas(int w, int h, COLORREF fill = RGB(1, 2, 3)) {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    ZYNS::DrawFillRect(dc, &all, fill);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  CDC* Cdc() { return CDC::FromHandle(dc); }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

}  // namespace tabs_test
