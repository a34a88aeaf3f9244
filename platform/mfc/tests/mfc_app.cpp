// The program's application object stays the program's while a library with its own
// application object is loaded (the library's is constructed first).
#include <gtest/gtest.h>

#include <windows.h>
#include <afxwin.h>

extern "C" CWinApp* mfcapp_lib_object();
extern "C" int mfcapp_lib_inits();
extern "C" CWinApp* mfcapp_lib_managed_app();
extern "C" CWinApp* mfcapp_lib_plain_app();
extern "C" HINSTANCE mfcapp_lib_instance();

namespace {

struct ProgramApp : CWinApp {
  int inits = 0;
  BOOL InitInstance() override {
    ++inits;
    return FALSE;  // ends AfxWinMain without a message loop
  }
} program_app;

TEST(MfcApp, ProgramKeepsItsOwnApplicationWithALibraryApplicationLoaded) {
  EXPECT_EQ(AfxGetApp(), &program_app);
  EXPECT_EQ(AfxGetThread(), &program_app);
  EXPECT_EQ(mfcapp_lib_plain_app(), &program_app);  // outside the library's module state
  EXPECT_EQ(program_app.m_hInstance, GetModuleHandleA(nullptr));
}

TEST(MfcApp, LibrarySeesItsOwnApplicationInsideItsModuleState) {
  CWinApp* lib = mfcapp_lib_object();
  EXPECT_NE(lib, &program_app);
  EXPECT_EQ(mfcapp_lib_managed_app(), lib);
  HINSTANCE lib_module = mfcapp_lib_instance();
  EXPECT_NE(lib_module, GetModuleHandleA(nullptr));
  EXPECT_EQ(lib->m_hInstance, lib_module);
  EXPECT_EQ(AfxGetApp(), &program_app);  // the state was put back
}

TEST(MfcApp, WinMainRunsTheProgramsInitInstance) {
  AfxWinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_EQ(program_app.inits, 1);
  EXPECT_EQ(mfcapp_lib_inits(), 0);
}

}  // namespace
