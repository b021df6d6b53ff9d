#pragma once
// Messages a bitmap slider posts to its parent window: wParam is the slider's
// control id, lParam its new value.

#include <windows.h>

// During a drag, each time the knob moves, and at a press that moves the knob.
constexpr UINT UM_SLIDER_MOVING = WM_USER + 9425;  // 0x28D1
// When the button is released after a drag, and after each handled key.
constexpr UINT UM_SLIDER_MOVED = WM_USER + 9426;  // 0x28D2
