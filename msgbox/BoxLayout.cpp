/*
 * Pure pixel arithmetic for the message box. ComputeBoxMetrics derives the button, countdown and
 * check sizes from the base units; CaptionWidth and MessageWidthLimit size the inputs;
 * ComputeBoxLayout places the message, icon, button row and check box; and ToDialogUnits converts
 * each resulting rectangle for the template.
 */
#include "msgbox/BoxLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kButtonGap = 6;
}

int MulDivRounded(int a, int b, int c)
{
    if (c == 0) {
        return -1;
    }
    // The product is taken in 64 bits so that a * b cannot overflow int; rounding works on
    // magnitudes: (5, 1, 2) gives 3 and (-5, 1, 2) gives -3.
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const int64_t num = std::llabs(product);
    const int64_t den = std::llabs(static_cast<int64_t>(c));
    const int64_t q = (num + den / 2) / den;
    return static_cast<int>(negative ? -q : q);
}

int32_t ClampBoxSeconds(int32_t seconds)
{
    // Only values of 1000 or more are replaced; smaller values, negative ones included, pass
    // through unchanged.
    return seconds >= 1000 ? 10 : seconds;
}

BoxMetrics ComputeBoxMetrics(int bx, int by, bool vistaLook)
{
    BoxMetrics m;
    // With base units 8 by 16: width 76, height 24, allowance 26 and check 20; the Vista look adds
    // 12 and 2, giving 88 by 26.
    m.buttonWidth = MulDivRounded(38, bx, 4);
    m.buttonHeight = MulDivRounded(12, by, 8);
    m.countdownAllowance = MulDivRounded(13, bx, 4);
    m.checkHeight = MulDivRounded(10, by, 8);
    if (vistaLook) {
        m.buttonWidth += MulDivRounded(6, bx, 4);
        m.buttonHeight += MulDivRounded(1, by, 8);
    }
    return m;
}

int CaptionWidth(int textWidth, const BoxMetrics& metrics, bool hasTimeout)
{
    // With a 40-pixel caption and W of 76, max(60, 76) gives 76, and a time-out raises it to 102.
    const int width = std::max(textWidth + 20, metrics.buttonWidth);
    return hasTimeout ? width + metrics.countdownAllowance : width;
}

int MessageWidthLimit(int screenWidth, uint32_t options, int iconWidth)
{
    int limit = screenWidth / 2 + 80;
    if (options & kBoxOptionVistaLook) {
        limit = screenWidth / 2 - 10;
    }
    // Narrow is tested last, so it overrides the Vista limit: on a 1920-pixel screen with a
    // 32-pixel icon the limits are 992, 902 (Vista) and 592 (narrow).
    if (options & kBoxOptionNarrow) {
        limit = screenWidth / 3;
    }
    return limit - (iconWidth + 16);
}

BoxLayout ComputeBoxLayout(const LayoutInput& in)
{
    const bool vista = (in.options & kBoxOptionVistaLook) != 0;
    const bool rightAligned = vista || (in.options & kBoxOptionRightAlign) != 0;
    const BoxMetrics metrics = ComputeBoxMetrics(in.baseUnitX, in.baseUnitY, vista);
    BoxLayout out;

    PixelRect& msg = out.message;
    msg.left = 16;
    msg.top = vista ? 32 : 16;
    msg.right = in.textWidth + 28;
    msg.bottom = in.textHeight + (vista ? 61 : 29);

    PixelRect& dlg = out.dialog;
    dlg.right = msg.right;
    dlg.bottom = msg.bottom - msg.top + 16;
    if (vista) {
        dlg.right += 16;
        dlg.bottom = std::max(dlg.bottom, 70);
    }

    int iconBottom = 0;
    if (in.hasIcon) {
        const int margin = vista ? 24 : 8;
        msg.left += margin + in.iconWidth;
        msg.right += margin + in.iconWidth;
        dlg.right = msg.right + 8 + (vista ? 16 : 0);
        out.hasIcon = true;
        out.icon = {margin, margin, margin + in.iconWidth + 2, margin + in.iconHeight + 2};
        iconBottom = out.icon.bottom;
        if (vista && in.textHeight > in.lineHeight) {
            // Several lines: the text starts level with the icon.
            const int shift = msg.top - margin;
            msg.top -= shift;
            msg.bottom -= shift;
        }
    }

    int rowTop = std::max(msg.bottom, iconBottom) + 5;
    if (in.hasIcon || in.hasBackground) {
        rowTop += 9;
    }

    int rowWidth = 0;
    for (int w : in.buttonWidths) {
        rowWidth += w;
    }
    if (!in.buttonWidths.empty()) {
        // The gaps come only between buttons, so n buttons get n - 1 of them.
        rowWidth += kButtonGap * static_cast<int>(in.buttonWidths.size() - 1);
    }

    const int checkWidth = in.checkCaptionWidth + metrics.checkHeight;
    dlg.right = std::max(dlg.right, rowWidth + 32);
    if (dlg.width() < checkWidth) {
        dlg.right = checkWidth + 16;
    }
    // A right-aligned row ends 16 pixels inside the dialog's right edge; otherwise it is centred.
    int x = rightAligned ? dlg.right - rowWidth - 16 : (dlg.right - rowWidth) / 2;
    for (int w : in.buttonWidths) {
        out.buttons.push_back({x, rowTop, x + w, rowTop + metrics.buttonHeight});
        x += w + kButtonGap;
    }
    const int rowRight = out.buttons.empty() ? 0 : out.buttons.back().right;

    const int checkTop = rowTop + metrics.buttonHeight + 12;
    out.checkBox = {17, checkTop, 17 + checkWidth, checkTop + metrics.checkHeight};
    // The dialog is finally widened to hold the check box plus its 17-pixel left offset and the
    // last button plus 16 pixels.
    dlg.bottom = out.checkBox.bottom + 8;
    dlg.right = std::max(dlg.right, checkWidth + 17);
    dlg.right = std::max(dlg.right, rowRight + 16);
    return out;
}

DluRect ToDialogUnits(const PixelRect& r, int bx, int by)
{
    DluRect d;
    // Integer division truncates: a left edge of 16 pixels with a base unit of 8 becomes 8 dialog
    // units.
    d.x = static_cast<int16_t>(r.left * 4 / bx);
    d.y = static_cast<int16_t>(r.top * 8 / by);
    d.cx = static_cast<int16_t>(r.width() * 4 / bx);
    d.cy = static_cast<int16_t>(r.height() * 8 / by);
    return d;
}
