#include "fan/DutyTables.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr int32_t kHottest = 99;  // last entry of a table

struct Points {
    std::array<int32_t, 4> temperature{};
    std::array<int32_t, 4> duty{};
};

Points ClampedPoints(const FanCurve& curve)
{
    Points points;
    for (size_t i = 0; i < 4; ++i) {
        points.temperature[i] = std::clamp(curve.temperature[i], 0, kHottest);
        points.duty[i] = curve.duty[i];
    }
    return points;
}

int32_t& Entry(DutyTable& table, int32_t temperature)
{
    return table[static_cast<size_t>(temperature)];
}

// Duties are int32, so a line between two of them stays within int32; the bounds
// only keep the conversion defined should the float slope's rounding overshoot.
int32_t TruncateToInt(double value)
{
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

void FillBelowFirstPoint(const Points& p, DutyTable& table)
{
    for (int32_t t = 0; t < p.temperature[0]; ++t) {
        Entry(table, t) = p.duty[0];
    }
}

void FillAboveLastPoint(const Points& p, DutyTable& table)
{
    for (int32_t t = p.temperature[3] + 1; t <= kHottest; ++t) {
        Entry(table, t) = p.duty[3];
    }
}

// Entries strictly between points j and j + 1 on a straight line: start and slope in
// single precision, each entry evaluated in double precision and truncated. A
// segment whose temperature does not rise has no inside.
void Interpolate(const Points& p, size_t j, DutyTable& table)
{
    const int32_t t0 = p.temperature[j];
    const int32_t t1 = p.temperature[j + 1];
    const float start = static_cast<float>(p.duty[j]);
    const double rise = static_cast<double>(p.duty[j + 1]) - static_cast<double>(p.duty[j]);
    const float slope = static_cast<float>(rise / static_cast<double>(t1 - t0));
    for (int32_t t = t0 + 1; t < t1; ++t) {
        const int32_t k = t - t0;
        Entry(table, t) = TruncateToInt(static_cast<double>(start) + k * static_cast<double>(slope));
    }
}

// Entries strictly between points j and j + 1 of a segment the stop rule skips: the
// higher end duty, so the fan never runs slower there than at either end.
void FillSkipped(const Points& p, size_t j, DutyTable& table)
{
    const int32_t duty = std::max(p.duty[j], p.duty[j + 1]);
    for (int32_t t = p.temperature[j] + 1; t < p.temperature[j + 1]; ++t) {
        Entry(table, t) = duty;
    }
}

bool StopsInterpolation(const Points& a, const Points& b, size_t j)
{
    return a.duty[j + 1] == a.duty[j] || a.temperature[j + 1] == a.temperature[j] || b.duty[j + 1] == b.duty[j] ||
           b.temperature[j + 1] == b.temperature[j];
}

} // namespace

void BuildSlotDutyTables(const FanCurve& fan1Curve, const FanCurve& fan2Curve, DutyTable& fan1Table,
                         DutyTable& fan2Table)
{
    const Points a = ClampedPoints(fan1Curve);
    const Points b = ClampedPoints(fan2Curve);

    for (size_t i = 0; i < 4; ++i) {
        Entry(fan1Table, a.temperature[i]) = a.duty[i];
        Entry(fan2Table, b.temperature[i]) = b.duty[i];
    }
    FillBelowFirstPoint(a, fan1Table);
    FillBelowFirstPoint(b, fan2Table);

    bool stopped = false;
    for (size_t j = 0; j < 3; ++j) {
        stopped = stopped || StopsInterpolation(a, b, j);
        if (stopped) {
            FillSkipped(a, j, fan1Table);
            FillSkipped(b, j, fan2Table);
        } else {
            Interpolate(a, j, fan1Table);
            Interpolate(b, j, fan2Table);
        }
    }

    FillAboveLastPoint(a, fan1Table);
    FillAboveLastPoint(b, fan2Table);
}

void BuildDutyTables(ControllerState& state, const AdapterTable& table)
{
    const int32_t slots = std::clamp(table.adapterCount, 0, kMaxAdapterSlots);
    for (int32_t slot = 0; slot < slots; ++slot) {
        const auto s = static_cast<size_t>(slot);
        BuildSlotDutyTables(state.m_fanCurve[0][s], state.m_fanCurve[1][s], state.m_dutyTable[s][0],
                            state.m_dutyTable[s][1]);
    }
}
