#pragma once
#include <windows.h>
#include "plat/wininet.h"
