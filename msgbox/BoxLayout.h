#pragma once
// Geometry of the message box: every rectangle is computed in pixels from the
// measured texts and the system's dialog base units, then converted to the dialog
// units of the in-memory template. Knows nothing of windows.

#include <cstdint>
#include <vector>

// MessageBoxParams::options bits.
constexpr uint32_t kBoxOptionRightAlign = 0x1;
constexpr uint32_t kBoxOptionVistaLook = 0x2;
constexpr uint32_t kBoxOptionNarrow = 0x4;

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct DluRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    bool operator==(const DluRect& o) const { return x == o.x && y == o.y && cx == o.cx && cy == o.cy; }
};

// a * b / c rounded half away from zero, as the system's MulDiv; -1 when c is 0.
int MulDivRounded(int a, int b, int c);

// Seconds of the time-out and of the disabled period: 1000 or more means 10.
int32_t ClampBoxSeconds(int32_t seconds);

// Sizes that derive from the dialog base units only.
struct BoxMetrics {
    int buttonWidth = 0;         // W
    int buttonHeight = 0;        // H
    int countdownAllowance = 0;  // A, room for " = 10" on a counting button
    int checkHeight = 0;         // C, also the room of the check mark beside its text
};
BoxMetrics ComputeBoxMetrics(int baseUnitX, int baseUnitY, bool vistaLook);

// Width of a button (or check box text) whose caption measures textWidth pixels.
int CaptionWidth(int textWidth, const BoxMetrics& metrics, bool hasTimeout);

// How wide the message may be laid out.
int MessageWidthLimit(int screenWidth, uint32_t options, int iconWidth);

struct LayoutInput {
    int baseUnitX = 8;
    int baseUnitY = 16;
    uint32_t options = 0;
    int textWidth = 0;   // the message laid out with word breaks
    int textHeight = 0;  // T
    int lineHeight = 0;  // h, the height of one line ("My")
    bool hasIcon = false;
    int iconWidth = 0;
    int iconHeight = 0;
    bool hasBackground = false;    // a brush paints the message area
    std::vector<int> buttonWidths;  // CaptionWidth of each button, left to right
    int checkCaptionWidth = 0;      // CaptionWidth of the check box caption
};

struct BoxLayout {
    PixelRect dialog;
    PixelRect message;
    bool hasIcon = false;
    PixelRect icon;
    std::vector<PixelRect> buttons;
    PixelRect checkBox;
};

BoxLayout ComputeBoxLayout(const LayoutInput& in);

// Integer division per axis: x * 4 / bx, y * 8 / by.
DluRect ToDialogUnits(const PixelRect& r, int baseUnitX, int baseUnitY);
