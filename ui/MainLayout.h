#pragma once
// Where the main window's controls sit in each skin, in client pixels of the
// unscaled background picture, and where the window itself goes on the screen.
// Knows nothing of windows: the window code applies these rows in order.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LayoutRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const LayoutRect& o) const { return !(*this == o); }
};

// One row of a skin's layout: the control is either moved to `rect` or hidden (and
// then not moved).
struct ControlPlacement {
    int controlId = 0;
    bool hidden = false;
    LayoutRect rect;
};

constexpr std::size_t kLayoutRows = 23;
using LayoutTable = std::array<ControlPlacement, kLayoutRows>;

// The rows for a skin in the order they are applied; null for an unknown skin, which
// moves and hides nothing.
const LayoutTable* MainLayoutFor(std::wstring_view skinName);

// The Smart Fan box's place; none for an unknown skin (the box keeps its template
// place and caption).
std::optional<LayoutRect> SmartFanBoxRect(std::wstring_view skinName);

// Where "dual" moves the two fan-stop indicators in the display classes whose
// fan-stop font asks for it (left 1026, right 1027).
constexpr LayoutRect kDualFanStopLeftMoved{140, 283, 110, 15};
constexpr LayoutRect kDualFanStopRightMoved{505, 283, 110, 15};

// Controls whose caption is emptied at set-up: the buttons show only their pictures
// and the readouts stay empty until the first reading.
constexpr std::array<int, 16> kControlsWithEmptyCaption{
    1000, 1001, 1012, 1013, 1017, 1018, 1003, 1004, 1005, 1021, 1022, 1023, 1002, 1006, 1016, 1019};

struct WindowOrigin {
    int x = 0;
    int y = 0;
    bool operator==(const WindowOrigin& o) const { return x == o.x && y == o.y; }
    bool operator!=(const WindowOrigin& o) const { return !(*this == o); }
};

// Top-left corner of the window on a screen whose maximised size is maxWidth x
// maxHeight: the picture centred. Every halving truncates toward zero; the 800 x 395
// skins take 187.5 from the halved height and truncate once more (cy 1057:
// 528 - 187.5 = 340.5 -> 340). None for an unknown skin: the window stays where the
// system put it.
std::optional<WindowOrigin> MainWindowOrigin(std::wstring_view skinName, int maxWidth, int maxHeight);
