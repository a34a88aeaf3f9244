#pragma once
#include <windows.h>
#include "plat/afxbase.h"
#include "plat/afxgdi.h"
#include "plat/afxwin.h"
#include "plat/afxdisp_ole.h"
