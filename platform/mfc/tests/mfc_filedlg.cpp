// CFileDialog: the "text|pattern||" filters, the result getters, cancel.
#include <gtest/gtest.h>
#include <afxwin.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "../../user/tests/modal_script.h"
#include "plat/userheadless.h"

namespace hl = plat::headless;


TEST(FileDialogMfc, FiltersAndResult) {
  char tmpl[] = "/tmp/zy_cfd_XXXXXX";
  std::string host = mkdtemp(tmpl);
  std::ofstream(host + "/ring.wav") << "RIFF";
  std::string win = "Z:" + host;
  for (auto& c : win)
    if (c == '/') c = '\\';
  // The first pass accepts a file and the second cancels; each builds its own dialog.
  for (bool cancel : {false, true}) {
    CFileDialog dlg(TRUE, "wav", nullptr, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR,
                    "声音文件 (*.wav)|*.wav|所有文件 (*.*)|*.*||");
    // Only the pointer is stored, so win has to outlive the dialog.
    dlg.m_ofn.lpstrInitialDir = win.c_str();
    int filters = 0;
    // Set up before DoModal, which doesn't return until the dialog closes. The script answers
    // false until the foreground window has the file name field, then reads the filter count and
    // types.
    modal_script::run([&] {
      HWND fg = GetForegroundWindow();
      if (!GetDlgItem(fg, ZY_OFN_NAME)) return false;
      filters = (int)SendDlgItemMessageA(fg, ZY_OFN_FILTER, CB_GETCOUNT, 0, 0);
      if (cancel) {
        hl::press(VK_ESCAPE);
      } else {
        // Typed without extension: the default "wav" completes it to ring.wav, which has to exist
        // because of OFN_FILEMUSTEXIST.
        hl::type_text("ring");
        hl::press(VK_RETURN);
      }
      return true;
    });
    INT_PTR r = dlg.DoModal();
    EXPECT_EQ(filters, 2);
    if (cancel) {
      EXPECT_EQ(r, IDCANCEL);
      continue;
    }
    ASSERT_EQ(r, IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString((win + "\\ring.wav").c_str()));
    EXPECT_EQ(dlg.GetFileName(), CString("ring.wav"));
    EXPECT_EQ(dlg.GetFileExt(), CString("wav"));
    EXPECT_EQ(dlg.GetFileTitle(), CString("ring"));
    EXPECT_EQ(dlg.GetFolderPath(), CString(win.c_str()));
  }
  system(("rm -rf '" + host + "'").c_str());
}
