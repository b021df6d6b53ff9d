/*
 * Renders the simulation as the plain-text report the state tool prints. The report opens with a
 * machine line (card count, ambient, time scale) and a faults line. Then, for each card, it gives
 * the identity, the temperatures, fan 1 as the driver reports it, and fan 2 from the controller
 * chip's registers, or only its speed when no chip is present. It ends with restart, ULPS and
 * crossfire status. It reads only through Simulation's const accessors and its time-dependent
 * Restarting check, so the caller must advance the simulation first to get current readings.
 */
#include "sim/StateReport.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace sim {

namespace {

// The format attribute makes the compiler check each Format call's arguments against its
// printf-style format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // vsnprintf truncates longer output to 511 characters plus the terminator, so a very long card
    // name shortens the line instead of overrunning the buffer.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Maps the scenario's driver kind to its report name; None, and any value outside the enumeration,
// both print "none".
const char* DriverName(DriverKind driver)
{
    switch (driver) {
    case DriverKind::Adl:
        return "adl";
    case DriverKind::NvApi:
        return "nvapi";
    case DriverKind::None:
        break;
    }
    return "none";
}

// Converts a 0..255 controller duty byte to the nearest whole percent: 128 gives 128 * 100 / 255 =
// 50.2, which rounds to 50, and 255 gives 100.
int DutyPercent(uint8_t duty)
{
    return static_cast<int>(std::lround(duty * 100.0 / 255.0));
}

}  // namespace

std::string FormatStateReport(const Simulation& simulation, int64_t nowMs)
{
    const Scenario& scenario = simulation.GetScenario();
    std::string out;
    const FaultScenario& f = scenario.faults;
    out += Format("machine: %u card(s), ambient %.1f C, time scale %g\n", static_cast<unsigned>(simulation.CardCount()),
                  scenario.ambient, scenario.timeScale);
    std::string faults;
    for (const auto& name : f.missing) {
        faults += " missing:" + name;
    }
    for (const auto& name : f.unloadable) {
        faults += " unloadable:" + name;
    }
    for (const auto& [name, status] : f.fail) {
        faults += " fail:" + name + "=" + std::to_string(status);
    }
    if (f.i2cFailProbability > 0.0) {
        faults += Format(" i2c_fail:%g", f.i2cFailProbability);
    }
    if (f.slowMs > 0) {
        faults += Format(" slow_ms:%d", f.slowMs);
    }
    for (const auto& [name, ms] : f.slow) {
        faults += " slow:" + name + "=" + std::to_string(ms);
    }
    // Each fault entry adds its own leading space, so an empty collection means the scenario
    // injects no faults.
    out += "faults:" + (faults.empty() ? std::string(" none") : faults) + "\n";

    for (size_t i = 0; i < simulation.CardCount(); ++i) {
        const CardScenario& cfg = simulation.Config(i);
        const CardState& st = simulation.State(i);
        // Restarting depends on nowMs, so the same stored state reports RESTARTING or not
        // depending on the time passed in.
        out += Format("card%u %s \"%s\" driver=%s%s load=%.0f%%%s\n", static_cast<unsigned>(i), cfg.Identity().c_str(),
                      cfg.name.c_str(), DriverName(cfg.driver), cfg.active ? "" : " inactive", cfg.loadPercent,
                      simulation.Restarting(i, nowMs) ? " RESTARTING" : "");
        // "(pinned)" marks a temperature the scenario fixes instead of leaving it to the thermal
        // model.
        out += Format("  temperature  gpu %.1f C%s  board %.1f C%s\n", st.gpuTemperature,
                      cfg.gpuTemperature.kind == TemperatureSetting::Kind::Model ? "" : " (pinned)",
                      st.boardTemperature,
                      cfg.boardTemperature.kind == TemperatureSetting::Kind::Model ? "" : " (pinned)");
        out += Format("  fan1  %-6s %3d %%  %5.0f rpm\n", simulation.Fan1Manual(i) ? "manual" : "auto",
                      simulation.Fan1Percent(i), st.fan1Rpm);
        // Without a controller chip there are no registers to show, so only the measured fan-2
        // speed is printed.
        if (cfg.chipPresent) {
            const FanControllerChip chip = simulation.Chip(i);
            const uint8_t duty = chip.OutputDuty();
            // Duty appears twice, as a rounded percent and as the raw byte; the tach count is
            // shown as its two raw register bytes, high then low.
            out += Format("  fan2  %-6s %3d %%  %5.0f rpm  duty=%u tach=0x%02X,0x%02X mode=%u\n",
                          chip.IsAutomatic() ? "auto" : "manual", DutyPercent(duty), st.fan2Rpm, duty,
                          chip.Read(kRegTachCountHigh), chip.Read(kRegTachCountLow), chip.Read(kRegFan2Mode));
            const ControllerCurvePoints curve = chip.Curve();
            // The controller curve has four temperature/duty points, printed in index order.
            out += Format("  curve %u/%u %u/%u %u/%u %u/%u (C/duty)\n", curve.temperature[0], curve.duty[0],
                          curve.temperature[1], curve.duty[1], curve.temperature[2], curve.duty[2],
                          curve.temperature[3], curve.duty[3]);
        } else {
            out += Format("  fan2  no controller  %5.0f rpm\n", st.fan2Rpm);
        }
        // A negative ULPS value means the setting is unknown and prints as "-".
        std::string ulps = st.ulps < 0 ? "-" : std::to_string(st.ulps);
        // "enabled" needs both flags; a card marked enabled but not supported prints "no".
        out += Format("  restarts %u  ulps %s  crossfire %s\n", st.restarts, ulps.c_str(),
                      cfg.crossfireSupported ? (cfg.crossfireEnabled ? "enabled" : "supported") : "no");
    }
    return out;
}

}  // namespace sim
