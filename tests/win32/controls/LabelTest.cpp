/*
 * Tests the label control by subclassing static windows of the host dialog and checking what it
 * paints. Output is captured either from the screen or through WM_PRINTCLIENT into a memory DC.
 * Every test gets a freshly created host from SetUp; Screen finishes pending paints before
 * capturing, and HideAllBut and Place clear and size the area a label is tested in. Pixel
 * predicates and CountRuns turn a capture into counts, ink bounds and bands that are compared with
 * expected geometry. The real-input tests move and click the actual pointer and are skipped
 * without xdotool; the last test repeats a create, configure, paint and destroy cycle and checks
 * that the GDI object count does not grow.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/GradientBands.h"
#include "controls/Label.h"
#include "tests/win32/controls/ControlsHost.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/controls/PixelCapture.h"
#include "tests/win32/controls/RealInput.h"
#include "tests/win32/controls/RecordingHost.h"

namespace {

// Used as backgrounds, foregrounds and as the fill of the memory DC for PrintClient captures.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Each channel must be at least 192, so grey antialiased edges of white text still count: RGB(200,
// 200, 200) is whitish, RGB(255, 255, 150) is not.
bool Whitish(COLORREF c)
{
    return GetRValue(c) >= 192 && GetGValue(c) >= 192 && GetBValue(c) >= 192;
}
// The channel sum must exceed 90: RGB(31, 30, 30) counts as ink, RGB(30, 30, 30) does not, so
// near-black noise on a black background is ignored.
bool Inked(COLORREF c)  // anything but a black background
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c) > 90;
}
// Red must exceed green by more than 60, whatever blue is; white text is never reddish, which
// keeps a red embossed copy apart from it.
bool Reddish(COLORREF c)
{
    return GetRValue(c) > GetGValue(c) + 60;
}

class LabelTest : public testing::Test {
protected:
    // A failed ASSERT here stops the test before its body runs; pumping lets the first paints of
    // the new host finish before any capture.
    void SetUp() override
    {
        ASSERT_TRUE(host.Create());
        PumpMessages();
    }

    // What the label shows on the screen once every pending paint is done.
    PixelImage Screen(HWND label)
    {
        ::UpdateWindow(host.Hwnd());
        // UpdateWindow paints the host at once; pumping then handles the paints still queued for
        // its children.
        PumpMessages();
        return CaptureClient(label);
    }

    // Leaves only `keep` visible, so nothing else draws into the area it is moved to.
    void HideAllBut(HWND keep)
    {
        // Visits the host's direct children in z-order.
        for (HWND child = ::GetWindow(host.Hwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (child != keep) ::ShowWindow(child, SW_HIDE);
        }
    }

    // Grows the host window, never shrinks it, when the label would extend past the host's client
    // area, adding 10 pixels beyond the label. Example: client 200 x 100, label at (10, 10) sized
    // 210 x 40, so 220 > 200 and the window becomes 230 wide, keeping height 100.
    void Place(HWND label, int x, int y, int width, int height)
    {
        RECT host{};
        ::GetClientRect(this->host.Hwnd(), &host);
        if (host.right < x + width || host.bottom < y + height) {
            ::SetWindowPos(this->host.Hwnd(), nullptr, 0, 0, std::max<LONG>(host.right, x + width + 10),
                           std::max<LONG>(host.bottom, y + height + 10), SWP_NOMOVE | SWP_NOZORDER);
        }
        ::SetWindowPos(label, nullptr, x, y, width, height, SWP_NOZORDER);
    }

    // Records the notifications and button-downs it receives, which the click tests read.
    RecordingHost host;
};

TEST_F(LabelTest, NewLabelDrawsWhiteTextOverItsParentInTheControlsFont)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    // The font the dialog gave the static, read before subclassing, for comparison with the font
    // the label builds.
    LOGFONTW control{};
    ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof(control), &control);

    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    LOGFONTW drawn{};
    ASSERT_TRUE(::GetObjectW(label.GetFont(), sizeof(drawn), &drawn));
    EXPECT_STREQ(drawn.lfFaceName, control.lfFaceName);
    EXPECT_EQ(drawn.lfHeight, control.lfHeight);
    EXPECT_EQ(drawn.lfWeight, control.lfWeight);

    label.SetCaption(L"8888");
    const PixelImage image = Screen(hwnd);
    ASSERT_GT(image.width, 0);
    // More than ten whitish pixels show that the caption was drawn in white.
    EXPECT_GT(image.Count(Whitish), 10);
    // No background of its own: the parent's colour all round the text.
    EXPECT_GT(image.Count(host.Background()), image.width * image.height / 2);
    EXPECT_EQ(image.At(image.width - 1, image.height - 1), host.Background());
    // The grey an opaque label uses by default must not appear, nor the static's face colour.
    EXPECT_EQ(image.Count(RGB(0x7E, 0x7E, 0x7E)), 0);
    EXPECT_EQ(image.Count(::GetSysColor(COLOR_BTNFACE)), 0);
}

// The readouts' texts are set with the plain window-text function.
TEST_F(LabelTest, NewTextReplacesTheOldOneOverTheParentsBackground)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    ::SetWindowTextW(hwnd, L"");
    const PixelImage empty = Screen(hwnd);
    // An empty caption leaves every pixel in the parent's colour; this capture is the reference
    // for the later empty caption.
    EXPECT_EQ(empty.Count(host.Background()), empty.width * empty.height);

    ::SetWindowTextW(hwnd, L"8888");
    // At once, before any paint message: the label's own look, not the static's.
    PixelImage image = CaptureClient(hwnd);
    EXPECT_GT(image.Count(Whitish), 10);
    EXPECT_EQ(image.Count(::GetSysColor(COLOR_BTNFACE)), 0);

    ::SetWindowTextW(hwnd, L"1");
    image = Screen(hwnd);
    EXPECT_GT(image.Count(Whitish), 0);
    ::SetWindowTextW(hwnd, L"");
    // Back to an empty caption the pixels match the reference exactly, so no trace of the old text
    // remains.
    EXPECT_EQ(Screen(hwnd).pixels, empty.pixels);

    // A hidden label stays hidden.
    ::ShowWindow(hwnd, SW_HIDE);
    ::SetWindowTextW(hwnd, L"30");
    // Setting the text must not show the window, yet the text is still stored.
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_EQ(label.GetWindowText(), L"30");
}

// Enabling or disabling the label's window must not bring back the static's own look
// (a face-coloured box), which the static paints straight onto the screen.
TEST_F(LabelTest, EnablingOrDisablingTheWindowKeepsTheLabelsLook)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetCaption(L"8888");
    const PixelImage before = Screen(hwnd);
    ASSERT_GT(before.Count(Whitish), 10);
    // Disables, then enables again; the capture straight after the call and the one after all
    // paints must both match the original look.
    for (const BOOL enable : {FALSE, TRUE}) {
        ::EnableWindow(hwnd, enable);
        EXPECT_EQ(CaptureClient(hwnd).pixels, before.pixels) << enable;
        EXPECT_EQ(Screen(hwnd).pixels, before.pixels) << enable;
    }
}

TEST_F(LabelTest, OpaqueLabelPaintsItsBackgroundAndTheSameThroughPrintClient)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetCaption(L"30").SetSeeThrough(false);
    // Even an opaque label keeps WS_EX_TRANSPARENT in its extended style.
    EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);

    // Until a background is chosen, the default grey.
    PixelImage image = Screen(hwnd);
    EXPECT_EQ(image.At(0, 0), RGB(0x7E, 0x7E, 0x7E));
    EXPECT_EQ(image.Count(host.Background()), 0);

    // Green, no gradient, yellow text; the lambda below counts yellow pixels (red and green above
    // 200, blue below 60).
    label.SetBackground(RGB(0, 128, 0), kBlack, kGradientNone).SetForeground(RGB(255, 255, 0));
    image = Screen(hwnd);
    EXPECT_EQ(image.At(0, 0), RGB(0, 128, 0));
    EXPECT_EQ(image.At(image.width - 1, image.height - 1), RGB(0, 128, 0));
    EXPECT_GT(image.Count([](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 60; }),
              5);
    EXPECT_EQ(image.Count(host.Background()), 0);

    // One paint function: what WM_PRINTCLIENT paints into a memory DC is what is on
    // the screen, whatever was in the DC before.
    EXPECT_EQ(PrintClient(hwnd, RGB(1, 2, 3)).pixels, image.pixels);

    // And a see-through label painted into a DC leaves the DC's background.
    label.SetSeeThrough(true);
    // RGB(1, 2, 3) is the fill the label would never paint, so finding it shows that the
    // see-through label left the DC untouched there.
    const PixelImage printed = PrintClient(hwnd, RGB(1, 2, 3));
    EXPECT_EQ(printed.At(0, 0), RGB(1, 2, 3));
    EXPECT_GT(printed.Count(RGB(1, 2, 3)), printed.width * printed.height / 2);
}

// Runs of equal colour along one line of pixels: their count and where the last begins.
struct Runs {
    int count = 0;
    int lastStart = 0;
};
// Walks a row when alongRow (line is then y) or a column (line is then x); a run starts at index 0
// and wherever the colour differs from the previous pixel. Example: A A B B B C gives count 3,
// lastStart 5.
Runs CountRuns(const PixelImage& image, bool alongRow, int line)
{
    Runs runs;
    const int length = alongRow ? image.width : image.height;
    COLORREF previous = 0;
    for (int i = 0; i < length; ++i) {
        const COLORREF c = alongRow ? image.At(i, line) : image.At(line, i);
        if (i == 0 || c != previous) {
            ++runs.count;
            runs.lastStart = i;
        }
        previous = c;
    }
    return runs;
}

TEST_F(LabelTest, GradientPaintsOneBandPerPixelUpToAHundredAndTheLastToTheEdge)
{
    struct Case {
        int mode;
        int width;
        int height;
        // Expected number of runs along the gradient's direction, and where the last run begins.
        int bands;
        int lastBandStart;
    };
    // Bands are the extent divided by the band count, rounded down, with the last band taking the
    // remainder: 210 / 40 = 5, so the last starts at 39 * 5 = 195; 60 / 10 = 6, last at 54.
    const Case cases[] = {
        {kGradientTopToBottom, 40, 150, 100, 99},  // 99 one-pixel bands, the last rows 99..149
        {kGradientTopToBottom, 40, 30, 30, 29},
        {kGradientLeftToRight, 210, 40, 40, 195},  // 5-pixel bands, the last 15 wide
        {kGradientLeftToRight, 60, 10, 10, 54},
    };
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    // Other children are hidden so that none of them overlaps the label as it is moved and
    // resized.
    HideAllBut(hwnd);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    // No caption, so text cannot split a band into extra runs.
    label.SetCaption(L"").SetSeeThrough(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.width << " x " << c.height);
        Place(hwnd, 10, 10, c.width, c.height);
        // Black to red, so the first band is black, as checked below.
        label.SetBackground(kBlack, RGB(255, 0, 0), c.mode);
        const PixelImage image = Screen(hwnd);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        const bool leftToRight = c.mode == kGradientLeftToRight;
        // Counts runs along the first row or column in the gradient's direction.
        const Runs runs = CountRuns(image, leftToRight, 0);
        EXPECT_EQ(runs.count, c.bands);
        EXPECT_EQ(runs.lastStart, c.lastBandStart);
        EXPECT_EQ(image.At(0, 0), kBlack);
        // Each band is one colour across the whole label, edge rows and columns included.
        const int across = leftToRight ? c.height : c.width;
        for (int line : {0, across / 2, across - 1}) {
            SCOPED_TRACE(line);
            for (int i = 0; i < (leftToRight ? c.width : c.height); ++i) {
                const COLORREF first = leftToRight ? image.At(i, 0) : image.At(0, i);
                const COLORREF here = leftToRight ? image.At(i, line) : image.At(line, i);
                ASSERT_EQ(here, first) << "at " << i;
            }
        }
    }
}

TEST_F(LabelTest, CentredImageStyleCentresOneLineBothWaysAndLineBreaksOnlyAcross)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL_CENTRE);
    HideAllBut(hwnd);
    // With a 120 x 90 label the centre is (60, 45).
    Place(hwnd, 10, 10, 120, 90);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetSeeThrough(false).SetBackground(kBlack, kBlack, kGradientNone);

    label.SetCaption(L"mid");
    RECT ink = Screen(hwnd).Bounds(Inked);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 45, 2);
    // Height of one line of ink, used below to tell that two lines were drawn.
    const LONG lineInk = ink.bottom - ink.top;

    label.SetCaption(L"top\r\nline");
    ink = Screen(hwnd).Bounds(Inked);
    ASSERT_LT(ink.left, ink.right);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 3);
    EXPECT_LT(ink.top, 8);                           // from the top, not centred
    EXPECT_GT(ink.bottom - ink.top, 3 * lineInk / 2);  // and both lines shown
}

// Whatever the background, the text is hidden for the first 500 ms, shown for the
// next 500, and so on; stopping the blink leaves it shown.
TEST_F(LabelTest, BlinkingTextIsHiddenInTheFirstPhaseWhateverTheBackground)
{
    struct Case {
        const char* name;
        bool seeThrough;
        int gradientMode;
    };
    const Case cases[] = {{"see-through", true, kGradientNone},
                          {"solid", false, kGradientNone},
                          {"gradient", false, kGradientTopToBottom}};
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLabel label;
        ASSERT_TRUE(label.SubclassWindow(hwnd));
        // Dark blue and dark red, so blank and shown images differ in every case.
        label.SetSeeThrough(c.seeThrough).SetBackground(RGB(0, 0, 90), RGB(90, 0, 0), c.gradientMode);
        label.SetCaption(L"");
        const std::vector<COLORREF> blank = Screen(hwnd).pixels;
        label.SetCaption(L"8888");
        const std::vector<COLORREF> shown = Screen(hwnd).pixels;
        // Text must be visible, or hidden and shown could not be told apart.
        ASSERT_NE(shown, blank);

        const ULONGLONG start = ::GetTickCount64();
        label.BlinkText(true);
        // Hidden at once (read without pumping, so a late tick cannot show it yet).
        EXPECT_EQ(CaptureClient(hwnd).pixels, blank);
        // Waits for the text to come back, no earlier than 450 ms, which leaves 50 ms slack on the
        // 500 ms phase.
        ASSERT_TRUE(PumpUntil([&] { return Screen(hwnd).pixels == shown; }, 3000));
        EXPECT_GE(::GetTickCount64() - start, 450u);
        // Hidden again after the second phase, at 950 ms or later.
        ASSERT_TRUE(PumpUntil([&] { return Screen(hwnd).pixels == blank; }, 3000));
        EXPECT_GE(::GetTickCount64() - start, 950u);

        label.BlinkText(false);
        // Turning the blink off shows the text at once.
        EXPECT_EQ(Screen(hwnd).pixels, shown);
        // 1200 ms covers more than two phases, long enough to see any tick that still fires.
        PumpFor(1200);
        EXPECT_EQ(Screen(hwnd).pixels, shown);

        // Stopping a background blink stops the timer too, and nothing stays hidden.
        label.BlinkText(true);
        label.BlinkBackground(false);
        EXPECT_EQ(Screen(hwnd).pixels, shown);
        // Unsubclassed so that the next case's label can subclass the same window.
        label.UnsubclassWindow();
    }
}

TEST_F(LabelTest, EmbossedCopyLiesOnTopOnePixelAway)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetSeeThrough(false).SetBackground(kBlack, kBlack, kGradientNone).SetForeground(kWhite);
    // Black background, white text and a red emboss colour, so each copy of the text can be found
    // by colour.
    label.SetEmbossColor(RGB(255, 0, 0)).SetCaption(L"HH");
    // Ink bounds of the white text alone, before embossing.
    const RECT plain = PrintClient(hwnd, kBlack).Bounds(Inked);
    ASSERT_LT(plain.left, plain.right);

    for (const bool downRight : {true, false}) {
        SCOPED_TRACE(downRight ? "down-right" : "up-left");
        label.SetEmbossed(true, downRight);
        const PixelImage image = PrintClient(hwnd, kBlack);
        const RECT ink = image.Bounds(Inked);
        const RECT red = image.Bounds(Reddish);
        const int d = downRight ? 1 : -1;
        // The red copy is the plain text moved by one pixel, drawn over the white one.
        EXPECT_EQ(red.left, plain.left + d);
        EXPECT_EQ(red.top, plain.top + d);
        EXPECT_EQ(red.right, plain.right + d);
        EXPECT_EQ(red.bottom, plain.bottom + d);
        // The ink as a whole spans both copies: leftmost left and lowest bottom of the two.
        EXPECT_EQ(ink.left, std::min(plain.left, red.left));
        EXPECT_EQ(ink.bottom, std::max(plain.bottom, red.bottom));
        EXPECT_GT(image.Count(Whitish), 0);
    }
    label.SetEmbossed(false, true);
    // Turning the emboss off leaves no red at all.
    EXPECT_EQ(PrintClient(hwnd, kBlack).Count(Reddish), 0);
}

TEST_F(LabelTest, RotatedTextRunsUpFromTheMiddle)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    HideAllBut(hwnd);
    Place(hwnd, 10, 10, 60, 140);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetSeeThrough(false).SetBackground(kBlack, kBlack, kGradientNone).SetTypeface(L"Tahoma", ANSI_CHARSET);
    label.SetCaption(L"Rotated").SetAngle(90, true);
    LOGFONTW font{};
    ASSERT_TRUE(::GetObjectW(label.GetFont(), sizeof(font), &font));
    // Escapement and orientation are in tenths of a degree: 900 is 90 degrees.
    EXPECT_EQ(font.lfEscapement, 900);
    EXPECT_EQ(font.lfOrientation, 900);

    const RECT ink = Screen(hwnd).Bounds(Inked);
    ASSERT_LT(ink.top, ink.bottom);
    // Ink more than twice as tall as wide shows that the text runs vertically.
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    // The baseline starts at the middle and the letters stand to its left.
    EXPECT_NEAR(ink.bottom, 70, 2);
    EXPECT_LE(ink.right, 30 + 4);
    EXPECT_GE(ink.right, 30 - 2);

    // Back to level text, with the second argument false.
    label.SetAngle(0, false);
    const RECT flat = Screen(hwnd).Bounds(Inked);
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
    EXPECT_LT(flat.top, 20);  // drawn in the rectangle from the top, as a plain label
}

TEST_F(LabelTest, FontSettersRebuildTheFontTheLabelDrawsWith)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    label.SetSeeThrough(false).SetBackground(kBlack, kBlack, kGradientNone).SetCaption(L"8");
    // Ink of "8" in the dialog's font, for comparing heights with the larger font.
    const RECT small = Screen(hwnd).Bounds(Inked);

    label.SetTypeface(L"Tahoma", ANSI_CHARSET).SetPointSize(14).SetBold(true).SetItalic(true).SetUnderlined(true);
    LOGFONTW font{};
    ASSERT_TRUE(::GetObjectW(label.GetFont(), sizeof(font), &font));
    CClientDC screen(nullptr);
    // A negative height asks for the character height; 14 points at 96 dpi is MulDiv(14, 96, 72) =
    // 19 (18.67 rounded), so -19.
    EXPECT_EQ(font.lfHeight, -::MulDiv(14, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72));
    // A width of 0 lets the font mapper pick the width that matches the height.
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfItalic);
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    const RECT large = Screen(hwnd).Bounds(Inked);
    EXPECT_GT(large.bottom - large.top, small.bottom - small.top);

    label.SetBold(false).SetItalic(false).SetUnderlined(false);
    ASSERT_TRUE(::GetObjectW(label.GetFont(), sizeof(font), &font));
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_FALSE(font.lfItalic);
    EXPECT_FALSE(font.lfUnderline);

    // A face name is cut to what the font record holds.
    label.SetTypeface(L"A face name well beyond thirty-one characters", DEFAULT_CHARSET);
    // The face name field holds 32 characters including the terminator, so 31 are kept.
    EXPECT_STREQ(label.GetLogFont().lfFaceName, L"A face name well beyond thirty-");
}

TEST_F(LabelTest, SunkenEdgeAndBorderChangeTheFrame)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    // Client area before any frame is added, for comparison below.
    const RECT plain = label.GetClientRect();
    struct Case {
        const char* name;
        // Pointer to the setter under test, so both frames share one loop.
        CLabel& (CLabel::*set)(bool);
        int styleIndex;
        LONG bit;
    };
    const Case cases[] = {{"sunken edge", &CLabel::SetSunkenEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
                          {"thin border", &CLabel::SetThinBorder, GWL_STYLE, WS_BORDER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (label.*c.set)(true);
        EXPECT_TRUE(::GetWindowLongW(hwnd, c.styleIndex) & c.bit);
        const RECT framed = label.GetClientRect();
        // A frame takes room from the client area, so both right and bottom shrink.
        EXPECT_LT(framed.right, plain.right);
        EXPECT_LT(framed.bottom, plain.bottom);
        (label.*c.set)(false);
        EXPECT_FALSE(::GetWindowLongW(hwnd, c.styleIndex) & c.bit);
        // Removing the frame gives back the full client area.
        EXPECT_EQ(label.GetClientRect().right, plain.right);
        EXPECT_EQ(label.GetClientRect().bottom, plain.bottom);
    }
}

class LabelRealInputTest : public LabelTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp skips the test body too; the host is then never created.
        if (!XdotoolAvailable()) GTEST_SKIP() << "needs xdotool and an X display";
        LabelTest::SetUp();
    }
    // Clicks the middle of the window with real input.
    bool Click(HWND hwnd) { return ClickAt(CentreOf(hwnd)); }
};

TEST_F(LabelRealInputTest, ClickNotifiesTheParentOnlyWhenTheLabelTakesClicks)
{
    const HWND hwnd = host.Item(IDC_HOST_LABEL1);  // no SS_NOTIFY in the template
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    // In this setting the click passes through to the host, which counts a button-down and
    // receives no notification.
    label.SetClickAction(false, true);
    ASSERT_TRUE(Click(hwnd));
    EXPECT_TRUE(PumpUntil([&] { return host.buttonDowns == 1; }, 3000));
    EXPECT_TRUE(host.notifications.empty());

    label.SetClickAction(true, true);
    // Taking clicks adds SS_NOTIFY, which the template lacks.
    EXPECT_TRUE(::GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY);
    ASSERT_TRUE(Click(hwnd));
    ASSERT_TRUE(PumpUntil([&] { return !host.notifications.empty(); }, 3000));
    // Pumping 200 ms more gives a duplicate notification time to arrive before the count is
    // checked.
    PumpFor(200);
    ASSERT_EQ(host.notifications.size(), 1u);
    const RecordingHost::Notification& n = host.notifications[0];
    EXPECT_EQ(n.code, NM_LABEL_CLICKED);
    // The notification code is fixed at 0x8200.
    EXPECT_EQ(n.code, 0x8200u);
    EXPECT_EQ(n.from, hwnd);
    EXPECT_EQ(n.id, static_cast<UINT_PTR>(IDC_HOST_LABEL1));
    // wParam carries the control's identifier as well.
    EXPECT_EQ(n.wParam, static_cast<WPARAM>(IDC_HOST_LABEL1));
    // The second click went to the label, so the host still counts one button-down.
    EXPECT_EQ(host.buttonDowns, 1);
    SaveScreenshot("label-click");
}

TEST_F(LabelRealInputTest, ClickWithoutNotificationOpensTheTextWithTheShell)
{
    // A command script that leaves a file beside itself when the shell opens it.
    wchar_t folder[MAX_PATH]{};
    ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0u);
    // The script and the file it writes both live in the temporary folder.
    const std::wstring script = std::wstring(folder) + L"vantrel-label-open.cmd";
    const std::wstring opened = std::wstring(folder) + L"vantrel-label-opened.txt";
    ::DeleteFileW(opened.c_str());
    {
        // Closing the stream at the end of the scope flushes the script before the click.
        std::ofstream out(script.c_str());
        out << "@echo opened> \"%~dp0vantrel-label-opened.txt\"\r\n";
    }

    const HWND hwnd = host.Item(IDC_HOST_LABEL_NOTIFY);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(hwnd));
    // The caption is the script's path, which the click hands to the shell to open.
    label.SetClickAction(true, false).SetCaption(script.c_str());
    ASSERT_TRUE(Click(hwnd));
    EXPECT_TRUE(
        PumpUntil([&] { return ::GetFileAttributesW(opened.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
    EXPECT_TRUE(host.notifications.empty());
    ::DeleteFileW(opened.c_str());
    ::DeleteFileW(script.c_str());
}

TEST_F(LabelRealInputTest, HoverCursorShowsOverAClickableLabel)
{
    const HCURSOR cross = ::LoadCursorW(nullptr, IDC_CROSS);
    const HWND notify = host.Item(IDC_HOST_LABEL_NOTIFY);
    const HWND plain = host.Item(IDC_HOST_LABEL1);
    CLabel label;
    ASSERT_TRUE(label.SubclassWindow(notify));
    label.SetHoverCursor(cross);
    CLabel other;
    ASSERT_TRUE(other.SubclassWindow(plain));

    // Starting from a neutral spot on the host makes sure the cursor is not already the cross.
    ASSERT_TRUE(MouseMoveTo(NeutralSpotOf(host.Hwnd())));
    PumpFor(100);
    EXPECT_NE(::GetCursor(), cross);
    ASSERT_TRUE(MouseMoveTo(CentreOf(notify)));
    EXPECT_TRUE(PumpUntil([&] { return ::GetCursor() == cross; }, 3000));
    // A label that lets clicks through never sees the pointer.
    other.SetHoverCursor(cross);
    ASSERT_TRUE(MouseMoveTo(CentreOf(plain)));
    EXPECT_TRUE(PumpUntil([&] { return ::GetCursor() != cross; }, 3000));

    // A null cursor removes the hover cursor.
    label.SetHoverCursor(nullptr);
    ASSERT_TRUE(MouseMoveTo(CentreOf(notify)));
    PumpFor(300);
    EXPECT_NE(::GetCursor(), cross);
}

TEST_F(LabelTest, ScreenshotOfLabelLooks)
{
    // Hides every child, so only the labels shown below appear in the screenshot.
    for (HWND child = ::GetWindow(host.Hwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::ShowWindow(child, SW_HIDE);
    }
    struct Look {
        int id;
        RECT place;
        // Captureless lambdas convert to this plain function pointer.
        void (*configure)(CLabel&);
    };
    const Look looks[] = {
        {IDC_HOST_LABEL1, {10, 10, 150, 50},
         [](CLabel& l) { l.SetCaption(L"Plain 30").SetTypeface(L"Tahoma", ANSI_CHARSET).SetPointSize(14); }},
        {IDC_HOST_LABEL2, {160, 10, 300, 50},
         [](CLabel& l) {
             l.SetSeeThrough(false).SetBackground(RGB(0, 0, 0), RGB(0, 200, 255), kGradientLeftToRight);
             l.SetCaption(L"Gradient 1");
         }},
        {IDC_HOST_LABEL_CENTRE, {10, 60, 150, 100},
         [](CLabel& l) {
             l.SetSeeThrough(false).SetBackground(RGB(80, 0, 0), RGB(255, 200, 0), kGradientTopToBottom);
             l.SetForeground(RGB(0, 0, 0)).SetEmbossed(true, true).SetEmbossColor(RGB(255, 255, 255));
             l.SetCaption(L"Embossed").SetPointSize(14).SetBold(true);
         }},
        {IDC_HOST_SLIDER1, {160, 60, 300, 100},
         [](CLabel& l) {
             l.SetSeeThrough(false).SetBackground(RGB(40, 40, 40), 0, kGradientNone).SetSunkenEdge(true);
             l.SetForeground(RGB(7, 205, 255)).SetCaption(L"Sunken, solid");
         }},
        {IDC_HOST_LABEL_NOTIFY, {320, 10, 380, 200},
         [](CLabel& l) {
             l.SetSeeThrough(false).SetBackground(RGB(40, 40, 40), 0, kGradientNone).SetThinBorder(true);
             l.SetCaption(L"Rotated 90").SetAngle(90, true);
         }},
    };
    // The labels live until the test ends, so their subclasses stay in place for the screenshot
    // and the checks.
    CLabel labels[std::size(looks)];
    for (size_t i = 0; i < std::size(looks); ++i) {
        const HWND hwnd = host.Item(looks[i].id);
        ASSERT_TRUE(labels[i].SubclassWindow(hwnd));
        const RECT& r = looks[i].place;
        Place(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top);
        ::ShowWindow(hwnd, SW_SHOW);
        looks[i].configure(labels[i]);
    }
    SaveScreenshot("labels");
    for (size_t i = 0; i < std::size(looks); ++i) {
        // Each label must show some ink where it was placed.
        EXPECT_GT(Screen(host.Item(looks[i].id)).Count(Inked), 0) << i;
    }
}

TEST_F(LabelTest, CreatingPaintingAndDestroyingLeaksNoGdiObject)
{
    auto cycle = [&] {
        // A new static window each cycle, given the host's font.
        const HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"30", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10, 80, 30,
                                            host.Hwnd(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(hwnd, WM_SETFONT, ::SendMessageW(host.Hwnd(), WM_GETFONT, 0, 0), FALSE);
        {
            CLabel label;
            label.SubclassWindow(hwnd);
            // Exercises the font rebuild, embossing, gradient, blink timer, a repaint, a change of
            // angle, a system colour change and a print.
            label.SetPointSize(12).SetBold(true).SetForeground(RGB(255, 255, 0)).SetEmbossed(true, false);
            label.SetSeeThrough(false).SetBackground(RGB(10, 20, 30), RGB(200, 100, 0), kGradientTopToBottom);
            label.BlinkText(true);
            ::UpdateWindow(hwnd);
            label.SetBackground(RGB(0, 0, 0), 0, kGradientNone).SetAngle(45, true);
            ::SendMessageW(hwnd, WM_SYSCOLORCHANGE, 0, 0);
            PrintClient(hwnd, kBlack);
            ::DestroyWindow(hwnd);
        }
    };
    // One warm-up cycle, then 1000 counted cycles, so leaking even one object per cycle would show
    // as a count of 1000 or more.
    EXPECT_EQ(GdiObjectsLeakedByRepeating(cycle, 1000), 0);
}

}  // namespace
