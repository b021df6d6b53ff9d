#pragma once
// The main dialog's window timers.

#include <windows.h>

// Readings, readouts and the special card's take-over, for the whole run.
constexpr UINT_PTR kMonitorTimer = 0;
constexpr UINT kMonitorPeriodMs = 1000;
// A dragged slider's position into its edit box; stopped while the user types.
constexpr UINT_PTR kEditSyncTimer = 1;
constexpr UINT kEditSyncPeriodMs = 100;
// The smart fan, between an APPLY with the Smart Fan box checked and the next APPLY
// or RESET.
constexpr UINT_PTR kSmartFanTimer = 2;
constexpr UINT kSmartFanPeriodMs = 1000;
