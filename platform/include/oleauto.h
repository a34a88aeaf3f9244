#pragma once
#include <windows.h>
#include "plat/oleauto.h"
