#pragma once
// The main dialog's run-time state that needs no window: flags (0 or 1 in 32-bit
// integers), readings as decimal texts, per-slot arrays. The dialog derives from it
// so the handlers use the members by their own names; the portable logic works on
// it directly and is tested without a window.

#include <array>
#include <cstdint>
#include <string>

#include "adapters/AdapterTable.h"
#include "fan/FanTypes.h"

struct ControllerState {
    std::array<ControllerCurve, kMaxAdapterSlots> m_savedCurve{};
    std::array<ControllerCurve, kMaxAdapterSlots> m_defaultCurve{};
    std::array<std::array<FanCurve, kMaxAdapterSlots>, 2> m_fanCurve{};  // [fan][slot]
    std::array<std::array<DutyTable, 2>, kMaxAdapterSlots> m_dutyTable{}; // [slot][fan]

    int32_t m_bWinXP = 0;
    int32_t m_bWinVista = 0;
    int32_t m_bWin7 = 0;
    int32_t m_bWin8 = 0;
    int32_t m_bWin81 = 0;

    int32_t m_bFan1Editing = 0;
    int32_t m_bFan2Editing = 0;
    int32_t m_bFan1EditClearPending = 0;
    int32_t m_bFan2EditClearPending = 0;
    int32_t m_bFan1Auto = 0;
    int32_t m_bFan2Auto = 0;
    int32_t m_bSmartFanApplied = 0;
    int32_t m_bFan1SliderMoved = 0;
    int32_t m_bFan2SliderMoved = 0;
    int32_t m_bSupportFileFound = 0;
    int32_t m_bDriverReady = 1;
    int32_t m_bSupported = 0;
    int32_t m_bHasDefaultCurve = 1;
    int32_t m_bHasSmartCurves = 1;
    int32_t m_bSpecialCard = 0;

    std::wstring m_strGpuTemp;
    std::wstring m_strBoardTemp;
    std::wstring m_strFan1Duty;
    std::wstring m_strFan2Duty;
    std::array<std::wstring, kMaxAdapterSlots> m_strAdapterKey;
    std::array<std::wstring, kMaxAdapterSlots> m_strPartNumbers;
    std::array<std::wstring, kMaxAdapterSlots> m_strDeviceId;

    int32_t m_nBackendAdapterCount = 0;
    int32_t m_nSelectedAdapter = 0;

    // Per slot: 1 when the start-up could not read the controller's curve; the
    // bytes read are kept in m_savedCurve (0 for a failed read), but the hand-back
    // writes the configured curve instead, or leaves the card's own (HandBackCurve).
    std::array<int32_t, kMaxAdapterSlots> m_bSavedCurveUnread{};
    // 1 once the start-up has captured the curves; a hand-back before that (the
    // session ending while the disclaimer is up) writes no curve at all.
    int32_t m_bCurvesCaptured = 0;

    // Per slot: smart-fan ticks in a row whose GPU temperature could not be read
    // (fan/SmartFan.h); 0 while the smart fan is stopped.
    std::array<int32_t, kMaxAdapterSlots> m_nSmartFanReadFailures{};
};

// The per-fan flags by fan.
inline int32_t& AutoFlag(ControllerState& s, Fan f) { return f == Fan::One ? s.m_bFan1Auto : s.m_bFan2Auto; }
inline int32_t AutoFlag(const ControllerState& s, Fan f) { return f == Fan::One ? s.m_bFan1Auto : s.m_bFan2Auto; }
inline int32_t& SliderMovedFlag(ControllerState& s, Fan f)
{
    return f == Fan::One ? s.m_bFan1SliderMoved : s.m_bFan2SliderMoved;
}
inline int32_t SliderMovedFlag(const ControllerState& s, Fan f)
{
    return f == Fan::One ? s.m_bFan1SliderMoved : s.m_bFan2SliderMoved;
}
inline int32_t& EditingFlag(ControllerState& s, Fan f) { return f == Fan::One ? s.m_bFan1Editing : s.m_bFan2Editing; }
inline int32_t& EditClearPendingFlag(ControllerState& s, Fan f)
{
    return f == Fan::One ? s.m_bFan1EditClearPending : s.m_bFan2EditClearPending;
}
