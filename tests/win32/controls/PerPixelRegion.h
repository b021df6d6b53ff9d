#pragma once
// The window shape read pixel by pixel with GetPixel and built one run region at a
// time: the slow, obviously right scan that the product's region builder is
// checked and measured against. Test and benchmark code only.

#include <windows.h>

#include "controls/UniqueHandle.h"
#include "controls/WindowRegion.h"

UniqueHRgn PerPixelWindowRegion(HBITMAP bitmap, COLORREF transparent, const WindowShape& shape);
