#pragma once
#include <cstdint>

// Percent to the fan controller's duty units 0..255: each step held in single
// precision, then truncated. Not clamped: 120 % gives 306, and writers keep the low
// byte.
inline int32_t PercentToDutyByte(int32_t percent)
{
    const float fraction = static_cast<float>(percent) / 100.0f;
    const float scaled = fraction * 255.0f;
    return static_cast<int32_t>(scaled);
}
