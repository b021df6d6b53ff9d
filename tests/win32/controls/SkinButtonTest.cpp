/*
 * Tests a skinned push button that subclasses buttons of a recording host dialog, loads four state
 * bitmaps, and draws the state's bitmap, or the system button face when that bitmap did not load.
 * The fixture creates the host, `Attach` subclasses and skins a button, `Screen` lets pending
 * painting run and then captures the client pixels, and `Look` reads one pixel from that capture.
 * Each test needs `Attach` before it reads pixels. The real-input tests move the pointer and press
 * the mouse through xdotool, and they are skipped when it is missing.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SkinButtonFixtures.h"
#include "controls/SkinButton.h"
#include "tests/win32/controls/ControlsHost.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/controls/PixelCapture.h"
#include "tests/win32/controls/RealInput.h"
#include "tests/win32/controls/RecordingHost.h"

namespace {

// The colour expected wherever a state's bitmap did not load. It is read at each call, so it
// follows the current system colours.
COLORREF Face()
{
    return ::GetSysColor(COLOR_BTNFACE);
}

class SkinButtonTest : public testing::Test {
protected:
    // The host must exist and its start-up messages must be handled before a button is subclassed.
    // A failed create stops the test here.
    void SetUp() override
    {
        ASSERT_TRUE(host.Create());
        PumpMessages();
    }

    // Attaches `button` to the host's button `id` with the complete skin and no caption.
    void Attach(CxSkinButton& button, int id)
    {
        ASSERT_TRUE(button.SubclassDlgItem(id, host.Hwnd()));
        // With all four bitmaps loaded, `SetSkin` reports success. The empty caption keeps text
        // away from the pixels the tests read.
        EXPECT_TRUE(button.SetSkin(IDB_SKIN_NORMAL, IDB_SKIN_DOWN, IDB_SKIN_OVER, IDB_SKIN_DISABLED));
        button.SetWindowText(L"");
        button.Invalidate();
    }

    // Painting only happens while messages are handled. Updating the host and then pumping lets
    // the button's paint run before its client area is captured.
    PixelImage Screen(HWND button)
    {
        ::UpdateWindow(host.Hwnd());
        PumpMessages();
        return CaptureClient(button);
    }
    // The look's colour, read away from the caption and the corner marker.
    COLORREF Look(HWND button)
    {
        const PixelImage image = Screen(button);
        // Three pixels in from the bottom-right corner. On a 75 x 23 client that is (72, 20), away
        // from the centred caption and from the marker in the top-left corner.
        return image.At(image.width - 3, image.height - 3);
    }
    bool ShowsLook(HWND button, COLORREF colour, DWORD timeoutMs = 3000)
    {
        // Real input and the repaint it causes arrive asynchronously, so this polls until the
        // colour matches or the timeout passes.
        return PumpUntil([&] { return Look(button) == colour; }, timeoutMs);
    }

    RecordingHost host;
};

TEST_F(SkinButtonTest, EachStateShowsItsBitmapOrTheFaceColourWhenItDidNotLoad)
{
    // Each case names the four bitmaps to load and the colour expected in the normal, pushed and
    // disabled states.
    struct Case {
        const char* name;
        WORD normal, down, over, disabled;
        COLORREF normalLook, pushedLook, disabledLook;
    };
    constexpr WORD kMissing = IDB_SKIN_MISSING;
    // A case with the over bitmap missing still expects the skin colours, because none of the
    // three states checked here shows the hover look.
    const Case cases[] = {
        {"complete skin", IDB_SKIN_NORMAL, IDB_SKIN_DOWN, IDB_SKIN_OVER, IDB_SKIN_DISABLED, kSkinNormal, kSkinDown,
         kSkinDisabled},
        {"no normal", kMissing, IDB_SKIN_DOWN, IDB_SKIN_OVER, IDB_SKIN_DISABLED, Face(), kSkinDown, kSkinDisabled},
        {"no down", IDB_SKIN_NORMAL, kMissing, IDB_SKIN_OVER, IDB_SKIN_DISABLED, kSkinNormal, Face(), kSkinDisabled},
        {"no over", IDB_SKIN_NORMAL, IDB_SKIN_DOWN, kMissing, IDB_SKIN_DISABLED, kSkinNormal, kSkinDown,
         kSkinDisabled},
        {"no disabled", IDB_SKIN_NORMAL, IDB_SKIN_DOWN, IDB_SKIN_OVER, kMissing, kSkinNormal, kSkinDown, Face()},
        {"nothing", kMissing, kMissing, kMissing, kMissing, Face(), Face(), Face()},
    };
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON1);
    const HWND hwnd = button.GetSafeHwnd();
    // The subclassed button must be owner-drawn, otherwise the system would paint it and the skin
    // would never show.
    EXPECT_EQ(::GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One button is re-skinned for every case. `SetSkin` is expected to return true only when
        // all four bitmaps loaded, and the look checks confirm that bitmaps from earlier cases
        // were replaced.
        const bool complete = c.normal != kMissing && c.down != kMissing && c.over != kMissing &&
                              c.disabled != kMissing;
        EXPECT_EQ(button.SetSkin(c.normal, c.down, c.over, c.disabled), complete);
        struct State {
            const char* name;
            BOOL enabled;
            BOOL pushed;
            COLORREF look;
        };
        // Enabled state and pushed state are set directly, because the hover look needs the real
        // pointer.
        const State states[] = {{"normal", TRUE, FALSE, c.normalLook},
                                {"pushed", TRUE, TRUE, c.pushedLook},
                                {"disabled", FALSE, FALSE, c.disabledLook}};
        for (const State& s : states) {
            SCOPED_TRACE(s.name);
            ::EnableWindow(hwnd, s.enabled);
            ::SendMessageW(hwnd, BM_SETSTATE, s.pushed, 0);
            // Invalidated so the new state is repainted before the capture.
            button.Invalidate();
            const PixelImage image = Screen(hwnd);
            EXPECT_EQ(image.At(image.width - 3, image.height - 3), s.look);
            // A bitmap is copied from its own top-left corner.
            EXPECT_EQ(image.At(1, 1), s.look == Face() ? Face() : kSkinCornerMarker);
        }
        ::EnableWindow(hwnd, TRUE);
        ::SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
    }
}

TEST_F(SkinButtonTest, CaptionIsCentredMovesWhenPushedAndIsEngravedWhenDisabled)
{
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON1);
    const HWND hwnd = button.GetSafeHwnd();
    button.SetWindowText(L"One");
    // Caption ink is any pixel whose channels add up to less than 100. For example RGB(30, 30, 30)
    // sums to 90, while the normal skin colour sums to 160, so the skin never counts as ink.
    auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 100; };

    button.Invalidate();
    PixelImage image = Screen(hwnd);
    // The bounding rectangle of the dark pixels. When no pixel matches, left is not below right,
    // and the assertion stops the test.
    const RECT normal = image.Bounds(dark);
    ASSERT_LT(normal.left, normal.right);
    // The caption's centre must lie within 2 pixels of the client's centre, in both directions.
    EXPECT_NEAR((normal.left + normal.right) / 2.0, image.width / 2.0, 2);
    EXPECT_NEAR((normal.top + normal.bottom) / 2.0, image.height / 2.0, 2);

    ::SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
    const RECT pushed = Screen(hwnd).Bounds(dark);
    // Pushing shifts the caption exactly one pixel right and one pixel down.
    EXPECT_EQ(pushed.left, normal.left + 1);
    EXPECT_EQ(pushed.top, normal.top + 1);
    ::SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);

    ::EnableWindow(hwnd, FALSE);
    image = Screen(hwnd);
    const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Exact colour matches separate the two copies of the disabled caption.
    const RECT greyInk = image.Bounds([&](COLORREF c) { return c == grey; });
    const RECT lightInk = image.Bounds([&](COLORREF c) { return c == highlight; });
    ASSERT_LT(greyInk.left, greyInk.right);
    ASSERT_LT(lightInk.left, lightInk.right);
    // The highlight copy shows one pixel below and right of the grey caption.
    EXPECT_EQ(lightInk.right, greyInk.right + 1);
    EXPECT_EQ(lightInk.bottom, greyInk.bottom + 1);
}

TEST_F(SkinButtonTest, CheckMessagesLeaveAPushButtonUncheckedAndErasingPaintsNothing)
{
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON1);
    const HWND hwnd = button.GetSafeHwnd();
    // A check message returns 0 and leaves the push button unchecked. The look stays normal.
    EXPECT_EQ(::SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0), 0);
    EXPECT_EQ(::SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Look(hwnd), kSkinNormal);
    EXPECT_EQ(::SendMessageW(hwnd, UM_SKINBUTTON_UNCHECK, 0, 0), 0);
    EXPECT_EQ(::SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // A 4 x 4 memory bitmap is filled with RGB(1, 2, 3) and handed over as the erase DC. The
    // message must report the background as erased, yet the pixel must keep that colour, which
    // shows nothing was painted.
    CClientDC screen(nullptr);
    UniqueHDC memory(::CreateCompatibleDC(screen.get()));
    UniqueHBitmap bitmap(::CreateCompatibleBitmap(screen.get(), 4, 4));
    CSelectObject select(memory.get(), bitmap.get());
    const RECT all{0, 0, 4, 4};
    UniqueHBrush brush(::CreateSolidBrush(RGB(1, 2, 3)));
    ::FillRect(memory.get(), &all, brush.get());
    EXPECT_NE(::SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.get()), 0), 0);
    EXPECT_EQ(::GetPixel(memory.get(), 2, 2), RGB(1, 2, 3));
}

TEST_F(SkinButtonTest, CreatingPaintingAndDestroyingLeaksNoGdiObject)
{
    // Each cycle creates a plain button, skins it, paints it normal and pushed, re-skins it with
    // one bitmap missing, repaints it disabled, and destroys the window before the wrapper goes
    // out of scope.
    auto cycle = [&] {
        const HWND hwnd =
            ::CreateWindowExW(0, L"BUTTON", L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 120, 90, 24,
                              host.Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(900)),
                              ::GetModuleHandleW(nullptr), nullptr);
        {
            CxSkinButton button;
            button.SubclassWindow(hwnd);
            button.SetSkin(IDB_SKIN_NORMAL, IDB_SKIN_DOWN, IDB_SKIN_OVER, IDB_SKIN_DISABLED);
            ::UpdateWindow(hwnd);
            ::SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
            ::UpdateWindow(hwnd);
            // A new skin replaces the old bitmaps.
            button.SetSkin(IDB_SKIN_DISABLED, IDB_SKIN_OVER, IDB_SKIN_MISSING, IDB_SKIN_NORMAL);
            ::EnableWindow(hwnd, FALSE);
            ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            ::DestroyWindow(hwnd);
        }
    };
    // With 1000 repetitions, even one GDI object kept per cycle shows up as a nonzero count.
    EXPECT_EQ(GdiObjectsLeakedByRepeating(cycle, 1000), 0);
}

class SkinButtonRealInputTest : public SkinButtonTest {
protected:
    // The pointer starts on a neutral spot of the host, so no hover is left over from an earlier
    // test.
    void SetUp() override
    {
        if (!XdotoolAvailable()) GTEST_SKIP() << "needs xdotool and an X display";
        SkinButtonTest::SetUp();
        ASSERT_TRUE(MouseMoveTo(NeutralSpotOf(host.Hwnd())));
    }
    void TearDown() override
    {
        // Never leave the button held for the next test.
        if (XdotoolAvailable()) Xdotool("mouseup 1");
    }
};

TEST_F(SkinButtonRealInputTest, LookFollowsThePointerAndTheButtonAndOnlyAReleaseOverItClicks)
{
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON1);
    const HWND hwnd = button.GetSafeHwnd();
    // `on` is the button's centre and `off` is a spot of the host outside it.
    const POINT on = CentreOf(hwnd);
    const POINT off = NeutralSpotOf(host.Hwnd());
    EXPECT_TRUE(ShowsLook(hwnd, kSkinNormal));
    SaveScreenshot("button-normal");

    ASSERT_TRUE(MouseMoveTo(on));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinOver));
    // Hovering also sets the hand cursor.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
    SaveScreenshot("button-hover");

    ASSERT_TRUE(Xdotool("mousedown 1"));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinDown));
    // While the button is pressed it holds the mouse capture, which is how it keeps seeing the
    // pointer once it leaves.
    EXPECT_EQ(::GetCapture(), hwnd);
    SaveScreenshot("button-pressed");

    // Held down, the look switches each time the pointer crosses the edge.
    ASSERT_TRUE(MouseMoveTo(off));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinNormal));
    ASSERT_TRUE(MouseMoveTo(on));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinDown));
    ASSERT_TRUE(MouseMoveTo(off));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinNormal));
    ASSERT_TRUE(Xdotool("mouseup 1"));
    // The pause gives a late command time to arrive before the test checks that no click happened.
    PumpFor(300);
    EXPECT_EQ(host.Clicks(IDC_HOST_BUTTON1), 0);
    EXPECT_EQ(Look(hwnd), kSkinNormal);

    // Released over the button: one command.
    ASSERT_TRUE(MouseMoveTo(on));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinOver));
    ASSERT_TRUE(Xdotool("mousedown 1"));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinDown));
    ASSERT_TRUE(Xdotool("mouseup 1"));
    // Waits for the click, then keeps pumping so a second, unexpected command would also be
    // counted.
    EXPECT_TRUE(PumpUntil([&] { return host.Clicks(IDC_HOST_BUTTON1) == 1; }, 3000));
    PumpFor(300);
    EXPECT_EQ(host.Clicks(IDC_HOST_BUTTON1), 1);

    // Leaving ends the hover look.
    ASSERT_TRUE(MouseMoveTo(off));
    EXPECT_TRUE(ShowsLook(hwnd, kSkinNormal));
}

TEST_F(SkinButtonRealInputTest, HoverShowsTheNormalLookWithoutOverBitmapAndTheFaceWithoutNormal)
{
    struct Case {
        const char* name;
        WORD normal, over;
        COLORREF hoverLook;
    };
    const Case cases[] = {{"no over", IDB_SKIN_NORMAL, IDB_SKIN_MISSING, kSkinNormal},
                          {"no normal", IDB_SKIN_MISSING, IDB_SKIN_OVER, Face()},
                          {"both", IDB_SKIN_NORMAL, IDB_SKIN_OVER, kSkinOver}};
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON2);
    const HWND hwnd = button.GetSafeHwnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the pointer away from the button. The hover is then entered with
        // the new skin in place.
        ASSERT_TRUE(MouseMoveTo(NeutralSpotOf(host.Hwnd())));
        PumpFor(200);
        // The return value is not checked, because cases leave bitmaps out on purpose.
        button.SetSkin(c.normal, IDB_SKIN_DOWN, c.over, IDB_SKIN_DISABLED);
        button.Invalidate();
        ASSERT_TRUE(MouseMoveTo(CentreOf(hwnd)));
        EXPECT_TRUE(ShowsLook(hwnd, c.hoverLook));
        // Read again after a pause, so the look must stay and not just flash.
        PumpFor(200);
        EXPECT_EQ(Look(hwnd), c.hoverLook);
    }
}

TEST_F(SkinButtonRealInputTest, DisabledButtonShowsItsBitmapWhateverThePointerDoes)
{
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON3);  // disabled in the template
    const HWND hwnd = button.GetSafeHwnd();
    EXPECT_TRUE(ShowsLook(hwnd, kSkinDisabled));
    ASSERT_TRUE(MouseMoveTo(CentreOf(hwnd)));
    PumpFor(300);
    EXPECT_EQ(Look(hwnd), kSkinDisabled);
    ASSERT_TRUE(Xdotool("mousedown 1"));
    PumpFor(300);
    EXPECT_EQ(Look(hwnd), kSkinDisabled);
    SaveScreenshot("button-disabled");
    ASSERT_TRUE(Xdotool("mouseup 1"));
    PumpFor(300);
    EXPECT_EQ(Look(hwnd), kSkinDisabled);
    // No command of any kind reached the host.
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(SkinButtonRealInputTest, DoubleClickIsTwoPressesAndTwoCommands)
{
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON1);
    // Two quick clicks. The button must report two commands and nothing else.
    ASSERT_TRUE(ClickAt(CentreOf(button.GetSafeHwnd()), 2));
    EXPECT_TRUE(PumpUntil([&] { return host.Clicks(IDC_HOST_BUTTON1) == 2; }, 3000));
    PumpFor(300);
    EXPECT_EQ(host.Clicks(IDC_HOST_BUTTON1), 2);
    EXPECT_EQ(host.commands.size(), 2u);  // and no double-click notification
}

TEST_F(SkinButtonRealInputTest, LosingTheFocusWhilePressedReleasesTheButtonWithoutACommand)
{
    CxSkinButton button;
    Attach(button, IDC_HOST_BUTTON1);
    const HWND hwnd = button.GetSafeHwnd();
    ASSERT_TRUE(MouseMoveTo(CentreOf(hwnd)));
    ASSERT_TRUE(Xdotool("mousedown 1"));
    ASSERT_TRUE(ShowsLook(hwnd, kSkinDown));
    ASSERT_EQ(::GetCapture(), hwnd);

    ::SetFocus(host.Item(IDC_HOST_EDIT));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_TRUE(ShowsLook(hwnd, kSkinNormal));
    ASSERT_TRUE(Xdotool("mouseup 1"));
    PumpFor(300);
    EXPECT_EQ(host.Clicks(IDC_HOST_BUTTON1), 0);
    EXPECT_EQ(Look(hwnd), kSkinNormal);
}

}  // namespace
