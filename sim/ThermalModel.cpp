/*
 * Advances a card's GPU and board temperatures toward their steady values under the given load and
 * fan speeds, each along an exponential with its own time constant.
 */
#include "sim/ThermalModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// Moves value the fraction 1 - exp(-seconds / tau) of the way to target: 8 s with tau 8 covers
// about 63% of the gap. A tau of zero or below jumps straight to the target.
double Approach(double value, double target, double seconds, double tau)
{
    const double step = tau > 0.0 ? 1.0 - std::exp(-seconds / tau) : 1.0;
    return value + (target - value) * step;
}

double Load(const ThermalInputs& in)
{
    return std::clamp(in.loadPercent, 0.0, 100.0) / 100.0;
}
}  // namespace

double ThermalModel::SteadyGpu(const ThermalInputs& in) const
{
    // With the default parameters at idle and both fans stopped, the GPU settles at 25 + 30 / 1.0
    // = 55 C; at full load with both fans at full speed it settles at 25 + 270 / 5.0 = 79 C.
    const double heat = params_.gpuIdleHeat + params_.gpuLoadHeat * Load(in);
    const double conductance = params_.gpuPassive + params_.gpuFan1 * std::clamp(in.fan1Speed, 0.0, 1.0) +
                               params_.gpuFan2 * std::clamp(in.fan2Speed, 0.0, 1.0);
    return params_.ambient + heat / conductance;
}

double ThermalModel::SteadyBoard(const ThermalInputs& in) const
{
    const double heat = params_.boardIdleHeat + params_.boardLoadHeat * Load(in);
    const double conductance = params_.boardPassive + params_.boardFan1 * std::clamp(in.fan1Speed, 0.0, 1.0) +
                               params_.boardFan2 * std::clamp(in.fan2Speed, 0.0, 1.0);
    return params_.ambient + heat / conductance;
}

void ThermalModel::Advance(const ThermalInputs& in, double seconds)
{
    // Written as !(seconds > 0) so zero, negative and NaN durations all leave both temperatures
    // unchanged.
    if (!(seconds > 0.0)) {
        return;
    }
    gpu_ = Approach(gpu_, SteadyGpu(in), seconds, params_.gpuSeconds);
    board_ = Approach(board_, SteadyBoard(in), seconds, params_.boardSeconds);
}

}  // namespace sim
