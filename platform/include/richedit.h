#pragma once
#include <windows.h>
#include "plat/richedit.h"
