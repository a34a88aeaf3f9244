#pragma once
#include <windows.h>
#include "plat/gdiplus.h"
