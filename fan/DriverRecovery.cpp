/*
 * Tracks whether the driver's readings failed, using an empty GPU temperature text as the sign.
 */
#include "fan/DriverRecovery.h"

bool DriverAnswered(const ControllerState& state)
{
    return !state.m_strGpuTemp.empty();
}

bool ChoiceNeedsResending(const ControllerState& state)
{
    return state.m_bFan1Auto == 0 || state.m_bFan2Auto == 0 || state.m_bSmartFanApplied != 0;
}

bool DriverRecovery::AfterTick(const ControllerState& state)
{
    const bool wasLost = lost_;
    lost_ = !DriverAnswered(state);
    // True only on the failed-to-answered transition; later good ticks return false.
    return wasLost && !lost_ && ChoiceNeedsResending(state);
}
