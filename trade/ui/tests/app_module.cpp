// The trading module's application object, in the shared module: constructed at load without
// standing in for the program's, and its InitInstance preparing the platform services.
#include <gtest/gtest.h>
#include <plat/afxdisp_ole.h>
#include <plat/oleauto.h>

#include "ZYTradeApp.h"

TEST(ZYTradeApp, LoadedButNotTheProgramsApplication) {
  CZYTradeApp& app = GetZYTradeApp();
  EXPECT_STREQ(app.m_pszAppName, "Kelvo");
  EXPECT_NE(AfxGetApp(), static_cast<CWinApp*>(&app));
}

TEST(ZYTradeApp, InitInstanceRunsItsSteps) {
  CZYTradeApp& app = GetZYTradeApp();
  ASSERT_FALSE(AfxOleControlContainerEnabled());
  EXPECT_TRUE(app.InitInstance());
  EXPECT_TRUE(AfxOleControlContainerEnabled());
  // COM is initialised on this thread already
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  app.ExitInstance();
}
