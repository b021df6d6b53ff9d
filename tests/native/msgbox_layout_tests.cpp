/*
 * Checks the integer arithmetic behind the message box layout: rounded scaling, timeout clamping,
 * metrics derived from the base units, message width limits, and the full placement of icon,
 * message, buttons, check box and dialog. FixedForm builds one baseline input, and each BoxLayout
 * test changes one option or field so its rectangles can be compared with the classic one-line
 * result. The last test converts pixel rectangles into dialog units.
 */
#include "msgbox/BoxLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(MulDivRounded, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDivRounded(38, 7, 4), 67);   // 66.5
    EXPECT_EQ(MulDivRounded(13, 9, 4), 29);   // 29.25
    EXPECT_EQ(MulDivRounded(-5, 3, 2), -8);   // -7.5
    // The sign follows the product over the divisor, so a negative divisor rounds the same way a
    // negative factor does: 15 / -2 = -7.5 gives -8.
    EXPECT_EQ(MulDivRounded(5, 3, -2), -8);
    // A zero divisor returns -1 instead of dividing.
    EXPECT_EQ(MulDivRounded(1, 1, 0), -1);
}

TEST(ClampBoxSeconds, ThousandOrMoreMeansTen)
{
    EXPECT_EQ(ClampBoxSeconds(0), 0);
    EXPECT_EQ(ClampBoxSeconds(999), 999);
    // Every value from 1000 upward becomes 10, while anything below passes through unchanged,
    // including 0.
    EXPECT_EQ(ClampBoxSeconds(1000), 10);
    EXPECT_EQ(ClampBoxSeconds(50000), 10);
}

TEST(BoxMetrics, VistaLookWidensAndHeightensButtons)
{
    const BoxMetrics classic = ComputeBoxMetrics(8, 16, false);
    EXPECT_EQ(classic.buttonWidth, 76);
    EXPECT_EQ(classic.buttonHeight, 24);
    EXPECT_EQ(classic.countdownAllowance, 26);
    EXPECT_EQ(classic.checkHeight, 20);
    // The Vista look changes only the button size, 76 x 24 to 88 x 26; the check box height stays
    // 20 in both.
    const BoxMetrics vista = ComputeBoxMetrics(8, 16, true);
    EXPECT_EQ(vista.buttonWidth, 88);
    EXPECT_EQ(vista.buttonHeight, 26);
    EXPECT_EQ(vista.checkHeight, 20);
}

TEST(CaptionWidth, AtLeastAButtonPlusCountdownRoom)
{
    const BoxMetrics m = ComputeBoxMetrics(8, 16, false);
    // A short caption is raised to one button width, 76; with the countdown flag the floor becomes
    // 76 plus the 26 allowance, which is 102.
    EXPECT_EQ(CaptionWidth(15, m, false), 76);
    // A caption wider than the button is padded by 20, so 100 becomes 120.
    EXPECT_EQ(CaptionWidth(100, m, false), 120);
    EXPECT_EQ(CaptionWidth(15, m, true), 102);
}

TEST(MessageWidthLimit, NarrowWinsOverVistaAndIconIsTakenOff)
{
    // The icon width is passed in so the limit can account for it; when both flags are set, the
    // narrow limit of 378 applies, not the Vista one.
    EXPECT_EQ(MessageWidthLimit(1280, 0, 32), 672);
    EXPECT_EQ(MessageWidthLimit(1280, kBoxOptionVistaLook, 32), 582);
    EXPECT_EQ(MessageWidthLimit(1280, kBoxOptionNarrow, 32), 378);
    EXPECT_EQ(MessageWidthLimit(1280, kBoxOptionNarrow | kBoxOptionVistaLook, 32), 378);
}

// Base units 8 x 16, a 32 x 32 icon, "OK" 76 wide, the check box caption 120.
LayoutInput FixedForm(uint32_t options, int textHeight)
{
    LayoutInput in;
    in.baseUnitX = 8;
    in.baseUnitY = 16;
    in.options = options;
    in.textWidth = 300;
    in.textHeight = textHeight;
    in.lineHeight = 13;
    in.hasIcon = true;
    in.iconWidth = 32;
    in.iconHeight = 32;
    // Vista forms also get a background and the wider 88-pixel button, to match what
    // ComputeBoxMetrics gives for that look.
    const bool vista = (options & kBoxOptionVistaLook) != 0;
    in.hasBackground = vista;
    in.buttonWidths = {vista ? 88 : 76};
    in.checkCaptionWidth = 120;
    return in;
}

TEST(BoxLayout, ClassicOneLineCentresTheButtonUnderTheMessage)
{
    const BoxLayout l = ComputeBoxLayout(FixedForm(0, 13));
    EXPECT_EQ(l.message, (PixelRect{56, 16, 368, 42}));
    ASSERT_TRUE(l.hasIcon);
    EXPECT_EQ(l.icon, (PixelRect{8, 8, 42, 42}));
    ASSERT_EQ(l.buttons.size(), 1u);
    // The button is centred in the 376-wide dialog: (376 - 76) / 2 = 150. Its top is 14 below the
    // message bottom of 42.
    EXPECT_EQ(l.buttons[0], (PixelRect{150, 56, 226, 80}));
    EXPECT_EQ(l.checkBox, (PixelRect{17, 92, 157, 112}));
    EXPECT_EQ(l.dialog, (PixelRect{0, 0, 376, 120}));
}

TEST(BoxLayout, RightAlignOptionPutsTheButton16PixelsFromTheRightEdge)
{
    const BoxLayout l = ComputeBoxLayout(FixedForm(kBoxOptionRightAlign, 13));
    // 376 - 16 - 76 = 284, and the dialog width is the same as in the centred case.
    EXPECT_EQ(l.buttons[0], (PixelRect{284, 56, 360, 80}));
    EXPECT_EQ(l.dialog, (PixelRect{0, 0, 376, 120}));
}

TEST(BoxLayout, ClassicSeveralLinesKeepTheTopAndPushTheButtonsDown)
{
    const BoxLayout l = ComputeBoxLayout(FixedForm(0, 52));
    // Four lines make the message 39 pixels taller, and the button keeps its 14-pixel gap: 81 + 14
    // = 95.
    EXPECT_EQ(l.message, (PixelRect{56, 16, 368, 81}));
    EXPECT_EQ(l.buttons[0].top, 95);
}

TEST(BoxLayout, VistaOneLineKeepsTopAt32AndRightAlignsTheButton)
{
    const BoxLayout l = ComputeBoxLayout(FixedForm(kBoxOptionVistaLook, 13));
    EXPECT_EQ(l.icon, (PixelRect{24, 24, 58, 58}));
    EXPECT_EQ(l.message, (PixelRect{72, 32, 384, 74}));
    // The button is right-aligned 16 pixels from the 408-wide dialog edge, 392 - 88 = 304, even
    // without the right-align option.
    EXPECT_EQ(l.buttons[0], (PixelRect{304, 88, 392, 114}));
    EXPECT_EQ(l.checkBox, (PixelRect{17, 126, 157, 146}));
    EXPECT_EQ(l.dialog, (PixelRect{0, 0, 408, 154}));
}

TEST(BoxLayout, VistaSeveralLinesMoveUpToTheIconTop)
{
    const BoxLayout l = ComputeBoxLayout(FixedForm(kBoxOptionVistaLook, 52));
    // With several lines, the Vista message moves up from 32 to the icon top at 24.
    EXPECT_EQ(l.message, (PixelRect{72, 24, 384, 105}));
    EXPECT_EQ(l.buttons[0].top, 119);
}

TEST(BoxLayout, WithoutIconTheMessageStaysLeftAndNoExtraGap)
{
    LayoutInput in = FixedForm(0, 13);
    in.hasIcon = false;
    const BoxLayout l = ComputeBoxLayout(in);
    EXPECT_FALSE(l.hasIcon);
    EXPECT_EQ(l.message, (PixelRect{16, 16, 328, 42}));
    // Without the icon the message starts at 16, and the button sits 5 below the message bottom
    // (42 to 47) instead of 14.
    EXPECT_EQ(l.buttons[0], (PixelRect{126, 47, 202, 71}));
    EXPECT_EQ(l.dialog.right, 328);
}

TEST(BoxLayout, WideCheckBoxCaptionWidensTheDialog)
{
    LayoutInput in = FixedForm(0, 13);
    in.hasIcon = false;
    in.textWidth = 50;
    in.checkCaptionWidth = 300;
    const BoxLayout l = ComputeBoxLayout(in);
    EXPECT_EQ(l.buttons[0].left, 130);
    // The check box spans its caption plus 20: 17 + 300 + 20 = 337. That becomes the dialog edge,
    // and the button is centred in it: (337 - 76) / 2 = 130.
    EXPECT_EQ(l.checkBox.right, 337);
    EXPECT_EQ(l.dialog.right, 337);
}

TEST(BoxLayout, SeveralButtonsSitSixPixelsApart)
{
    LayoutInput in = FixedForm(0, 13);
    in.hasIcon = false;
    in.textWidth = 100;
    in.buttonWidths = {76, 90, 80};
    const BoxLayout l = ComputeBoxLayout(in);
    ASSERT_EQ(l.buttons.size(), 3u);
    EXPECT_EQ(l.buttons[0].left, 16);
    // Each left edge is the previous right edge plus 6: 16 + 76 + 6 = 98 and 98 + 90 + 6 = 194.
    // The dialog ends 16 past the last button, 274 + 16 = 290.
    EXPECT_EQ(l.buttons[1].left, 98);
    EXPECT_EQ(l.buttons[2], (PixelRect{194, 47, 274, 71}));
    EXPECT_EQ(l.dialog.right, 290);
}

TEST(ToDialogUnits, DividesEachAxisAndTruncates)
{
    // X values scale by 4 over base unit X and Y values by 8 over base unit Y. Width and height
    // come from right minus left and bottom minus top, so 76 * 4 / 8 = 38 and 24 * 8 / 16 = 12.
    EXPECT_EQ(ToDialogUnits({150, 56, 226, 80}, 8, 16), (DluRect{75, 28, 38, 12}));
    // The results are truncated, not rounded: 13 * 8 / 15 = 6.93 becomes 6, and 17 * 8 / 15 = 9.07
    // becomes 9.
    EXPECT_EQ(ToDialogUnits({11, 13, 24, 30}, 7, 15), (DluRect{6, 6, 7, 9}));
}

}  // namespace
