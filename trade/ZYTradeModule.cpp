// The trading module's application object, built into the shared module only: linked into a
// program (the tests link the module's objects statically) it would become the program's own.
#include "ZYTradeApp.h"

namespace {
CZYTradeApp theApp;
}  // namespace

CZYTradeApp& GetZYTradeApp() { return theApp; }
