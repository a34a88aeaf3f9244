// The gdi library's internals, for its own folders (gdiplus/): DCs, objects, images and text.
#pragma once
#include "gdi_impl.h"
#include "image_impl.h"
#include "text_impl.h"
