#pragma once
// The fan modes and first slider values the main window starts with, decided from
// the first readings of the card the window shows. Sends nothing to the card.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fan/FanTypes.h"

// The driver's cooler policies on NVIDIA: a program holds the level, or the driver
// runs its own curve.
constexpr int32_t kCoolerPolicyManual = 1;
constexpr int32_t kCoolerPolicyAutomatic = 8;
constexpr int32_t kCoolerPolicyAutomaticDefault = 16;

struct StartupReadings {
    bool nvidia = false;       // else AMD
    bool specialCard = false;  // m_bSpecialCard
    int32_t fan1Percent = 0;   // AMD: the driver's fan speed; NVIDIA: the cooler level
    int32_t coolerPolicy = 0;  // NVIDIA only
    uint8_t fan2DutyByte = 0;  // the Fan2Duty register, 0..255
    ControllerCurve savedCurve;  // the selected slot's curve as found at start-up
};

struct StartupSlider {
    int32_t rangeMin = 0;
    int32_t rangeMax = 100;
    int32_t position = 0;  // already within the range
};

struct StartupFanState {
    std::array<StartupSlider, 2> slider;  // by Fan
    std::wstring fan1Text;                // m_strFan1Duty
    std::wstring fan2Text;                // m_strFan2Duty
    // Fan 1 automatic or manual; nothing when an NVIDIA policy says neither, and the
    // controls stay as they are.
    std::optional<bool> fan1Automatic;
    bool fan2Automatic = true;
    // RESET enabled and active: a fan starts manual.
    bool resetActive = false;

    const StartupSlider& operator[](Fan f) const { return slider[static_cast<size_t>(f)]; }
};

// Fan 1: automatic on AMD; on NVIDIA as the cooler policy says. Fan 2: manual when
// the saved controller curve is flat (all four duties equal: a fixed duty), else
// automatic. Fan 2's percentage is the register scaled in single precision: the
// slider takes it truncated, the text rounded ("%.0f"), so a register value of 2
// gives position 0 (then held at the range's start) and the text "1".
StartupFanState DecideStartupFanState(const StartupReadings& readings);
