// The trading module's application object, built into the shared module only: linked into a
// program (the tests link the module's objects statically) it would become the program's own.
// This unit links after the module's objects, so the object is built after the module's
// globals and destroyed before them.
#include "TradeModule.h"
#include "ZYTradeApp.h"

namespace {
CZYTradeApp theApp;
[[maybe_unused]] const bool kRegistered = (global_func::SetModuleApp(&theApp), true);
}  // namespace

CZYTradeApp& GetZYTradeApp() { return theApp; }
