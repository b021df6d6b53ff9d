#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Four temperature/duty points of a smart-fan curve. Fan 1's duties are percent,
// fan 2's are controller units 0..255 (scaled when the curve is read).
struct FanCurve {
    std::array<int32_t, 4> temperature{};
    std::array<int32_t, 4> duty{};
};

// The board fan controller's curve registers 0x80..0x83 (temperatures) and
// 0x85..0x88 (duties 0..255), in that order.
struct ControllerCurve {
    std::array<int32_t, 4> temperature{};
    std::array<int32_t, 4> duty{};
};

// Duty by GPU temperature 0..99 °C.
using DutyTable = std::array<int32_t, 100>;

// Fan 1 is driven through the driver's own fan functions (percent), fan 2 through
// the board's fan controller (0..255).
enum class Fan : size_t { One = 0, Two = 1 };
