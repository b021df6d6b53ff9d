#pragma once
// The start-up disclaimer in the program's message box, centred on the maximised
// window area by the size of the main window; once dismissed with "Don't show
// again" it is never shown again.

#include <windows.h>

// Identity of the disclaimer's stored answer.
constexpr wchar_t kDisclaimerModuleName[] = L".\\VantrelZEVOvuZizorevDlg";
constexpr INT32 kDisclaimerLineNumber = 12345;

// owner: the main dialog; windowRect: its window rectangle in screen coordinates.
// Returns the box's answer (the caller is free to ignore it).
int ShowDisclaimerBox(HWND owner, const RECT& windowRect);
