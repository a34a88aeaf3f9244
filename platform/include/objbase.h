#pragma once
#include <windows.h>
#include "plat/gdi_stream.h"
#include "plat/oleauto.h"
