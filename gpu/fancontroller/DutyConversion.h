#pragma once
#include <cstdint>

// Percent to the fan controller's duty units 0..255: each step held in single
// precision, then truncated. Not clamped here: 120 % gives 306, which the writers
// hold at 255 (ClampControllerByte). Only a result beyond the 32-bit range (a
// percent near a billion) is held at the range's ends, where the plain conversion
// would be undefined.
inline int32_t PercentToDutyByte(int32_t percent)
{
    const float fraction = static_cast<float>(percent) / 100.0f;
    const float scaled = fraction * 255.0f;
    constexpr float kLimit = 2147483520.0f;  // largest float below 2^31
    if (scaled >= kLimit) {
        return static_cast<int32_t>(kLimit);
    }
    if (scaled <= -kLimit) {
        return -static_cast<int32_t>(kLimit);
    }
    return static_cast<int32_t>(scaled);
}

// What a fan-controller register accepts. A duty above the range is held at full
// speed rather than cut to its low byte: 306 (a 120 % curve point) would otherwise
// become 50, a slower fan at the hottest point. Curve temperatures are held the same
// way, so 300 °C never becomes 44 °C.
inline uint8_t ClampControllerByte(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// What the driver's fan-1 functions accept, in percent.
inline int32_t ClampFan1Percent(int32_t percent)
{
    return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

// Duty units 0..255 back to percent, in single precision: 127 gives 49.8 (shown
// "50"), 255 gives 100.
inline float DutyByteToPercent(int32_t duty)
{
    const float fraction = static_cast<float>(duty) / 255.0f;
    return fraction * 100.0f;
}

// Fan 2's tachometer count from its two registers: the high register counts 32s, the
// low register's upper five bits the units and its lower three bits eighths.
inline float TachCount(uint8_t high, uint8_t low)
{
    const float highPart = static_cast<float>(high) * 32.0f;
    const float lowPart = static_cast<float>(low) * 0.125f;
    return highPart + lowPart;
}

// Fan 2's speed from its tachometer count. A count of 0 means the controller measured
// no pulse period at all (fan stopped or not connected): it reads 0 rpm, never an
// infinite speed.
inline float TachCountToRpm(float count)
{
    if (!(count > 0.0f)) {
        return 0.0f;
    }
    const float perCount = 1350000.0f / count;
    return perCount * 0.915f;
}

// Fan 2's percentage from its speed, on cards whose duty is read back from the
// tachometer: 2300 rpm is full speed.
inline float RpmToFan2Percent(float rpm)
{
    const float fraction = rpm / 2300.0f;
    return fraction * 100.0f;
}
