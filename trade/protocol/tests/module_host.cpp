// The shared trading module driven as the main program drives it: loaded with dlopen, started
// twice, its session and messaging exports called, released, started and released again, and
// unloaded. Only the exported names are reachable from here.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <plat/afxdisp_ole.h>
#include <plat/afxstr.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "scribex.h"
#include "theme_fixture.h"

namespace {

// Each entry of GlobalMsg.inc becomes one string here, so the array follows that list in content
// and order, and a changed entry count fails the check for 36.
const char* const kMessageNames[] = {
#define TRADE_GLOBAL_MSG(name) #name,
#include "GlobalMsg.inc"
#undef TRADE_GLOBAL_MSG
};

class HostedModule : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\ncheck_key=ZyDemoCheckKey16\r\n");
    // RTLD_NOW resolves the library's functions at load time, so an undefined symbol fails here
    // with a dlerror text and not in the middle of a test. RTLD_LOCAL keeps its names out of the
    // global scope, which leaves dlsym on this handle as the way in.
    lib = dlopen((std::string(ZY_DIST_DIR) + "/libZYTrade.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
  }
  void TearDown() override {
    // lib is still null when the load failed in SetUp, since TearDown runs even then. The release
    // has to come before dlclose, because its code lies in the library being unloaded; after a
    // test that already released, the extra call just returns 0.
    if (lib) {
      if (auto release = Fn<int()>("ReleaseZYTradeDll")) release();
      EXPECT_EQ(dlclose(lib), 0);
    }
    ThemeFolder::TearDown();
  }
  // F is a function type, not a pointer: Fn<int()> returns an int (*)(). A name that is not
  // exported comes back as null, so check the result before calling it.
  template <class F>
  F* Fn(const char* name) {
    return reinterpret_cast<F*>(dlsym(lib, name));
  }
  // The 36 exported message ids (the variables of namespace global_msg).
  std::vector<UINT> Ids() {
    std::vector<UINT> out;
    for (const char* n : kMessageNames) {
      // Builds the Itanium C++ mangled name of a namespace variable, where each part is preceded
      // by its length. For main_thread_msg, which has 15 characters, the result is
      // _ZN10global_msg15main_thread_msgE.
      const std::string sym = "_ZN10global_msg" + std::to_string(strlen(n)) + n + "E";
      auto* v = static_cast<UINT*>(dlsym(lib, sym.c_str()));
      // A name without a symbol still takes a place, so the vector keeps the length and order of
      // kMessageNames.
      out.push_back(v ? *v : 0xFFFFFFFFu);
    }
    return out;
  }
  static std::vector<std::string> SysTexts(const sxl::Capture& cap) {
    std::vector<std::string> out;
    for (const sxl::Line& l : cap.lines())
      if (l.channel == "sys" && l.level == 3) out.push_back(l.text);
    return out;
  }
  void* lib = nullptr;
};

TEST_F(HostedModule, StartTwiceUseTheExportsReleaseAndStartAgain) {
  const char* const exports[] = {
      "InitZYTradeDll", "CreateTradeObject", "DeleteTradeObject", "ReleaseZYTradeDll", "GetZYTradeDllHandle",
      "IsTradePrivilegeVaild", "IsMenuPrivilegeVaild", "GetAreaCode", "IsOffLineMode", "GetLoginId", "GetUserId",
      "GetCurTradeStock", "GetLockScreen", "IsLockScreen", "GetLoginWnd", "GetTradeConnectState",
      "GetTradeStatInfoString", "GetTipsCount", "MsgSubscribe", "MsgUnsubscribe", "UpdateStyle", "HandMenuCommand",
      "PopupChildDlg", "ShowTipsListDlg", "ShowLoginDlg", "RestartProgram"};
  for (const char* e : exports) EXPECT_NE(dlsym(lib, e), nullptr) << e;
  EXPECT_EQ(dlsym(lib, "gTradeContext"), nullptr);  // the objects stay inside
  ASSERT_EQ(Ids().size(), 36u);

  auto init = Fn<int()>("InitZYTradeDll");
  auto release = Fn<int()>("ReleaseZYTradeDll");
  sxl::Capture cap;
  EXPECT_FALSE(AfxOleControlContainerEnabled());
  ASSERT_EQ(init(), 1);
  // The second start also answers 1, but the completion line counted below stays at one, which
  // tells a repeated call from a repeated initialisation.
  ASSERT_EQ(init(), 1);
  EXPECT_EQ(cap.count("交易模块初始化完成", "sys"), 1);
  EXPECT_TRUE(AfxOleControlContainerEnabled());  // the module's InitInstance ran
  HMODULE own = nullptr;  // the layer's handle of the library that holds the function
  // With FROM_ADDRESS the second argument is an address inside the wanted module, not a name,
  // hence the cast. UNCHANGED_REFCOUNT means the handle needs no matching FreeLibrary.
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCSTR>(init), &own));
  EXPECT_NE(own, nullptr);
  EXPECT_EQ(Fn<HINSTANCE()>("GetZYTradeDllHandle")(), own);

  const std::vector<UINT> ids = Ids();
  EXPECT_EQ(std::set<UINT>(ids.begin(), ids.end()).size(), 36u);
  // Windows gives registered messages ids from 0xC000 to 0xFFFF, so an id left at zero fails here.
  for (UINT id : ids) EXPECT_GE(id, 0xC000u);

  // Session and messaging exports of a module without a session or windows.
  EXPECT_EQ(Fn<int(int)>("IsMenuPrivilegeVaild")(108), 0);
  EXPECT_EQ(Fn<int(int)>("IsMenuPrivilegeVaild")(5), 1);
  EXPECT_EQ(Fn<int(int)>("IsTradePrivilegeVaild")(21), 1);
  // The text put in beforehand shows that a result of 0 leaves the caller's buffer alone.
  char buf[64] = "untouched";
  EXPECT_EQ(Fn<int(char*)>("GetLoginId")(buf), 0);
  EXPECT_STREQ(buf, "untouched");
  CString text;
  Fn<void(CString&, int)>("GetTradeStatInfoString")(text, 1);
  EXPECT_STREQ(text, "交易服务：未连接");
  EXPECT_EQ(Fn<int(int)>("HandMenuCommand")(25), 0);
  EXPECT_EQ(Fn<HWND()>("GetLoginWnd")(), nullptr);
  int total = -1, unread = -1;
  EXPECT_EQ(Fn<int(int*, int*)>("GetTipsCount")(&total, &unread), 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(Fn<int()>("IsOffLineMode")(), 0);

  cap.clear();
  EXPECT_EQ(release(), 0);
  const std::vector<std::string> steps = SysTexts(cap);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), "交易模块开始释放");
  EXPECT_EQ(steps.back(), "交易模块释放完成");
  for (const char* s : {"gBroadcastComm.Unregist()", "gThreadedJobQ.Stop()", "gWorkCache.Stop()", "gTipsHandler.Clear()"})
    EXPECT_EQ(cap.count(s, "sys"), 1) << s;
  EXPECT_EQ(Fn<HINSTANCE()>("GetZYTradeDllHandle")(), nullptr);
  cap.clear();
  EXPECT_EQ(release(), 0);  // released already: nothing
  EXPECT_EQ(cap.count("交易模块开始释放"), 0);

  // The capture was last cleared before the second release, so the one completion line counted
  // below belongs to this start.
  ASSERT_EQ(init(), 1);
  EXPECT_EQ(Ids(), ids);  // the same names give the same ids
  EXPECT_EQ(cap.count("交易模块初始化完成", "sys"), 1);
}

}  // namespace
