// The stop-profit/stop-loss page: filled from the manager, an entry added through the modal
// editor, edited and deleted, and the save with and without write permission.
#include <string>
#include <vector>

#include "ModifyInstStopPLDlg.h"
#include "OptionStopPLSettingDlg.h"
#include "options_fixture.h"

namespace options_test {
namespace {

// Head of the stored InstSetting table: each column name closes with ｜ and ∧ ends the head. The
// rows follow directly, each field closed by ˇ and each row by ｜, so "Ag(T+D)ˇ5ˇ10ˇ0ˇ｜" is
// stop-loss 5, stop-profit 10 and DysAjust 0.
const char kHead[] = "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧";

// Each test stores [PreOrder] text through UsePreOrder, opens the page and drives it with real
// clicks and keys. A Script is set up before the click that opens a box, and its steps answer the
// boxes in turn. The outcome is then read from the list, from the stored keys and from gStopPLMgr.
class StopPage : public OptionsFolder {
 public:
  void SetUp() override {
    OptionsFolder::SetUp();
    for (const char* code : {"Ag(T+D)", "Au(T+D)", "mAu(T+D)"}) AddDeferInst(code);
  }
  // The lines must bring their own \r\n, since they are appended as they are below the section
  // name.
  void UsePreOrder(const std::string& lines) { UseUserFile("[system]\r\n[PreOrder]\r\n" + lines); }
  // Cells are fetched by column ID, so the result stays instrument, loss, profit, follow-loss
  // whatever order the list shows them in.
  static std::vector<std::string> Row(COptionStopPLSettingDlg& p, int row) {
    std::vector<std::string> out;
    for (const char* id : {"instID", "Loss", "surplus", "FollowLoss"})
      out.push_back(p.GetList().GetItemTextByID(row, id).GetString());
    return out;
  }
  // Selects with a real mouse click, so the item rectangle is turned into screen coordinates
  // first. The pump lets the list handle the click before the caller presses a button that depends
  // on the selection.
  static void SelectRow(COptionStopPLSettingDlg& p, int row) {
    CRect r;
    p.GetList().GetItemRect(row, &r, LVIR_BOUNDS);
    p.GetList().ClientToScreen(&r);
    hl::click(r.left + 30, r.CenterPoint().y);
    hl::pump();
  }
  // A step that keeps the text of the next shown box besides the editor and the host and
  // presses the button (IDOK: Enter).
  std::function<bool()> Answer(std::string* text, int button = IDOK) {
    // The lambda copies the pointer, not the string, so the string has to outlive the Script that
    // runs the step.
    return [this, text, button] {
      HWND box = ShownDialog(host.m_hWnd);
      // False means the awaited box is not up yet. The IDC_INST test keeps the step from taking
      // the editor for the message box that follows it.
      if (!box || GetDlgItem(box, CModifyInstStopPLDlg::IDC_INST)) return false;
      *text = WindowText(box) + "|" + ChildTexts(box);
      if (button == IDOK)
        hl::press(VK_RETURN);
      else
        Click(GetDlgItem(box, button));
      return true;
    };
  }
  // A step that waits for the editor, types the stop-profit and clicks OK.
  static std::function<bool()> EditorProfit(const char* profit, std::string* combo = nullptr) {
    // Both pointers are held by copy; the text behind them must still exist when the step runs.
    return [profit, combo] {
      HWND h = ShownDialog(nullptr);
      if (!h || !GetDlgItem(h, CModifyInstStopPLDlg::IDC_INST)) return false;
      // Read before OK is clicked, while the editor and its combo still exist.
      if (combo) *combo = WindowText(GetDlgItem(h, CModifyInstStopPLDlg::IDC_INST));
      // The stop-profit control wraps its own edit, so the typing has to go to the inner window,
      // two levels below the dialog.
      HWND edit = GetDlgItem(GetDlgItem(h, CModifyInstStopPLDlg::IDC_STOP_PROFIT), CScrollEditEx::IDC_INNER_EDIT);
      TypeInto(edit, profit);
      Click(GetDlgItem(h, IDOK));
      return true;
    };
  }
};

TEST_F(StopPage, AddEditDeleteThenSave) {
  // StopPLSetting holds trigger basis, order price flag, ticks and server flag, each closed by ^.
  // Here 0^1^3^0^ gives basis 0, price 1, ticks 3 and server mode off.
  UsePreOrder(std::string("StopPLSetting=0^1^3^0^\r\nInstSetting=") + kHead + "Ag(T+D)ˇ5ˇ10ˇ0ˇ｜\r\n");
  auto page = Open<COptionStopPLSettingDlg>();
  ASSERT_EQ(page->GetList().GetItemCount(), 1);
  EXPECT_EQ(Row(*page, 0), (std::vector<std::string>{"Ag(T+D)", "5", "10", "0"}));
  EXPECT_EQ(page->GetBasisCombo().GetCurSel(), 0);
  EXPECT_EQ(page->GetPriceCombo().GetCurSel(), 1);
  EXPECT_EQ(page->GetTicksEdit().GetText(), CString("3"));
  EXPECT_FALSE(page->GetDlgItem(COptionStopPLSettingDlg::IDC_SERVER)->IsWindowVisible());
  EXPECT_TRUE(page->IsModified());  // the ticks edit's own notice

  std::string summary;
  {
    // The editor comes first and the summary box second, and the steps follow that order. The
    // block ends the Script before the next one is made.
    Script add({EditorProfit("8"), Answer(&summary)});
    ClickChild(page->GetDlgItem(COptionStopPLSettingDlg::IDC_ADD)->m_hWnd);
    hl::pump();
    EXPECT_TRUE(add.Done());
  }
  // The instrument combo was left alone, so Au(T+D) is what the editor offered while Ag(T+D) was
  // already in the list.
  EXPECT_NE(summary.find("品种Au(T+D)"), std::string::npos) << summary;
  ASSERT_EQ(page->GetList().GetItemCount(), 2);
  // Only the stop-profit was typed; the other two values stay 0.
  EXPECT_EQ(Row(*page, 1), (std::vector<std::string>{"Au(T+D)", "0", "8", "0"}));
  EXPECT_TRUE(Shot(host.m_hWnd, "options_page_stoppl"));

  SelectRow(*page, 0);
  std::string editCombo;
  {
    Script edit({EditorProfit("20", &editCombo), Answer(&summary)});
    ClickChild(page->GetDlgItem(COptionStopPLSettingDlg::IDC_MODIFY)->m_hWnd);
    hl::pump();
    EXPECT_TRUE(edit.Done());
  }
  // The editor opened on the instrument of the selected row.
  EXPECT_EQ(editCombo, "Ag(T+D)");
  // Only the stop-profit goes from 10 to 20; the stored loss of 5 survives the edit.
  EXPECT_EQ(Row(*page, 0), (std::vector<std::string>{"Ag(T+D)", "5", "20", "0"}));

  SelectRow(*page, 1);
  std::string question;
  // No comes first and must keep both rows; Yes then leaves one. The row is selected once before
  // the loop, so the selection also has to survive the refusal.
  for (int button : {IDNO, IDYES}) {
    Script del({Answer(&question, button)});
    ClickChild(page->GetDlgItem(COptionStopPLSettingDlg::IDC_DELETE)->m_hWnd);
    hl::pump();
    EXPECT_TRUE(del.Done());
    EXPECT_EQ(page->GetList().GetItemCount(), button == IDNO ? 2 : 1);
  }
  EXPECT_NE(question.find("确定删除？"), std::string::npos) << question;
  // rfind with position 0 can match only at the start, so this checks that the box title is
  // exactly 提示.
  EXPECT_EQ(question.rfind("提示|", 0), 0u) << question;

  Save(*page);
  EXPECT_EQ(Key("PreOrder", "StopPLSetting"), "0^1^3^0^");
  // The deleted Au(T+D) row is gone and Ag(T+D) carries the edited 20.
  EXPECT_EQ(Key("PreOrder", "InstSetting"), std::string(kHead) + "Ag(T+D)ˇ5ˇ20ˇ0ˇ｜");
  // Saving must also renew the manager's settings, not just the file.
  const auto loaded = gStopPLMgr.GetInstSettings();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded.begin()->first, InsInfo("Ag(T+D)", 1));
  EXPECT_EQ(loaded.begin()->second.nStopProfitAjust, 20);
  EXPECT_EQ(gStopPLMgr.GetOrderPriceFlag(), 1);
  EXPECT_EQ(gStopPLMgr.GetTicks(), 3);
  Close(page);
}

// A stored trigger base the combo lacks shows no selection and saves 0; server flag 1 saves 0;
// an empty list writes the table head alone.
TEST_F(StopPage, EmptyListAndStoredValuesTheComboLacks) {
  // Basis 2, price flag 0, ticks 4 and server flag 1, with no InstSetting line at all.
  UsePreOrder("StopPLSetting=2^0^4^1^\r\n");
  ASSERT_EQ(gStopPLMgr.GetBasis(), 2);
  ASSERT_TRUE(gStopPLMgr.IsServerMode());
  auto page = Open<COptionStopPLSettingDlg>();
  EXPECT_EQ(page->GetBasisCombo().GetCurSel(), -1);
  EXPECT_EQ(page->GetList().GetItemCount(), 0);
  Save(*page);
  // Of the stored 2^0^4^1^ only the first and last fields change; the ticks stay 4.
  EXPECT_EQ(Key("PreOrder", "StopPLSetting"), "0^0^4^0^");
  EXPECT_EQ(Key("PreOrder", "InstSetting"), kHead);
  EXPECT_EQ(gStopPLMgr.GetBasis(), 0);
  EXPECT_FALSE(gStopPLMgr.IsServerMode());
  Close(page);
}

TEST_F(StopPage, LaterRowOfACodeWinsAndBadCellsReadZero) {
  UsePreOrder("StopPLSetting=0^0^1^0^\r\n");
  auto page = Open<COptionStopPLSettingDlg>();
  StopPLInstSetting first, second;
  first.nStopLossAjust = 1;
  second.nStopLossAjust = 2;
  second.nDysAjust = 3;
  // The rows are put in through SetRow, which gets two rows of one instrument into the list
  // without the editor.
  for (const StopPLInstSetting& e : {first, second}) {
    const int row = page->GetList().InsertItem(page->GetList().GetItemCount(), "");
    page->SetRow(row, InsInfo("Au(T+D)", 1), e);
  }
  const int bad = page->GetList().InsertItem(page->GetList().GetItemCount(), "");
  page->SetRow(bad, InsInfo("Ag(T+D)", 1), first);
  // Overwrites the loss of 1 with text that is no number; it has to be saved as 0.
  page->GetList().SetItemText(bad, "Loss", "abc");
  Save(*page);
  // Au(T+D) appears once with 2, 0, 3, all from the second row, with nothing merged from the
  // first. Ag(T+D) comes first although its row was inserted last.
  EXPECT_EQ(Key("PreOrder", "InstSetting"), std::string(kHead) + "Ag(T+D)ˇ0ˇ0ˇ0ˇ｜Au(T+D)ˇ2ˇ0ˇ3ˇ｜");
  Close(page);
}

TEST_F(StopPage, WithoutPermissionNothingIsWritten) {
  UsePreOrder(std::string("StopPLSetting=0^1^3^0^\r\nInstSetting=") + kHead + "Ag(T+D)ˇ5ˇ10ˇ0ˇ｜\r\n");
  {
    // Answers Yes to a box raised during the check, which would otherwise wait for a user. It
    // lives only for this block, so the refusal box later is left to the Script.
    zytrade::BoxAnswerer yes([](HWND box) {
      zytrade::BoxAnswerer::Click(box, IDYES);
      return true;
    });
    // The path lies in a folder that does not exist. The call returns true, yet the writable flag
    // is off afterwards, which is the state this test needs.
    ASSERT_TRUE(gSettingMgr.CheckConfigWritable(gSettingMgr.GetSettingFile("missing\\folder\\testCreate.ini")));
  }
  ASSERT_FALSE(gSettingMgr.IsConfigWritable());
  auto page = Open<COptionStopPLSettingDlg>();
  page->GetList().DeleteItem(0);
  // Taken after the row was deleted on the page and before the save, so any write by SaveSetting
  // would show as a difference.
  const std::string before = UserFile();
  std::string refusal;
  {
    Script script({Answer(&refusal)});
    page->SaveSetting();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_NE(refusal.find("当前系统登录用户不是管理员，没有权限修改配置，无法保存！"), std::string::npos) << refusal;
  EXPECT_EQ(UserFile(), before);
  // The manager still holds the stored entry although the page's list is empty.
  EXPECT_EQ(gStopPLMgr.GetInstSettings().size(), 1u);
  EXPECT_EQ(page->GetList().GetItemCount(), 0);  // the page keeps its rows
  Close(page);
}

TEST_F(StopPage, CancelledEditorAndNoSelection) {
  UsePreOrder(std::string("StopPLSetting=0^0^1^0^\r\nInstSetting=") + kHead + "Ag(T+D)ˇ5ˇ10ˇ0ˇ｜\r\n");
  auto page = Open<COptionStopPLSettingDlg>();
  {
    // Escape is sent only once the editor is up; until then the step reports that it is not ready.
    Script cancel({[] {
      HWND h = ShownDialog(nullptr);
      if (!h || !GetDlgItem(h, CModifyInstStopPLDlg::IDC_INST)) return false;
      hl::press(VK_ESCAPE);
      return true;
    }});
    ClickChild(page->GetDlgItem(COptionStopPLSettingDlg::IDC_ADD)->m_hWnd);
    hl::pump();
    EXPECT_TRUE(cancel.Done());
  }
  ASSERT_EQ(page->GetList().GetItemCount(), 1);
  EXPECT_EQ(Row(*page, 0), (std::vector<std::string>{"Ag(T+D)", "5", "10", "0"}));
  // No row has been clicked since the page opened, so both buttons must give the same notice and
  // leave the list alone.
  for (UINT id : {COptionStopPLSettingDlg::IDC_MODIFY, COptionStopPLSettingDlg::IDC_DELETE}) {
    // A new string for each button, so the second pass cannot succeed on the first one's text.
    std::string tip;
    Script none({Answer(&tip)});
    ClickChild(page->GetDlgItem(id)->m_hWnd);
    hl::pump();
    EXPECT_TRUE(none.Done());
    EXPECT_NE(tip.find("当前没有选中项！"), std::string::npos) << id << " " << tip;
    EXPECT_EQ(page->GetList().GetItemCount(), 1);
  }
  Close(page);
}


// A theme change reaches the page: the ticks edit takes theme colours 1 and 0 again.
TEST_F(StopPage, FollowsTheTheme) {
  UsePreOrder(std::string("StopPLSetting=0^0^2^0^\r\nInstSetting=") + kHead + "Ag(T+D)ˇ5ˇ10ˇ0ˇ｜\r\n");
  auto page = Open<COptionStopPLSettingDlg>();
  // Two different themes in a row, so colours left over from the earlier one would be noticed.
  for (int theme : {1, 0}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    // The colours are dropped and loaded again before the broadcast, because the page reads them
    // from gdi_mgr when it handles update_style.
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    ZYNS::clibc_mgr.Broadcast(::update_style, 0, 0, false);
    hl::pump();
    EXPECT_EQ(page->GetTicksEdit().GetTextColor(), ZYNS::gdi_mgr.GetColorProperty(1)->GetColor());
    EXPECT_EQ(page->GetTicksEdit().GetBkgndColor(), ZYNS::gdi_mgr.GetColorProperty(0)->GetColor());
    EXPECT_EQ(page->GetBkgndColor(), ZYNS::gdi_mgr.GetColorProperty(0)->GetColor());
    if (theme == 1) EXPECT_TRUE(Shot(host.m_hWnd, "options_page_stoppl_light"));
  }
  Close(page);
}

}  // namespace
}  // namespace options_test
