#pragma once
#include <windows.h>
#include "plat/winsock.h"
