#pragma once
#include <windows.h>
#include "plat/shellapi.h"
