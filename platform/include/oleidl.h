#pragma once
#include <windows.h>
#include "plat/oleidl.h"
