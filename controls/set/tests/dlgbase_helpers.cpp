// Child classification, child fonts and attaching framework objects to descendants.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afx_lists.h>
#include <commctrl.h>

#include <map>
#include <vector>

#include "CheckComboBox.h"
#include "CtrlProperty.h"

using namespace ZYNS;

namespace {

// Checks how child windows are classified, given fonts and wrapped in framework objects, and that
// the check combo's list really is a check list box. A probe window class notes WM_SETFONT in two
// file-wide maps keyed by window: one counts the messages, the other keeps the last font. Small
// subclasses override the hooks of the code under test and record which children it visits.
// Because the maps are shared, the font test clears the counts before it relies on them.
std::map<HWND, int> g_fonts;
std::map<HWND, WPARAM> g_fontGiven;

LRESULT CALLBACK FontProbe(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only noted; the message still goes on to the default handling.
  if (m == WM_SETFONT) {
    ++g_fonts[h];
    g_fontGiven[h] = w;
  }
  return DefWindowProcA(h, m, w, l);
}

const char* ProbeClass() {
  // A function-local static registers the class on the first call only; registering the same name
  // again would fail.
  static bool once = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FontProbe;
    wc.lpszClassName = "ZyFontProbe";
    return RegisterClassA(&wc) != 0;
  }();
  (void)once;
  return "ZyFontProbe";
}

HWND Make(const char* cls, DWORD style, HWND parent) {
  // A child window cannot be created without a parent, so a null parent yields a popup instead.
  return CreateWindowExA(0, cls, "", style | (parent ? WS_CHILD : WS_POPUP), 0, 0, 100, 30, parent, nullptr, nullptr,
                         nullptr);
}

TEST(CtrlProperty, TypeTable) {
  HWND top = Make(ProbeClass(), 0, nullptr);
  CWnd afx;
  // With a null class name the framework supplies its own window class, the one GetType is
  // expected to recognise below.
  ASSERT_TRUE(afx.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, top, nullptr));
  // For buttons the style decides as well as the class: a group box is 2, push buttons are 5,
  // while check boxes and radio buttons share 12 with the list box and the probe class.
  struct {
    const char* cls;
    DWORD style;
    int kind;
  } cases[] = {
      {"#32770", 0, 0},
      {"Button", BS_GROUPBOX, 2},
      {"Button", BS_PUSHBUTTON, 5},
      {"Button", BS_DEFPUSHBUTTON, 5},
      {"Button", BS_AUTOCHECKBOX, 12},
      {"Button", BS_AUTORADIOBUTTON, 12},
      {"Static", 0, 3},
      {"Edit", 0, 4},
      {"ComboBox", CBS_DROPDOWNLIST, 8},
      {"SysListView32", LVS_REPORT, 9},
      {"SysHeader32", 0, 10},
      {"SysDateTimePick32", 0, 11},
      {"ListBox", 0, 12},
      {ProbeClass(), 0, 12},
  };
  for (const auto& c : cases) {
    HWND w = Make(c.cls, c.style, top);
    ASSERT_NE(w, nullptr) << c.cls;
    EXPECT_EQ(CCtrlProperty::GetType(w), c.kind) << c.cls << " " << c.style;
  }
  EXPECT_EQ(CCtrlProperty::GetType(afx.m_hWnd), CCtrlProperty::E_CTRL_AFXWND);
  EXPECT_EQ(CCtrlProperty::GetType(nullptr), CCtrlProperty::E_CTRL_OTHER);
  afx.DestroyWindow();
  DestroyWindow(top);
  // The handle is stale by now and is classified like a null one.
  EXPECT_EQ(CCtrlProperty::GetType(top), CCtrlProperty::E_CTRL_OTHER);
}

class SkipFirst : public CFontHandle {
 public:
  HWND skip = nullptr, other = nullptr;
  HFONT otherFont = nullptr;
  std::vector<HWND> asked;
  // Called before a child gets its font: clearing set leaves the child out, and writing to font
  // gives it a different one.
  void IsSetChildFont(HWND child, HFONT& font, int& set) override {
    asked.push_back(child);
    if (child == skip) set = 0;
    if (child == other) font = otherFont;
  }
  using CFontHandle::InitFontHandle;
};

TEST(FontHandle, OnlyDirectChildren) {
  HWND host = Make(ProbeClass(), 0, nullptr);
  // The inner window is a grandchild of the host and serves to show that the walk stops at direct
  // children.
  HWND a = Make(ProbeClass(), 0, host), box = Make(ProbeClass(), 0, host), inner = Make(ProbeClass(), 0, box);
  HWND b = Make(ProbeClass(), 0, host);
  g_fonts.clear();
  SkipFirst handle;
  handle.skip = a;
  handle.other = b;
  handle.otherFont = (HFONT)GetStockObject(SYSTEM_FONT);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  handle.SetChildFont(font, host);
  EXPECT_EQ(g_fonts[a], 0);
  EXPECT_EQ(g_fonts[box], 1);
  EXPECT_EQ(g_fontGiven[box], (WPARAM)font);
  EXPECT_EQ(g_fonts[b], 1);
  EXPECT_EQ(g_fontGiven[b], (WPARAM)handle.otherFont);
  EXPECT_EQ(g_fonts[inner], 0);
  // Asked for a, box and b. The skipped child counts as asked, the grandchild does not.
  EXPECT_EQ(handle.asked.size(), 3u);
  // Null parent: the remembered host.
  g_fonts.clear();
  // Works because the call above stored the host; box gets its font again.
  handle.SetChildFont(font, nullptr);
  EXPECT_EQ(g_fonts[box], 1);
  // A handle without host and no parent does nothing.
  SkipFirst none;
  none.SetChildFont(font, nullptr);
  EXPECT_TRUE(none.asked.empty());
  DestroyWindow(host);
}

// Owns what it attaches: objects created in the enumeration hook are handed to the list by
// AddSubChild and freed in the delete hook.
class Attacher : public CSubclassChild {
 public:
  std::vector<HWND> seen;
  std::vector<CWnd*> deleted;
  void DoEnumSubClassChildCtrl(HWND child) override {
    seen.push_back(child);
    auto* w = new CWnd;
    w->SubclassWindow(child);
    AddSubChild(w);
  }
  void DoDelSubChild(CWnd* child) override {
    deleted.push_back(child);
    delete child;
  }
};

TEST(SubclassChild, WalksDescendantsAndDetaches) {
  HWND host = Make(ProbeClass(), 0, nullptr);
  HWND a = Make(ProbeClass(), 0, host), box = Make(ProbeClass(), 0, host), inner = Make(ProbeClass(), 0, box);
  WNDPROC original = (WNDPROC)GetWindowLongPtrA(a, GWLP_WNDPROC);
  Attacher att;
  att.SubClassChildCtrl(host);
  // Unlike the font walk this one goes all the way down: a, box and inner.
  EXPECT_EQ(att.seen.size(), 3u);
  EXPECT_EQ(att.GetSubChildCount(), 3u);
  EXPECT_NE(CWnd::FromHandlePermanent(inner), nullptr);
  DestroyWindow(box);  // its two objects lose their windows first
  att.AddSubChild(nullptr);
  // Objects whose windows are already gone are still handed to the delete hook, while the null
  // added above is not: three deletions, not four.
  att.UnSubClassChildCtrl();
  EXPECT_EQ(att.deleted.size(), 3u);
  EXPECT_EQ(att.GetSubChildCount(), 0u);
  EXPECT_EQ(CWnd::FromHandlePermanent(a), nullptr);
  // Detaching gives the surviving window its own procedure back.
  EXPECT_EQ((WNDPROC)GetWindowLongPtrA(a, GWLP_WNDPROC), original);
  DestroyWindow(host);
}

TEST(CheckComboBox, ListIsACheckListBox) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  CCheckComboBox combo;
  ASSERT_TRUE(combo.Create(0x50210003, CRect(10, 10, 150, 200), &host, 5));
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo.m_hWnd, &info));
  EXPECT_EQ(GetWindowLongA(info.hwndList, GWL_STYLE) & 0x70, 0x70);
  // Finds only objects really attached to a window and creates no temporary wrapper, so a non-null
  // result proves the list is subclassed.
  CWnd* list = CWnd::FromHandlePermanent(info.hwndList);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsKindOf(RUNTIME_CLASS(CCheckListBox)));
  // The attached object is the very one GetCheckList returns, so checks set through it act on the
  // visible list.
  EXPECT_EQ(list, &combo.GetCheckList());
  combo.AddString("甲");
  combo.AddString("乙");
  combo.GetCheckList().SetCheck(1, 1);
  EXPECT_EQ(combo.GetCheckList().GetCheck(1), 1);
  EXPECT_TRUE(combo.IsKindOf(RUNTIME_CLASS(CComboBox)));
  // Destroys the child combo along with the host, while both objects are still alive.
  host.DestroyWindow();
}

}  // namespace
