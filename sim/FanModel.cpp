/*
 * Advance moves rpm_ toward TargetRpm's result by the fraction 1 - e^(-t/tau) on each call. The
 * spin-up or spin-down constant is chosen by the direction of the change.
 */
#include "sim/FanModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// Below this a coasting fan's tachometer no longer produces pulses.
constexpr double kStandstillRpm = 40.0;
}  // namespace

double FanModel::TargetRpm(double duty) const
{
    const double target = params_.maxRpm * std::clamp(duty, 0.0, 1.0);
    if (target >= params_.minRpm) {
        return target;
    }
    // With the default parameters, duty 0.1 asks for 320 rpm, which is below 750: a hybrid fan
    // stops and any other fan runs at 750.
    return params_.hybridStop ? 0.0 : params_.minRpm;
}

void FanModel::Advance(double duty, double seconds)
{
    if (!(seconds > 0.0)) {
        return;
    }
    const double target = TargetRpm(duty);
    const double tau = target > rpm_ ? params_.spinUpSeconds : params_.spinDownSeconds;
    // A zero time constant jumps straight to the target. Otherwise, 1.5 s at tau 1.5 covers 63 %
    // of the gap.
    const double step = tau > 0.0 ? 1.0 - std::exp(-seconds / tau) : 1.0;
    rpm_ += (target - rpm_) * step;
    // An exponential approach never reaches 0, so a coasting fan is snapped to a stop below 40
    // rpm.
    if (target == 0.0 && rpm_ < kStandstillRpm) {
        rpm_ = 0.0;
    }
}

}  // namespace sim
