#pragma once
#include <windows.h>
#include "plat/afxbase.h"
#include "plat/afxgdi.h"
#include "plat/afxwin.h"
#include "plat/commctrl.h"
#include "plat/afxcmn_listview.h"
#include "plat/afxcmn_tree.h"
