// The tips page's sound combos: the three stored forms, a wave file chosen through the
// file-open dialog by typed input (its filter and first folder read from the open dialog, a
// missing name refused), a second file in place of the first, a cancelled dialog.
#include <fstream>
#include <string>
#include <vector>

#include <plat/commdlg.h>
#include <plat/paths.h>

#include "OptionTipsAndFeedBackDlg.h"
#include "UISettingMgr.h"
#include "options_fixture.h"

namespace options_test {
namespace {

using Tips = COptionTipsAndFeedBackDlg;

// Sound files are made in the test's own Setting/Sounds folder and the tips page is opened on
// stored settings. Pressing End in a combo picks its last entry, which opens the file dialog, and
// a Script prepared beforehand types into that dialog. The results are read from the combo's
// items, its selected text and the saved key.
class SoundCombos : public OptionsFolder {
 public:
  // Keeps the combo's order, which matters because the entry that opens the dialog has to stay
  // last.
  static std::vector<std::string> Items(CComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.GetCount(); ++i) {
      CString t;
      c.GetLBText(i, t);
      out.push_back(t.GetString());
    }
    return out;
  }
  // Gives an empty string when nothing is selected, since index -1 has no text to fetch.
  static std::string Selected(CComboBox& c) {
    CString t;
    if (c.GetCurSel() >= 0) c.GetLBText(c.GetCurSel(), t);
    return t.GetString();
  }
  std::string SoundsFolder() { return ZYNS::ui_setting_mgr.GetSoundsPath(); }
  void MakeSound(const std::string& name) {
    // An output stream does not create folders, so they must exist before the file is opened.
    fs::create_directories(dir / "Setting/Sounds");
    std::ofstream(dir / "Setting/Sounds" / name, std::ios::binary) << "RIFF\x24\0\0\0WAVE";
  }
  // The open file dialog, or null.
  static HWND FileDialog() {
    // The dialog is recognised by its file name control, which tells it from a plain message box.
    HWND h = ShownDialogWith(ZY_OFN_NAME);
    return h && IsWindowEnabled(h) ? h : nullptr;  // not while a box is open on it
  }
  static std::function<bool()> TypeName(const char* name) {
    return [name] {
      HWND h = FileDialog();
      if (!h) return false;
      HWND edit = GetDlgItem(h, ZY_OFN_NAME);
      SetFocus(edit);
      // Selects the whole old name so that the typing replaces it; otherwise a name left from an
      // earlier attempt would be mixed with the new one.
      SendMessageA(edit, EM_SETSEL, 0, -1);
      hl::type_text(name);
      hl::press(VK_RETURN);
      return true;
    };
  }
};

TEST_F(SoundCombos, StoredFormsShowTheirItems) {
  // One form for each combo: an empty value for no sound, "s" for the computer speaker and a path
  // for a wave file.
  UseUserFile("[system]\r\nTipsAndFeedBackOrderSucceedSoundFile=\r\nTipsAndFeedBackOrderFailSoundFile=s\r\n"
              "TipsAndFeedBackDealSucceedSoundFile=Z:\\gone\\bell.wav\r\n");
  auto page = Open<Tips>();
  EXPECT_EQ(Items(page->GetSoundCombo(0)), (std::vector<std::string>{"不发声", "电脑喇叭声音", "选择音频文件"}));
  EXPECT_EQ(Selected(page->GetSoundCombo(0)), "不发声");
  EXPECT_EQ(Items(page->GetSoundCombo(1)).size(), 3u);
  EXPECT_EQ(Selected(page->GetSoundCombo(1)), "电脑喇叭声音");
  // A stored path becomes an entry of its own just before the last one, making four items instead
  // of three.
  EXPECT_EQ(Items(page->GetSoundCombo(2)),
            (std::vector<std::string>{"不发声", "电脑喇叭声音", "Z:\\gone\\bell.wav", "选择音频文件"}));
  EXPECT_EQ(Selected(page->GetSoundCombo(2)), "Z:\\gone\\bell.wav");
  // The way back from selection to stored value: the fixed entries return "" and "s", not their
  // display texts.
  EXPECT_EQ(page->GetSoundValue(0), "");
  EXPECT_EQ(page->GetSoundValue(1), "s");
  EXPECT_EQ(page->GetSoundValue(2), "Z:\\gone\\bell.wav");  // a file that is gone stays as it is
  Close(page);
}

TEST_F(SoundCombos, FileChosenReplacedAndCancelled) {
  MakeSound("ring.wav");
  MakeSound("chime.wav");
  UseUserFile("[system]\r\n");
  auto page = Open<Tips>();
  CTipsCombox& combo = page->GetSoundCombo(0);
  std::string filter, folder, refusal;
  {
    // Four steps in the order of the dialog's life: read filter and folder, type a missing name,
    // dismiss the refusal, type a name that exists. The dialog has to stay open after the refusal
    // for the last step to work.
    Script script({[&] {
                     HWND h = FileDialog();
                     if (!h) return false;
                     char t[256] = {};
                     SendDlgItemMessageA(h, ZY_OFN_FILTER, CB_GETLBTEXT, 0, (LPARAM)t);
                     filter = t;
                     folder = WindowText(GetDlgItem(h, ZY_OFN_FOLDER));
                     EXPECT_TRUE(Shot(h, "options_tips_filedialog"));
                     return true;
                   },
                   TypeName("missing"),
                   [&] {
                     HWND box = ShownDialogWith(0);
                     // Without the file name control it is the message box; with it, the file
                     // dialog itself was found and the step waits on.
                     if (!box || GetDlgItem(box, ZY_OFN_NAME)) return false;
                     refusal = ChildTexts(box);
                     hl::press(VK_RETURN);
                     return true;
                   },
                   TypeName("ring.wav")});
    // End moves to the last entry, which opens the dialog, so the Script must already be in place.
    ComboKey(combo.m_hWnd, VK_END);
    hl::pump();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(filter, "wav文件(*.wav)");
  std::string sounds = SoundsFolder();
  // The dialog may show the folder without the trailing backslash that GetSoundsPath includes.
  EXPECT_TRUE(folder == sounds || folder + "\\" == sounds) << folder << " / " << sounds;
  EXPECT_NE(refusal.find("找不到文件"), std::string::npos) << refusal;
  const std::string ring = sounds + "ring.wav";
  EXPECT_EQ(ring.rfind("Z:\\", 0), 0u);
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"不发声", "电脑喇叭声音", ring, "选择音频文件"}));
  EXPECT_EQ(Selected(combo), ring);
  // The saved path must reach both the file and the settings held in gSettingMgr.
  Save(*page);
  EXPECT_EQ(Key("system", "TipsAndFeedBackOrderSucceedSoundFile"), ring);
  EXPECT_EQ(gSettingMgr.GetSystemText("TipsAndFeedBackOrderSucceedSoundFile"), ring);

  {
    Script second({TypeName("chime.wav")});
    ComboKey(combo.m_hWnd, VK_END);
    hl::pump();
    EXPECT_TRUE(second.Done());
  }
  // Still four items: the new file takes the place of ring.wav and is not added beside it.
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"不发声", "电脑喇叭声音", sounds + "chime.wav", "选择音频文件"}));

  {
    Script cancel({[] {
      if (!FileDialog()) return false;
      hl::press(VK_ESCAPE);
      return true;
    }});
    ComboKey(combo.m_hWnd, VK_END);
    hl::pump();
    EXPECT_TRUE(cancel.Done());
  }
  // Cancelling falls back to no sound, not to the chime.wav chosen before.
  EXPECT_EQ(Selected(combo), "不发声");
  Save(*page);
  EXPECT_EQ(Key("system", "TipsAndFeedBackOrderSucceedSoundFile"), "");
  Close(page);
  // Opened anew from the saved empty value, the combo is back to its three fixed entries, so the
  // chosen file left no trace in the settings.
  page = Open<Tips>();
  EXPECT_EQ(Items(page->GetSoundCombo(0)).size(), 3u);
  Close(page);
}

}  // namespace
}  // namespace options_test
