/*
 * Holds constant grids of readout point sizes per skin, and of fan-stop fonts, indexed by
 * processor group and then DPI class. It also holds the classifiers that produce those two
 * indices. ReadoutFontSizesFor and FanStopFontFor cast the enum values from ClassifyDpi and
 * ProcessorGroupOf straight to array indexes, so the enums' order must match the grids' order.
 * FitPointSize then lowers a size until a line height measured by the caller fits.
 */
#include "ui/ReadoutFonts.h"

#include <array>

#include "ui/SkinCatalog.h"

namespace {

// [processor group][DPI class] with the classes in the order of DpiClass.
using SizeGrid = std::array<std::array<ReadoutFontSizes, 4>, 2>;

// Rows are Other then Intel, and each entry reads {cardName, unit, gpuTemperature, duty}. For
// example, Intel at Above120 gives {11, 11, 12, 24}.
constexpr SizeGrid kYallowSizes{{
    {{{18, 16, 20, 36}, {14, 13, 16, 29}, {12, 11, 14, 24}, {12, 11, 14, 24}}},
    {{{8, 16, 18, 36}, {6, 12, 14, 29}, {11, 11, 12, 24}, {12, 11, 14, 24}}},
}};

constexpr SizeGrid kRedSizes{{
    {{{8, 16, 18, 36}, {6, 12, 14, 29}, {8, 12, 14, 24}, {8, 12, 14, 29}}},
    {{{8, 16, 18, 36}, {6, 12, 14, 29}, {6, 11, 12, 24}, {8, 12, 14, 36}}},
}};

constexpr SizeGrid kDualSizes{{
    {{{8, 16, 18, 48}, {7, 12, 14, 36}, {8, 12, 14, 29}, {5, 9, 10, 22}}},
    {{{8, 16, 18, 48}, {7, 12, 14, 36}, {6, 11, 12, 28}, {5, 9, 10, 24}}},
}};

constexpr uint32_t kFanStopLit = RgbColour(7, 205, 255);
constexpr uint32_t kFanStopDim = RgbColour(70, 70, 70);

// Each entry is {pointSize, colour, moveDualIndicators}. For example, Other at Above96 gives 7
// points, lit, moved; both groups above 144 get 4 points, lit and not moved.
constexpr std::array<std::array<FanStopFont, 4>, 2> kFanStopFonts{{
    {{{8, kFanStopDim, true}, {7, kFanStopLit, true}, {5, kFanStopLit, false}, {4, kFanStopLit, false}}},
    {{{8, kFanStopDim, true}, {7, kFanStopDim, true}, {6, kFanStopLit, true}, {4, kFanStopLit, false}}},
}};

}  // namespace

DpiClass ClassifyDpi(uint32_t appliedDpi, uint32_t useDpiScaling)
{
    // When scaling is switched on it overrides any DPI, and the fonts keep the Normal class.
    if (useDpiScaling != 0) {
        return DpiClass::Normal;
    }
    if (appliedDpi > 144) {
        return DpiClass::Above144;
    }
    if (appliedDpi > 120) {
        return DpiClass::Above120;
    }
    if (appliedDpi > 96) {
        return DpiClass::Above96;
    }
    return DpiClass::Normal;
}

DpiScalingSource UseDpiScalingSource(bool winVista, bool win7, bool win8, bool win81)
{
    if (winVista) {
        return DpiScalingSource::LocalMachine;
    }
    return win7 || win8 || win81 ? DpiScalingSource::CurrentUser : DpiScalingSource::None;
}

ProcessorGroup ProcessorGroupOf(std::wstring_view processorBrand)
{
    return processorBrand.find(L"Intel") != std::wstring_view::npos ? ProcessorGroup::Intel : ProcessorGroup::Other;
}

std::optional<ReadoutFontSizes> ReadoutFontSizesFor(std::wstring_view skinName, ProcessorGroup group,
                                                    DpiClass dpiClass)
{
    const std::optional<Skin> skin = SkinFromName(skinName);
    if (!skin) {
        return std::nullopt;
    }
    // Any skin other than "yallow" and "red" falls to kDualSizes, and SkinFromName yields only
    // "dual" besides those two.
    const SizeGrid& grid = *skin == Skin::Yallow ? kYallowSizes : *skin == Skin::Red ? kRedSizes : kDualSizes;
    return grid[static_cast<int>(group)][static_cast<int>(dpiClass)];
}

FanStopFont FanStopFontFor(ProcessorGroup group, DpiClass dpiClass)
{
    return kFanStopFonts[static_cast<int>(group)][static_cast<int>(dpiClass)];
}

int FitPointSize(int points, int labelHeight, const std::function<int(int)>& lineHeightAt)
{
    int size = points;
    // Steps down one point at a time. With lineHeightAt(s) = 2s and a 14-pixel label, a request
    // for 24 stops at 7.
    while (size > 1 && lineHeightAt(size) > labelHeight) {
        --size;
    }
    // A points value below 1 skips the loop and is raised to 1.
    return size < 1 ? 1 : size;
}
