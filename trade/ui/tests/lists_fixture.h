// A private setting folder with the shipped theme loaded, config.ini written, and a modeless
// dialog whose template holds list view 1100 attached to a CMulLanListCtl styled with the
// theme's list look (row height 24). The dialog records the list's notifications and 2042.
#pragma once
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CustomListCtrl.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "SettingMgr.h"
#include "own_window.h"
#include "theme_fixture.h"

namespace lists_test {

const int kListId = 1100;

// Handles messages until the condition holds (at most a minute).
inline bool WaitFor(const std::function<bool()>& cond) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::headless::pump();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return true;
}

struct Note {
  UINT code;
  int item;
};

class HostDlg : public CDialog {
 public:
  std::vector<Note> notes;  // from the list
  int cornerPlaced = 0;     // 2042 received

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->idFrom == (UINT_PTR)kListId && (hdr->code == NM_DBLCLK || hdr->code == NM_CLICK || hdr->code == NM_RETURN))
      notes.push_back(Note{hdr->code, reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem});
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ZYNS::WM_LIST_CORNER_PLACED) ++cornerPlaced;
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

inline std::vector<uint8_t> HostTemplate(short cx, short cy, DWORD listStyle = 0) {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, cx, cy, "列表", 9, "宋体");
  t.add("SysListView32", "", kListId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | listStyle, 4,
        4, (short)(cx - 8), (short)(cy - 8));
  return t.bytes();
}

// A column file of four columns: ids, Chinese and English titles and widths, alignments.
inline std::string ColumnFile(const std::string& user = "0\xA1\xC4" "1\xA1\xC4" "2\xA1\xC4" "3\xA1\xC4",
                              const std::string& extra = "") {
  return "[Info]\r\n"
         "AllColumnIDs=code∧name∧qty∧date∧\r\n"
         "AllColumnNames=代码∧名称∧数量∧日期∧\r\n"
         "AllColumnNamesEn=Code∧Name∧Quantity∧Date∧\r\n"
         "AllColumnWidths=80∧120∧90∧110∧\r\n"
         "AllColumnWidthsEn=70∧100∧95∧105∧\r\n"
         "AllColumnAligns=0∧0∧1∧2∧\r\n"
         "DefaultColumnIndexs=0∧1∧2∧3∧\r\n"
         "ShowFlag=0∧0∧0∧0∧\r\n"
         "UserColumnIndexs=" +
         user + "\r\n" + extra;
}

class ListTest : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    Open();
  }
  void TearDown() override {
    Close();
    owned.reset();
    ZYNS::ui_setting_mgr.SetLanguageType(0);
    ThemeFolder::TearDown();
  }
  // The setting folder's config.ini with these [info] lines, a loaded theme, the dialog.
  void Open(const std::string& info = "", short cx = 320, short cy = 180) {
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\n" + info);
    ASSERT_TRUE(gSettingMgr.Init());
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    bytes = HostTemplate(cx, cy, listStyle);
    owned = std::make_unique<ZYNS::CMulLanListCtl>();
    list = owned.get();
    dlg = new HostDlg;
    ASSERT_TRUE(dlg->CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), nullptr));
    ASSERT_TRUE(list->SubclassDlgItem(kListId, dlg));
    list->InitCtrl(list->m_hWnd);
    global_func::SetListCtrlStyle(list, 24);
    dlg->SetWindowPos(nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg->ShowWindow(SW_SHOW);
    plat::headless::pump();
  }
  void Close() {
    if (dlg) {
      if (::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
      delete dlg;
      dlg = nullptr;
    }
    plat::headless::pump();
  }
  std::string ListFile(const std::string& name = "Test") { return gSettingMgr.GetListCfgFile(name); }
  void WriteList(const std::string& text, const std::string& name = "Test") { WriteFile("Setting/List/" + name + ".ini", text); }
  // Columns of the fixture file, then rows of the given cell texts.
  void Fill(const std::vector<std::vector<std::string>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
      const int at = list->InsertItemWithData((int)r, (DWORD_PTR)(100 + r));
      for (size_t c = 0; c < rows[r].size(); ++c) list->SetItemText(at, (int)c, rows[r][c].c_str());
    }
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list->GetItemCount(); ++r) out.push_back((LPCSTR)list->GetItemText(r, column));
    return out;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    CHeaderCtrl* h = list->GetHeaderCtrl();
    for (int i = 0; h && i < h->GetItemCount(); ++i) {
      char text[256] = {};
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT;
      col.pszText = text;
      col.cchTextMax = sizeof text;
      list->GetColumn(i, &col);
      out.push_back(text);
    }
    return out;
  }
  // A click on the header item, at alternating places so that two clicks never make a double
  // click (which the header ignores).
  void ClickHeader(int column) {
    CRect r;
    list->GetHeaderCtrl()->GetItemRect(column, &r);
    list->GetHeaderCtrl()->ClientToScreen(&r);
    clickSide = !clickSide;
    plat::headless::click(clickSide ? r.left + 8 : r.right - 30, r.CenterPoint().y);
    plat::headless::pump();
  }
  // A click on a client point of the list->
  void ClickList(int x, int y) {
    POINT p{x, y};
    list->ClientToScreen(&p);
    plat::headless::click(p.x, p.y);
    plat::headless::pump();
  }
  bool Shot(const std::string& name) {
    std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
    mkdir(d.c_str(), 0755);
    plat::headless::pump();
    return plat::headless::capture_window(dlg->m_hWnd, d + "/" + name + ".png");
  }
  // The list's pixels (0x00RRGGBB) and their width; origin: the client origin in them.
  std::vector<uint32_t> Pixels(int& width, POINT* origin = nullptr) {
    if (origin) {
      CRect w;
      list->GetWindowRect(&w);
      POINT c{0, 0};
      list->ClientToScreen(&c);
      *origin = POINT{c.x - w.left, c.y - w.top};
    }
    std::vector<uint32_t> px;
    int h = 0;
    list->Invalidate(FALSE);
    plat::headless::pump();
    plat::headless::window_pixels(list->m_hWnd, &px, &width, &h);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  }

  std::vector<uint8_t> bytes;
  DWORD listStyle = 0;  // added to the list view's style at Open
  bool clickSide = false;
  HostDlg* dlg = nullptr;
  std::unique_ptr<ZYNS::CMulLanListCtl> owned;
  ZYNS::CMulLanListCtl* list = nullptr;
};

}  // namespace lists_test
