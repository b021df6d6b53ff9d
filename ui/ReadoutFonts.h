#pragma once
// The readout fonts of the main window. The pictures are never scaled, so only the
// point sizes follow the display scaling, chosen once at start from the DPI class and
// the processor group. Knows nothing of windows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

enum class DpiClass { Normal, Above96, Above120, Above144 };

// Any nonzero useDpiScaling gives Normal; otherwise the applied DPI decides (a missing
// value, read as 0, is Normal). Both are the registry's unsigned DWORDs.
DpiClass ClassifyDpi(uint32_t appliedDpi, uint32_t useDpiScaling);

// Where the display-scaling switch "UseDpiScaling" is read: under HKEY_LOCAL_MACHINE
// on Windows 6.0, under HKEY_CURRENT_USER on 6.1 to 6.3, not at all elsewhere (it
// then counts as 0). The applied DPI is always read from HKEY_CURRENT_USER.
enum class DpiScalingSource { None, LocalMachine, CurrentUser };
DpiScalingSource UseDpiScalingSource(bool winVista, bool win7, bool win8, bool win81);

constexpr const wchar_t* kDwmKey = L"Software\\Microsoft\\Windows\\DWM";
constexpr const wchar_t* kUseDpiScalingValue = L"UseDpiScaling";
constexpr const wchar_t* kWindowMetricsKey = L"Control Panel\\Desktop\\WindowMetrics";
constexpr const wchar_t* kAppliedDpiValue = L"AppliedDPI";

enum class ProcessorGroup { Other, Intel };

// Intel when the brand text contains "Intel" anywhere, with case.
ProcessorGroup ProcessorGroupOf(std::wstring_view processorBrand);

// Point sizes of the card name ("Arial") and of the "DS-Digital" readouts: the unit
// 1016, the GPU temperature 1002 and each duty 1003, 1004, 1005.
struct ReadoutFontSizes {
    int cardName = 0;
    int unit = 0;
    int gpuTemperature = 0;
    int duty = 0;
    bool operator==(const ReadoutFontSizes& o) const
    {
        return cardName == o.cardName && unit == o.unit && gpuTemperature == o.gpuTemperature && duty == o.duty;
    }
    bool operator!=(const ReadoutFontSizes& o) const { return !(*this == o); }
};

// None for an unknown skin, which gets only the fan-stop fonts.
std::optional<ReadoutFontSizes> ReadoutFontSizesFor(std::wstring_view skinName, ProcessorGroup group,
                                                    DpiClass dpiClass);

// The fan-stop indicators' "Arial" size and starting colour (a Windows colour value),
// and whether "dual" moves them to kDualFanStopLeftMoved / kDualFanStopRightMoved.
struct FanStopFont {
    int pointSize = 0;
    uint32_t colour = 0;
    bool moveDualIndicators = false;
    bool operator==(const FanStopFont& o) const
    {
        return pointSize == o.pointSize && colour == o.colour && moveDualIndicators == o.moveDualIndicators;
    }
    bool operator!=(const FanStopFont& o) const { return !(*this == o); }
};
FanStopFont FanStopFontFor(ProcessorGroup group, DpiClass dpiClass);

// The largest point size up to `points` whose line height, as `lineHeightAt` measures
// it in pixels, fits a label `labelHeight` pixels tall (at least 1). The "Arial"
// labels get their table size only where it fits: the "yallow" card name is asked
// for at about 24 pixels in a 14-pixel label, which would show only the top of its
// letters.
int FitPointSize(int points, int labelHeight, const std::function<int(int)>& lineHeightAt);

constexpr const wchar_t* kDigitalFace = L"DS-Digital";
constexpr const wchar_t* kArialFace = L"Arial";
constexpr const wchar_t* kShellDlgFace = L"MS Shell Dlg";
