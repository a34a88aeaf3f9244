// The login tests' folder and helpers: the theme and trade folders, steps run inside the
// login's modal loops, the boxes of this process found and answered.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "CommSettingDlg.h"
#include "LockScreenDlg.h"
#include "Proxy.h"
#include "SettingMgr.h"
#include "LoginDlg.h"
#include "MD5.h"
#include "ModifyPwdDlg.h"
#include "ShortCutMgr.h"
#include "TipsHandler.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "handler_fixture.h"
#include "trade_fixture.h"

#include "own_window.h"

namespace zytrade {
namespace {

namespace hl = plat::headless;

inline std::string ShotsDir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(d.c_str(), 0755);
  return d;
}

// Steps run on a timer inside the login's modal loops, one after another; each returns true
// when it is done.
class Driver {
 public:
  std::vector<std::function<bool()>> steps;
  size_t next = 0;
  explicit Driver(std::vector<std::function<bool()>> s) : steps(std::move(s)) {
    Current() = this;
    m_timer = SetTimer(nullptr, 0, 20, &Driver::Tick);
  }
  ~Driver() {
    KillTimer(nullptr, m_timer);
    Current() = nullptr;
  }

 private:
  static Driver*& Current() {
    static Driver* d = nullptr;
    return d;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Driver* d = Current();
    static bool busy = false;
    if (!d || busy || d->next >= d->steps.size()) return;
    busy = true;
    if (d->steps[d->next]()) ++d->next;
    busy = false;
  }
  UINT_PTR m_timer;
};

// A shown dialog box of this process other than the given window and the login window.
inline HWND BoxBesides(HWND dlg) {
  for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && h != dlg && h != hLoginWnd && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

inline HWND OtherBox() { return BoxBesides(nullptr); }

inline std::string BoxText(HWND box) {
  std::string all;
  EnumChildWindows(
      box,
      [](HWND c, LPARAM lp) -> BOOL {
        char t[512] = {};
        GetWindowTextA(c, t, sizeof t);
        *reinterpret_cast<std::string*>(lp) += std::string(t) + "|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

// A step that waits for a box besides dlg, keeps its text and closes it with Enter.
inline std::function<bool()> AnswerBesides(HWND dlg, std::string* text) {
  return [dlg, text] {
    HWND box = BoxBesides(dlg);
    if (!box) return false;
    *text = BoxText(box);
    hl::press(VK_RETURN);
    return true;
  };
}

class LoginFolder : public TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
    ZYNS::dui_mgr.Init();  // registers button_click, as the main program's start-up does
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  }
  void TearDown() override {
    gShortCutMgr.Stop();
    gTipsHandler.Clear();
    hl::pump();
    TradeFolder::TearDown();
  }
  static CLoginDlg* Dlg() { return static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(hLoginWnd)); }
  // Types into the inner edit of a framed field.
  static void TypeInto(ZYNS::CWndEdit& field, const char* text) {
    HWND inner = field.GetEditCtrl()->m_hWnd;
    ::SetFocus(inner);
    hl::type_text(text);
  }
  static void ClickItem(int id) {
    ZYNS::CPrimitive* p = Dlg()->GetItem(id);
    CRect r = p->GetRect();
    POINT c{r.CenterPoint().x, r.CenterPoint().y};
    ClientToScreen(hLoginWnd, &c);
    hl::click(c.x, c.y);
  }
  static std::function<bool()> ClickStep(int id) {
    return [id] {
      ClickItem(id);
      return true;
    };
  }
  // Waits for a box, keeps its text (and caption) and closes it with Enter.
  static std::function<bool()> AnswerStep(std::string* text, std::string* caption = nullptr) {
    return [text, caption] {
      HWND box = OtherBox();
      if (!box) return false;
      *text = BoxText(box);
      if (caption) {
        char buf[256] = {};
        GetWindowTextA(box, buf, sizeof buf);
        *caption = buf;
      }
      hl::press(VK_RETURN);
      return true;
    };
  }
  // Fills the three fields (the code as the picture shows it, in the given case).
  std::vector<std::function<bool()>> FillSteps(const char* id, const char* pwd, bool lowerCode = false) {
    return {
        [] { return hLoginWnd && IsWindowVisible(hLoginWnd); },
        [id] {
          TypeInto(Dlg()->GetUserEdit(), id);
          return true;
        },
        [pwd] {
          TypeInto(Dlg()->GetPwdEdit(), pwd);
          return true;
        },
        [lowerCode] {
          std::string code = Dlg()->GetCodeImage().GetVerCode().GetString();
          if (lowerCode)
            for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          TypeInto(Dlg()->GetCodeEdit(), code.c_str());
          return true;
        },
    };
  }
};

}  // namespace
}  // namespace zytrade
