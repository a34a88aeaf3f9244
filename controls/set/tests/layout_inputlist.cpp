// The editable list: editors over cells, moving on with Enter, factories, deletion and hit tests.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <string>
#include <vector>

#include "InputListCtrl.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Messages go through the application's loop, so PreTranslateMessage sees the keys.
CWinApp g_app;

// Drives the editable list with real mouse and key input and checks which cell gets an editor,
// what text is stored and who frees the editor. The fixture builds a host window holding a list of
// three rows and three described columns, plus a separate edit that takes the focus away. A double
// click opens an editor; Enter, a click on the list or a loss of focus stores its text and closes
// it. With a factory set, editors come from the factory and must go back to it.
class CHost : public CWnd {
 public:
  // Rows of the NM_CLICK notifications in order of arrival; ListSelectItem is checked through it.
  std::vector<int> clicked;
  afx_msg void OnClick(NMHDR* n, LRESULT* r) {
    clicked.push_back(reinterpret_cast<NMITEMACTIVATE*>(n)->iItem);
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};
// The 7 below is the control id SetUp gives the list; with another id no click would be recorded.
BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_NOTIFY(NM_CLICK, 7, OnClick)
END_MESSAGE_MAP()

// Gives kind 1 a combo box with two choices, the second selected; kind 0 gets a static (the wrong class).
class Factory : public IColEditCtrlFactory {
 public:
  int created = 0, destroyed = 0;
  // Editors handed out and not yet given back; empty at the end means none leaked.
  std::vector<CWnd*> live;
  void CreateEditCtrl(CInputListCtrl* list, int, int, int kind, CWnd** editor, CRect rect, UINT id) override {
    ++created;
    if (kind == 1) {
      auto* combo = new CComboBox;
      combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, rect, list, id);
      combo->AddString("甲");
      combo->AddString("乙");
      // The second choice is selected up front, so a test can expect its text in the cell without
      // picking anything.
      combo->SetCurSel(1);
      *editor = combo;
    } else {
      auto* label = new CStatic;
      label->Create("x", WS_CHILD | WS_VISIBLE, rect, list, id);
      *editor = label;
    }
    live.push_back(*editor);
  }
  // Takes the editor out of live while the pointer is still valid, then destroys the window,
  // deletes the object and clears the caller's pointer. The delete is needed because these MFC
  // controls do not free themselves with their window.
  void DestroyEditCtrl(CInputListCtrl*, int, int, int, CWnd** editor) override {
    ++destroyed;
    std::erase(live, *editor);
    (*editor)->DestroyWindow();
    delete *editor;
    *editor = nullptr;
  }
};

class InputList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 50, 50, 500, 300, nullptr, nullptr));
    // LVS_EDITLABELS is set here so that a test can see InitStyle take it away again.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                            CRect(0, 0, 400, 250), &host, 7));
    other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(410, 10, 490, 40), &host, 8);
    list.InitStyle();
    const char* titles[] = {"名称", "价格", "数量"};
    for (int c = 0; c < 3; ++c) {
      // Inserted without title or width; SetColEditInfo supplies both from the description.
      list.InsertColumn(c, "");
      COL_EDIT_INFO info;
      info.nType = 0;
      info.nWidth = 100;
      info.strTitle = titles[c];
      list.SetColEditInfo(c, info);
    }
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        std::string t = "r" + std::to_string(r) + "c" + std::to_string(c);
        // Column 0 creates the row, so it must come before the other cells of that row can be set.
        if (c == 0)
          list.InsertItem(r, t.c_str());
        else
          list.SetItemText(r, c, t.c_str());
      }
    hl::pump();
  }
  void TearDown() override {
    // A test may have destroyed the host already.
    if (host.m_hWnd) host.DestroyWindow();
    hl::pump();
  }
  // Takes the position on screen, not the column index; the two differ once the header is
  // reordered. All columns are 100 wide, so position 1 gives x = 150, the middle of the cell.
  CPoint CellPoint(int row, int displayColumn) {
    CRect r;
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    CPoint p(r.left + displayColumn * 100 + 50, (r.top + r.bottom) / 2);
    list.ClientToScreen(&p);
    return p;
  }
  void DoubleClick(int row, int displayColumn) {
    CPoint p = CellPoint(row, displayColumn);
    hl::double_click(p.x, p.y);
    hl::pump();
  }
  // Converts to the list's client coordinates so that the result compares with its cell
  // rectangles. An editor must be open.
  CRect EditorRect() {
    CRect r;
    list.GetEditCtrl()->GetWindowRect(&r);
    list.ScreenToClient(&r);
    return r;
  }
  void Enter(bool ctrl = false) {
    if (ctrl) hl::key_down(VK_CONTROL);
    hl::press(VK_RETURN);
    hl::pump();  // handled while Ctrl is down: the list reads the asynchronous state
    if (ctrl) hl::key_up(VK_CONTROL);
    hl::pump();
  }
  // Makes a column a drop-down list column.
  void DropDown(int column, const char* title = "") {
    COL_EDIT_INFO info;
    // Type 1 is the kind for which Factory makes a combo box.
    info.nType = 1;
    info.nWidth = 100;
    info.strTitle = title;
    list.SetColEditInfo(column, info);
  }
  CHost host;
  CInputListCtrl list;
  // Lies outside the list, so giving it the focus makes an open editor store and close.
  CEdit other;
};

TEST_F(InputList, DescriptionsInHeaderItems) {
  EXPECT_EQ(list.GetColumnWidth(1), 100);
  LVCOLUMNA col{};
  char text[32] = {};
  col.mask = LVCF_TEXT;
  col.pszText = text;
  col.cchTextMax = sizeof text;
  list.GetColumn(1, &col);
  EXPECT_STREQ(text, "价格");
  ASSERT_NE(list.GetColEditInfo(2), nullptr);
  EXPECT_EQ(list.GetColEditInfo(2)->nOrder, 2);
  // Column 2 is now shown first, so its description must report order 0.
  int order[] = {2, 0, 1};
  list.SetColumnOrderArray(3, order);
  EXPECT_EQ(list.GetColEditInfo(2)->nOrder, 0);
  // Beyond the header's items: nothing.
  COL_EDIT_INFO info;
  info.nWidth = 55;
  // Valid indexes are 0 to 2. Setting, reading or deleting index 3 must do nothing, and -1 must
  // read as null.
  list.SetColEditInfo(3, info);
  EXPECT_EQ(list.GetColEditInfo(3), nullptr);
  EXPECT_EQ(list.GetColEditInfo(-1), nullptr);
  list.DeleteColEditInfo(3);
  list.DeleteColEditInfo(1);
  EXPECT_EQ(list.GetColEditInfo(1), nullptr);
  // Column 1 has just lost its description, so a non-null result at index 1 afterwards proves that
  // column 2's description moved down with its column.
  EXPECT_TRUE(list.DeleteColumn(0));
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  EXPECT_NE(list.GetColEditInfo(1), nullptr);  // the former column 2
  EXPECT_EQ(list.GetStyle() & (LVS_TYPEMASK | LVS_EDITLABELS | LVS_NOLABELWRAP), DWORD(LVS_REPORT | LVS_NOLABELWRAP));
  DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES;
  EXPECT_EQ(list.GetExtendedStyle() & ex, ex);
}

TEST_F(InputList, DoubleClickOpensEditorWithTextSelected) {
  DoubleClick(1, 1);
  CWnd* editor = list.GetEditCtrl();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsKindOf(RUNTIME_CLASS(CEdit)));
  EXPECT_EQ(editor->GetDlgCtrlID(), 1001);
  EXPECT_EQ(GetFocus(), editor->m_hWnd);
  EXPECT_EQ(GetPropA(editor->m_hWnd, "EditCtrlProp"), (HANDLE)&list);
  CString text;
  editor->GetWindowText(text);
  EXPECT_EQ(text, CString("r1c1"));
  // EM_GETSEL packs the start in the low word and the end in the high word; 0 and 4 cover the
  // whole of "r1c1".
  DWORD sel = (DWORD)editor->SendMessage(EM_GETSEL);
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 4);
  CRect cell;
  list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
  EXPECT_EQ(EditorRect().left, cell.left);
  EXPECT_EQ(EditorRect().top, cell.top);
  hl::capture_window(host.m_hWnd, shots_dir() + "/inputlist_editor.png");
}

// One press of Enter: the cell edited, then the cell where the next editor must open and the row
// count. From (2, 2) there is no next cell, so a fourth row appears and editing goes on at (3, 0).
struct EnterCase {
  const char* name;
  int row, col;
  bool ctrl;
  int nextRow, nextCol, rowsAfter;
};

TEST_F(InputList, EnterMovesOnTable) {
  const EnterCase cases[] = {
      {"middle column", 0, 1, false, 0, 2, 3},
      {"last column of a middle row", 1, 2, false, 2, 0, 3},
      {"last column of the last row", 2, 2, false, 3, 0, 4},
      {"ctrl in a middle column", 0, 1, true, 1, 0, 4},
  };
  // Rows added by an earlier case are removed first, since the expected counts start from three.
  // Cell texts are not reset, which does no harm because typing replaces the selected text.
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    while (list.GetItemCount() > 3) list.DeleteItem(3);
    DoubleClick(c.row, c.col);
    ASSERT_NE(list.GetEditCtrl(), nullptr);
    hl::type_text("new");
    Enter(c.ctrl);
    EXPECT_EQ(list.GetItemText(c.row, c.col), CString("new"));
    ASSERT_NE(list.GetEditCtrl(), nullptr);
    EXPECT_EQ(list.GetEditRow(), c.nextRow);
    EXPECT_EQ(list.GetEditColumn(), c.nextCol);
    EXPECT_EQ(list.GetItemCount(), c.rowsAfter);
    CRect cell;
    list.GetSubItemRect(c.nextRow, c.nextCol, LVIR_BOUNDS, cell);
    // The columns keep their order here, so column 2 starts at 200.
    EXPECT_EQ(EditorRect().left, c.nextCol * 100);
    EXPECT_EQ(EditorRect().top, cell.top);
    // Focus elsewhere stores and closes without opening another.
    hl::type_text("z");
    hl::pump();
    other.SetFocus();
    hl::pump();
    EXPECT_EQ(list.GetEditCtrl(), nullptr);
    EXPECT_EQ(list.GetItemText(c.nextRow, c.nextCol), CString("z"));
  }
}

TEST_F(InputList, ClickOnListStoresAndCloses) {
  DoubleClick(0, 0);
  hl::type_text("k");
  CPoint p = CellPoint(2, 1);
  hl::click(p.x, p.y);
  hl::pump();
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
  EXPECT_EQ(list.GetItemText(0, 0), CString("k"));
}

TEST_F(InputList, ColumnWithoutDescriptionOpensNothing) {
  list.DeleteColEditInfo(1);
  DoubleClick(0, 1);
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
  COL_EDIT_INFO info;
  // A description alone is not enough: with type 5 the double click opens nothing either.
  info.nType = 5;
  info.nWidth = 100;
  list.SetColEditInfo(1, info);
  DoubleClick(0, 1);
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
}

TEST_F(InputList, DeleteRemovesSelectedRows) {
  for (int r = 3; r < 6; ++r) list.InsertItem(r, ("r" + std::to_string(r) + "c0").c_str());
  // Rows 3 and 4 are neighbours, so a deletion that ignored how indexes shift would skip one or
  // remove the wrong row. Rows 0, 2 and 5 must remain.
  for (int r : {1, 3, 4}) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  // The Delete key goes to the window with the focus.
  list.SetFocus();
  hl::press(VK_DELETE);
  hl::pump();
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(0, 0), CString("r0c0"));
  EXPECT_EQ(list.GetItemText(1, 0), CString("r2c0"));
  EXPECT_EQ(list.GetItemText(2, 0), CString("r5c0"));
}

TEST_F(InputList, FactoryDropDownStoresComboText) {
  Factory factory;
  list.SetColEditCtrlFactory(&factory);
  DropDown(2, "数量");
  DoubleClick(1, 2);
  CWnd* editor = list.GetEditCtrl();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->IsKindOf(RUNTIME_CLASS(CComboBox)));
  EXPECT_EQ(factory.created, 1);
  EXPECT_TRUE(static_cast<CComboBox*>(editor)->GetDroppedState());
  EXPECT_EQ(EditorRect().left, 200);
  hl::capture_window(host.m_hWnd, shots_dir() + "/inputlist_dropdown.png");
  // Nothing was picked, so the text stored is the combo box's initial selection.
  other.SetFocus();
  hl::pump();
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
  EXPECT_EQ(list.GetItemText(1, 2), CString("乙"));
  EXPECT_EQ(factory.destroyed, 1);
  EXPECT_TRUE(factory.live.empty());
}

TEST_F(InputList, FactoryEditorOfWrongClassReplaced) {
  Factory factory;
  list.SetColEditCtrlFactory(&factory);
  // Column 0 has type 0, for which the factory returns a static. The list needs an edit, so it
  // gives the static back and makes its own.
  DoubleClick(0, 0);
  CWnd* editor = list.GetEditCtrl();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsKindOf(RUNTIME_CLASS(CEdit)));
  EXPECT_EQ(factory.created, 1);
  EXPECT_EQ(factory.destroyed, 1);  // the static went back to the factory
  other.SetFocus();
  hl::pump();
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
  EXPECT_EQ(factory.destroyed, 1);  // the list's own editor is not the factory's
}

TEST_F(InputList, EditorOfColumnThatLostItsDescriptionIsFreed) {
  Factory factory;
  list.SetColEditCtrlFactory(&factory);
  DropDown(1);
  DoubleClick(0, 1);
  ASSERT_NE(list.GetEditCtrl(), nullptr);
  // The description goes while its editor is open; closing must still return the editor to the
  // factory.
  list.DeleteColEditInfo(1);
  other.SetFocus();
  hl::pump();
  EXPECT_EQ(factory.destroyed, 1);
  EXPECT_TRUE(factory.live.empty());
}

TEST_F(InputList, HeaderDragMovesCellRectButNotHitTest) {
  // Columns 1 and 0 swap places on screen. Editing follows what is shown, so the first cell
  // belongs to column 1, while HitTest goes by index and still gives 0 at x = 50.
  int order[] = {1, 0, 2};
  list.SetColumnOrderArray(3, order);
  hl::pump();
  DoubleClick(0, 0);  // the cell shown first now belongs to column 1
  ASSERT_NE(list.GetEditCtrl(), nullptr);
  EXPECT_EQ(list.GetEditColumn(), 1);
  EXPECT_EQ(EditorRect().left, 0);
  other.SetFocus();
  hl::pump();
  CRect r;
  list.GetItemRect(0, &r, LVIR_BOUNDS);
  int row = -1, col = -1;
  ASSERT_TRUE(list.HitTest(CPoint(50, r.top + 2), row, col));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);  // by index
  ASSERT_TRUE(list.HitTest(CPoint(100, r.top + 2), row, col));  // both ends of a span count
  EXPECT_EQ(col, 0);
  ASSERT_TRUE(list.HitTest(CPoint(250, r.top + 2), row, col));
  EXPECT_EQ(col, 2);
  // Three columns of 100 end at 300, so 350 misses; y = 240 in the next check lies below the last
  // row.
  EXPECT_FALSE(list.HitTest(CPoint(350, r.top + 2), row, col));
  EXPECT_FALSE(list.HitTest(CPoint(50, 240), row, col));
}

TEST_F(InputList, ListSelectItem) {
  EXPECT_FALSE(list.ListSelectItem(-1));
  EXPECT_FALSE(list.ListSelectItem(3));
  DoubleClick(0, 0);
  hl::type_text("sel");
  hl::pump();
  // The double click that opened the editor may have been recorded too.
  host.clicked.clear();
  // Selecting a row from code must act like a click: the open editor stores and closes, the host
  // is notified and the list takes the focus.
  EXPECT_TRUE(list.ListSelectItem(2));
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
  EXPECT_EQ(list.GetItemText(0, 0), CString("sel"));
  ASSERT_FALSE(host.clicked.empty());
  EXPECT_EQ(host.clicked.back(), 2);
  EXPECT_EQ(GetFocus(), list.m_hWnd);
  EXPECT_EQ(list.GetSelectionMark(), 2);
}

TEST_F(InputList, DestroyedWithEditorOpenAndDescriptions) {
  Factory factory;
  list.SetColEditCtrlFactory(&factory);
  DropDown(2);
  DoubleClick(0, 2);
  ASSERT_NE(list.GetEditCtrl(), nullptr);
  // Destroyed inside the test because the factory is a local: it would be gone before TearDown,
  // and the open editor must still go back to it.
  host.DestroyWindow();
  hl::pump();
  EXPECT_EQ(list.m_hWnd, nullptr);
  EXPECT_EQ(list.GetEditCtrl(), nullptr);
  EXPECT_TRUE(factory.live.empty());
}

}  // namespace
