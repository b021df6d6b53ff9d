#pragma once
// Hand-overs the guardian tests share: one card of each vendor with the simulated
// card's power-on curve, as the program hands them over after start-up.

#include "guardian/HandOver.h"

// An AMD card whose ULPS the program switched off.
inline GuardianHandOver AmdHandOver()
{
    GuardianHandOver h;
    h.vendorName = L"AMD";
    h.adapterCount = 1;
    h.supported = {1, 0, 0, 0};
    h.backendTargetCount = 1;
    h.savedCurve[0] = {{40, 55, 70, 85}, {77, 115, 178, 255}};
    h.deviceId = L"67DF";
    h.ulpsOriginallyEnabled = 1;
    h.ulpsPendingDisable = 0;
    return h;
}

inline GuardianHandOver NvidiaHandOver()
{
    GuardianHandOver h = AmdHandOver();
    h.vendorName = L"NVIDIA";
    h.deviceId.clear();
    h.ulpsOriginallyEnabled = 0;
    return h;
}
