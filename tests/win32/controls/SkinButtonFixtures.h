#pragma once
// Bitmap resources of the skinned-button tests and the colours the fixture script
// paints them in (fixtures/skin_button_bitmaps.py).

#define IDB_SKIN_NORMAL 601
#define IDB_SKIN_DOWN 602
#define IDB_SKIN_OVER 603
#define IDB_SKIN_DISABLED 604
#define IDB_SKIN_MISSING 699  // no such resource

#ifndef RC_INVOKED
#include <windows.h>
constexpr COLORREF kSkinNormal = RGB(0, 160, 0);
constexpr COLORREF kSkinDown = RGB(200, 0, 0);
constexpr COLORREF kSkinOver = RGB(0, 0, 220);
constexpr COLORREF kSkinDisabled = RGB(128, 128, 128);
constexpr COLORREF kSkinCornerMarker = RGB(255, 255, 0);
#endif
