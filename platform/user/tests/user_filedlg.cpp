// The open and save dialogs driven by injected keys: filters, default extension, the
// must-exist and overwrite prompts, cancel, short buffers.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <string>

#include "modal_script.h"
#include "msgrec.h"
#include "plat/userheadless.h"
#include "own_window.h"

namespace hl = plat::headless;

namespace {

using modal_script::run;

HWND visible(const char* caption) {
  return zytest::own_window("#32770", caption, true);
}

// Rows come back in the list box's own order, so callers can compare both content and order
// against a literal vector.
std::vector<std::string> list_items(HWND dlg) {
  std::vector<std::string> v;
  int n = (int)SendDlgItemMessageA(dlg, ZY_OFN_LIST, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char t[MAX_PATH];
    SendDlgItemMessageA(dlg, ZY_OFN_LIST, LB_GETTEXT, i, (LPARAM)t);
    v.push_back(t);
  }
  return v;
}

// Scratch directory holding one file that matches the .wav filter, one that doesn't, and a
// subdirectory. It keeps two spellings of the same path: /tmp/zy_fd_ab12cd in host becomes
// Z:\tmp\zy_fd_ab12cd in win. The destructor removes the tree.
struct Folder {
  std::string host, win;
  Folder() {
    // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zy_fd_XXXXXX";
    host = mkdtemp(tmpl);
    win = "Z:" + host;
    for (auto& c : win)
      if (c == '/') c = '\\';
    std::ofstream(host + "/a.wav") << "RIFF";
    std::ofstream(host + "/b.txt") << "x";
    mkdir((host + "/sub").c_str(), 0700);
  }
  ~Folder() { system(("rm -rf '" + host + "'").c_str()); }
};

// Pairs of description and pattern, each ended by a NUL. The explicit last \0 plus the literal's
// own terminator form the double NUL that ends the list.
const char kFilter[] = "声音文件 (*.wav)\0*.wav\0所有文件\0*.*\0";

// The structure stores pointers into f and buf without copying, so both must outlive it.
OPENFILENAMEA make_ofn(const Folder& f, char* buf, DWORD n, DWORD flags) {
  OPENFILENAMEA o{};
  o.lStructSize = sizeof o;
  o.lpstrFilter = kFilter;
  o.nFilterIndex = 1;
  o.lpstrFile = buf;
  o.nMaxFile = n;
  o.lpstrInitialDir = f.win.c_str();
  o.lpstrDefExt = "wav";
  o.Flags = flags | OFN_NOCHANGEDIR;
  return o;
}

}  // namespace

TEST(FileDialog, OpenListsByFilterAndAddsTheDefaultExtension) {
  Folder f;
  char buf[MAX_PATH] = "";
  char title[64] = "";
  OPENFILENAMEA o = make_ofn(f, buf, sizeof buf, OFN_FILEMUSTEXIST);
  o.lpstrFileTitle = title;
  o.nMaxFileTitle = sizeof title;
  std::vector<std::string> seen_wav, seen_all;
  // Set up before GetOpenFileNameA, which doesn't return until the dialog closes. Returning false
  // means the dialog isn't up yet; true means the script is done.
  run([&] {
    HWND d = visible("打开");
    if (!d) return false;
    seen_wav = list_items(d);
    // the second filter shows every file
    HWND combo = GetDlgItem(d, ZY_OFN_FILTER);
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL doesn't notify the parent, so the selection change is sent by hand to make the
    // dialog refill its list.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(ZY_OFN_FILTER, CBN_SELCHANGE), (LPARAM)combo);
    seen_all = list_items(d);
    hl::type_text("a");
    hl::press(VK_RETURN);
    return true;
  });
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_EQ(seen_wav, (std::vector<std::string>{"[..]", "[sub]", "a.wav"}));
  EXPECT_EQ(seen_all, (std::vector<std::string>{"[..]", "[sub]", "a.wav", "b.txt"}));
  EXPECT_EQ(std::string(buf), f.win + "\\a.wav");
  // The directory has 19 characters, so the name starts at 20, just past the backslash.
  EXPECT_EQ(o.nFileOffset, f.win.size() + 1);
  EXPECT_STREQ(buf + o.nFileExtension, "wav");
  EXPECT_STREQ(title, "a.wav");
  // Filter indexes count from 1 but combo rows from 0, so row 1 is reported as 2.
  EXPECT_EQ(o.nFilterIndex, 2u);
}

TEST(FileDialog, MissingFileIsRefusedAndCancelIsNoError) {
  Folder f;
  char buf[MAX_PATH] = "";
  OPENFILENAMEA o = make_ofn(f, buf, sizeof buf, OFN_FILEMUSTEXIST);
  int stage = 0;
  run([&] {
    HWND fg = GetForegroundWindow();
    // Only the file dialog has the name field, which tells it from the message box that takes the
    // foreground. Advancing stage keeps each step's keys from being sent twice.
    bool dialog = GetDlgItem(fg, ZY_OFN_NAME) != nullptr;
    if (stage == 0 && dialog) {
      hl::type_text("zz");
      hl::press(VK_RETURN);
      stage = 1;
    } else if (stage == 1 && fg && !dialog) {
      hl::press(VK_RETURN);  // the message box
      stage = 2;
    } else if (stage == 2 && dialog) {
      hl::press(VK_ESCAPE);
      return true;
    }
    return false;
  });
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(stage, 2);
  // Zero separates a cancel from a real failure, since both return FALSE.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(buf, "");
}

TEST(FileDialog, SaveAsksBeforeReplacing) {
  Folder f;
  char buf[MAX_PATH] = "";
  OPENFILENAMEA o = make_ofn(f, buf, sizeof buf, OFN_OVERWRITEPROMPT);
  int stage = 0, prompts = 0;
  run([&] {
    HWND fg = GetForegroundWindow();
    bool dialog = GetDlgItem(fg, ZY_OFN_NAME) != nullptr;
    if (stage == 0 && dialog) {
      hl::type_text("a.wav");
      hl::press(VK_RETURN);
      stage = 1;
    } else if (stage == 1 && !dialog && fg) {
      ++prompts;
      hl::press(VK_TAB);  // to "No"
      hl::press(VK_RETURN);
      stage = 2;
    } else if (stage == 2 && dialog) {
      // Replaces the whole field, whatever the refused name left there. No new.wav exists, so no
      // second prompt comes and prompts stays 1.
      SetDlgItemTextA(fg, ZY_OFN_NAME, "new");
      hl::press(VK_RETURN);
      return true;
    }
    return false;
  });
  ASSERT_TRUE(GetSaveFileNameA(&o));
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(std::string(buf), f.win + "\\new.wav");
}

TEST(FileDialog, ShortBufferAndBadStructure) {
  Folder f;
  char buf[8] = "";
  OPENFILENAMEA o = make_ofn(f, buf, sizeof buf, 0);
  run([&] {
    if (!visible("打开")) return false;
    hl::type_text("a.wav");
    hl::press(VK_RETURN);
    return true;
  });
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  WORD need;
  memcpy(&need, buf, 2);
  // On a short buffer its first two bytes hold the size needed: the directory, a backslash, five
  // characters of a.wav and the NUL, so 19 + 7 = 26.
  EXPECT_EQ(need, f.win.size() + 7);
  o.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
  char title[4];
  // A positive result is the size required, here ten characters plus the NUL; zero means the title
  // was copied.
  EXPECT_EQ(GetFileTitleA("Z:\\x\\report.xls", title, sizeof title), 11);
  char big[32];
  EXPECT_EQ(GetFileTitleA("Z:\\x\\report.xls", big, sizeof big), 0);
  EXPECT_STREQ(big, "report.xls");
}
