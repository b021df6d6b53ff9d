#pragma once
// Timer 0: the readings of the first card into the readouts, the sliders of
// automatic fans following them, and on the one special card the take-over that
// hands both fans back to automatic control when the card runs hot.

#include <cstdint>

#include "adapters/AdapterTable.h"
#include "fan/ApplyReset.h"
#include "fan/ControllerState.h"
#include "fan/FanView.h"
#include "gpu/GpuBackend.h"

enum class TakeOverAction {
    None,
    TakeOver,             // both fans to automatic, APPLY, Auto buttons disabled
    GiveAutoButtonsBack,  // cool again: Auto buttons enabled
};

// 85 °C on the GPU or 90 °C on the board takes over, unless both fans are already
// automatic (so APPLY does not repeat every second); the Auto buttons come back only
// once both are down to 70 °C. An unknown temperature counts as 0, never as hot.
TakeOverAction DecideTakeOver(int32_t gpuTemperature, int32_t boardTemperature, bool bothFansAutomatic);

// One monitoring tick. Reads the first card (AMD: temperature, fan-1 speed, board
// temperature and fan-2 duty registers; NVIDIA: temperature, cooler level, board
// temperature, tachometer, fan-2 duty unless the duty comes from the tachometer, and
// fan-2 mode), keeps the readings as texts in `state`, and returns the readouts, the
// fan-stop indicators of the "red" and "dual" skins, the automatic fans' sliders and
// edit boxes, and a redraw of the whole window. On the special card a take-over runs
// APPLY through `gpu` and `seams`; its changes are part of the result.
ViewUpdate RunMonitorTick(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                          GpuBackend& gpu, const FanCommandSeams& seams);

// "%.0f" of a reading: rounded to a whole number.
std::wstring FormatWhole(float value);
