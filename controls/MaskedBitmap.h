#pragma once
// Drawing a bitmap with see-through pixels on any background: a monochrome mask
// marks the transparent pixels, and the image is ANDed in through it.

#include <windows.h>

#include "controls/UniqueHandle.h"

// Builds the mask of `image` (1 where a pixel is `transparent`, 0 elsewhere) and
// turns the transparent pixels of the image black, as DrawMasked needs. `image`
// must not be selected into a DC. Empty on failure.
UniqueHBitmap BuildMask(HBITMAP image, COLORREF transparent);

// Draws `image` at (x, y) in `width` x `height` through `mask`: the destination
// keeps its pixels where the mask is 1 and shows the image where it is 0.
void DrawMasked(HDC dc, int x, int y, int width, int height, HBITMAP image, HBITMAP mask);
