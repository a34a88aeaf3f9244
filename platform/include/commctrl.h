#pragma once
#include <windows.h>
#include "plat/commctrl.h"
