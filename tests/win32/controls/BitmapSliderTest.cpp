/*
 * Tests the bitmap slider as attached to a static in the host dialog. Each SliderTest starts from
 * the same state: slider 1 subclassed, fixture bitmaps loaded, range 30..100, value 65, the focus
 * on the edit box and no recorded messages. Tests drive the slider with synchronous SendMessageW
 * calls and then pump the queue, so the slider's UM_SLIDER_MOVING and UM_SLIDER_MOVED messages
 * reach Host::posted before anything is checked. Pixels are checked either in a Picture, an
 * off-screen canvas painted through WM_PRINTCLIENT, or on the window itself through a client DC. A
 * final test repeats a whole create, paint, drag and destroy round and counts GDI objects.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <utility>
#include <vector>

#include "controls/BitmapSlider.h"
#include "controls/Dialog.h"
#include "controls/GdiGuards.h"
#include "controls/UniqueHandle.h"
#include "tests/win32/controls/BitmapFixtures.h"
#include "tests/win32/controls/ControlsHost.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/controls/TestCanvas.h"

namespace {

// Colours of the fixtures (fixtures/make_bitmap_fixtures.py).
constexpr COLORREF kEmpty = RGB(110, 110, 120);
// The edge colours are what rows 0 and 19 of each track show; the cut-corner, disabled and focus
// tests read them there.
constexpr COLORREF kEmptyEdge = RGB(60, 60, 70);
constexpr COLORREF kFilled = RGB(40, 170, 70);
constexpr COLORREF kFilledEdge = RGB(20, 100, 40);
constexpr COLORREF kKnob = RGB(50, 100, 230);
constexpr COLORREF kPressed = RGB(250, 150, 30);
// The middle of the 20-pixel-high control, away from the edge rows and from the focus rectangle
// that dots rows 0 and 19.
constexpr int kMiddleRow = 10;

// One recorded slider message; operator== and the stream operator below let EXPECT_EQ compare
// whole vectors of these and print both sides on a mismatch.
struct Posted {
    UINT message;
    WPARAM id;
    LPARAM value;
    bool operator==(const Posted& o) const { return message == o.message && id == o.id && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Posted& p)
{
    return os << (p.message == UM_SLIDER_MOVING ? "moving" : p.message == UM_SLIDER_MOVED ? "moved" : "other") << "("
              << p.id << ", " << p.value << ")";
}

// Expected entries always name IDC_HOST_SLIDER1, the only slider the fixture attaches.
Posted Moving(LPARAM value) { return Posted{UM_SLIDER_MOVING, IDC_HOST_SLIDER1, value}; }
Posted Moved(LPARAM value) { return Posted{UM_SLIDER_MOVED, IDC_HOST_SLIDER1, value}; }

// The host dialog, recording what the sliders post and the statics' click notices.
class Host : public CDialog {
public:
    Host() : CDialog(IDD_CONTROLS_HOST) {}
    HWND Hwnd() const { return m_hWnd; }
    // Kept in arrival order; TakePosted empties it.
    std::vector<Posted> posted;
    // Counts STN_CLICKED notices from any static, so a test can check that no click on the slider
    // gets through to the dialog as a static's notice.
    int clickNotices = 0;

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        // Slider messages are recorded and consumed here; everything else, click notices included,
        // still goes on to CDialog's handling.
        if (message == UM_SLIDER_MOVING || message == UM_SLIDER_MOVED) {
            posted.push_back(Posted{message, wParam, lParam});
            return true;
        }
        if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
            ++clickNotices;
        }
        return CDialog::HandleMessage(message, wParam, lParam, result);
    }
};

// Drains the thread's queue so that posted messages are dispatched before the next assertion;
// every helper below calls it after sending.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Range 30..100 on a 100-pixel track with a 10-pixel knob: value v sits at
// trunc((v - 30) / 70 * 90) + 5.
class SliderTest : public ::testing::Test {
protected:
    // The slider is subclassed before its bitmaps are set, because the track bitmap sizes the
    // window. Moving the focus to the edit box makes every test start unfocused, so the press
    // tests can see the slider take the focus. The pump and clear drop whatever the setup itself
    // posted.
    void SetUp() override
    {
        ASSERT_TRUE(host.Create());
        ASSERT_TRUE(slider.SubclassDlgItem(IDC_HOST_SLIDER1, host.Hwnd()));
        ASSERT_TRUE(slider.SetTrackBitmaps(IDB_FIX_TRACK, IDB_FIX_TRACK_FILLED));
        ASSERT_TRUE(slider.SetKnobBitmaps(IDB_FIX_KNOB, IDB_FIX_KNOB_PRESSED));
        slider.SetRange(30, 100);
        slider.SetInsets(0, 0);
        slider.SetValue(65);
        ::SetFocus(::GetDlgItem(host.Hwnd(), IDC_HOST_EDIT));
        Pump();
        host.posted.clear();
    }
    // A test that fails in the middle of a drag would otherwise leave the mouse captured for the
    // next test.
    void TearDown() override
    {
        if (::GetCapture()) {
            ::ReleaseCapture();
        }
    }

    HWND Slider() const { return slider.GetSafeHwnd(); }
    // Button state as real input carries it: MK_LBUTTON on press and move, none on release; y
    // defaults to the middle row.
    void Send(UINT message, int x, int y = kMiddleRow)
    {
        ::SendMessageW(Slider(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
        Pump();
    }
    // lParam 1 is a repeat count of one.
    void Key(UINT vk)
    {
        ::SendMessageW(Slider(), WM_KEYDOWN, vk, 1);
        Pump();
    }
    // Pumps first, then swaps the record out, so the host is left with an empty vector.
    std::vector<Posted> TakePosted()
    {
        Pump();
        return std::exchange(host.posted, {});
    }

    Host host;
    CBitmapSlider slider;
};

// What the slider painted, read back from an off-screen picture (through
// WM_PRINTCLIENT, the same paint function as WM_PAINT).
class Picture : public TestCanvas {
public:
    // The canvas has the track's 100 x 20 size; white left in it marks pixels the slider did not
    // paint.
    explicit Picture(HWND slider) : TestCanvas(100, 20, RGB(255, 255, 255))
    {
        ::SendMessageW(slider, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(get()), PRF_CLIENT);
    }
};

// A load that fails for either bitmap of a pair returns false and keeps the old pair whole: the
// valid filled track passed first is not installed as the empty one, so x = 80 still shows kEmpty.
TEST_F(SliderTest, TrackBitmapsSizeTheControlAndAFailedLoadChangesNothing)
{
    RECT rc{};
    ::GetWindowRect(Slider(), &rc);
    EXPECT_EQ(rc.right - rc.left, 100);
    EXPECT_EQ(rc.bottom - rc.top, 20);
    RECT before{};
    ::GetWindowRect(Slider(), &before);

    EXPECT_FALSE(slider.SetTrackBitmaps(IDB_FIX_TRACK_FILLED, 9999));
    EXPECT_FALSE(slider.SetKnobBitmaps(9999, IDB_FIX_KNOB));
    ::GetWindowRect(Slider(), &rc);
    EXPECT_TRUE(::EqualRect(&rc, &before));
    const Picture picture(Slider());  // still the empty track right of the knob
    EXPECT_EQ(picture.At(80, kMiddleRow), kEmpty);
    EXPECT_EQ(picture.At(50, kMiddleRow), kKnob);
}

TEST_F(SliderTest, KnobSitsAtTheValueWithTheFilledTrackLeftOfIt)
{
    struct Case {
        int value;
        // For example, 31 gives trunc(1 / 70 * 90) + 5 = 1 + 5 = 6, and 100 gives 90 + 5 = 95, the
        // last position a 10-pixel knob can have on 100 pixels.
        int centre;  // trunc((v - 30) / 70 * 90) + 5
    } const cases[] = {{30, 5}, {65, 50}, {31, 6}, {100, 95}};
    for (const auto& c : cases) {
        slider.SetValue(c.value);
        ::UpdateWindow(Slider());
        const Picture picture(Slider());
        const CClientDC window(Slider());
        for (int x = 0; x < 100; ++x) {
            // The knob's left column is centre - 5; pixels at x < centre outside the knob show the
            // filled track, the rest the empty one.
            const int k = x - (c.centre - 5);  // column within the knob
            const bool onKnob = k >= 0 && k < 10;
            // Columns 2 and 7 of the knob bitmap are its light grip lines.
            const COLORREF expected = !onKnob                ? (x < c.centre ? kFilled : kEmpty)
                                      : (k == 2 || k == 7)   ? RGB(200, 220, 255)  // the knob's grip
                                                             : kKnob;
            ASSERT_EQ(picture.At(x, kMiddleRow), expected) << "value " << c.value << ", x " << x;
            // The window shows the same picture.
            ASSERT_EQ(::GetPixel(window.get(), x, kMiddleRow), expected) << "value " << c.value << ", x " << x;
        }
        // The knob's cut corners show the track under them: filled left of the
        // centre, empty right of it.
        EXPECT_EQ(picture.At(c.centre - 5, 0), kFilledEdge) << c.value;
        // centre + 4 is the knob's last column (k = 9), right of the centre, so its cut corners
        // show the empty track's edge.
        EXPECT_EQ(picture.At(c.centre + 4, 0), kEmptyEdge) << c.value;
        EXPECT_EQ(picture.At(c.centre + 4, 19), kEmptyEdge) << c.value;
    }
}

TEST_F(SliderTest, PressedKnobIsDrawnThroughItsOwnMask)
{
    // A press at 50 sits on the knob of value 65, so the knob does not move and the checked pixel
    // positions stay valid.
    Send(WM_LBUTTONDOWN, 50);
    ASSERT_TRUE(slider.IsDragging());
    const Picture picture(Slider());
    EXPECT_EQ(picture.At(50, kMiddleRow), kPressed);
    // The press took the focus, whose rectangle dots rows 0 and 19: read rows 1
    // and 18. The corners are opaque although the normal knob's are cut...
    EXPECT_EQ(picture.At(45, 1), kPressed);
    EXPECT_EQ(picture.At(54, 18), kPressed);
    // ...and its notch shows the track although the normal knob is solid there.
    EXPECT_EQ(picture.At(49, 1), kFilled);
    EXPECT_EQ(picture.At(50, 1), kEmpty);
    // After the release the normal knob is drawn again: its cut corners show the track and its top
    // is solid where the pressed knob has a notch.
    Send(WM_LBUTTONUP, 50);
    const Picture released(Slider());
    EXPECT_EQ(released.At(45, 1), kFilled);
    EXPECT_EQ(released.At(54, 18), kEmpty);
    EXPECT_EQ(released.At(50, 1), kKnob);
}

TEST_F(SliderTest, DisabledSliderShowsOnlyTheEmptyTrack)
{
    // Neither the knob nor any filled part is drawn; the picture and the window both show the
    // empty track.
    slider.Enable(false);
    ::UpdateWindow(Slider());
    const Picture picture(Slider());
    const CClientDC window(Slider());
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(picture.At(x, kMiddleRow), kEmpty) << x;
        ASSERT_EQ(picture.At(x, 0), kEmptyEdge) << x;
        ASSERT_EQ(::GetPixel(window.get(), x, kMiddleRow), kEmpty) << x;
    }
    slider.Enable(true);
    EXPECT_EQ(Picture(Slider()).At(50, kMiddleRow), kKnob);
}

// The owner disables and enables the slider's window too (EnableWindow); the static
// underneath must not paint its own look over the slider when that happens.
TEST_F(SliderTest, EnablingOrDisablingTheWindowKeepsTheSlidersLook)
{
    ::UpdateWindow(Slider());
    const CClientDC window(Slider());
    ASSERT_EQ(::GetPixel(window.get(), 50, kMiddleRow), kKnob);
    ASSERT_EQ(::GetPixel(window.get(), 20, kMiddleRow), kFilled);
    // Each state is checked right after EnableWindow and again after the queued repaint, so
    // neither the change itself nor a later WM_PAINT may show the static's own look.
    for (const BOOL enable : {FALSE, TRUE}) {
        ::EnableWindow(Slider(), enable);
        EXPECT_EQ(::GetPixel(window.get(), 50, kMiddleRow), kKnob) << enable;
        EXPECT_EQ(::GetPixel(window.get(), 20, kMiddleRow), kFilled) << enable;
        EXPECT_EQ(::GetPixel(window.get(), 80, kMiddleRow), kEmpty) << enable;
        Pump();
        ::UpdateWindow(Slider());
        EXPECT_EQ(::GetPixel(window.get(), 50, kMiddleRow), kKnob) << enable;
        EXPECT_EQ(::GetPixel(window.get(), 20, kMiddleRow), kFilled) << enable;
    }
}

TEST_F(SliderTest, FocusedSliderDrawsAFocusRectangleOnlyWhileEnabled)
{
    // Counts the pixels of rows 0 and 19 that differ from the unfocused picture, out of 200; more
    // than 50 means a dotted rectangle runs along both rows.
    const auto edgeDiffers = [this](const Picture& plain) {
        const Picture now(Slider());
        int differing = 0;
        for (int x = 0; x < 100; ++x) {
            differing += now.At(x, 0) != plain.At(x, 0) ? 1 : 0;
            differing += now.At(x, 19) != plain.At(x, 19) ? 1 : 0;
        }
        // The middle row keeps its colours apart from the rectangle's two sides.
        EXPECT_EQ(now.At(50, kMiddleRow), plain.At(50, kMiddleRow));
        EXPECT_EQ(now.At(80, kMiddleRow), plain.At(80, kMiddleRow));
        return differing;
    };
    const Picture unfocused(Slider());
    ::SetFocus(Slider());
    EXPECT_GT(edgeDiffers(unfocused), 50);
    ::SetFocus(::GetDlgItem(host.Hwnd(), IDC_HOST_EDIT));
    EXPECT_EQ(edgeDiffers(unfocused), 0);

    ::SetFocus(Slider());
    // Disabled while it still has the focus, it draws the plain edge rows, with no rectangle.
    slider.Enable(false);
    const Picture disabled(Slider());
    for (int x = 0; x < 100; ++x) {
        ASSERT_EQ(disabled.At(x, 0), kEmptyEdge) << x;
        ASSERT_EQ(disabled.At(x, 19), kEmptyEdge) << x;
    }
}

TEST_F(SliderTest, MouseDragsTheKnobAndPostsToTheParent)
{
    struct Step {
        UINT message;
        int x;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Posted> posted;
        int value;
    } const cases[] = {
        {"press 3 pixels right of the centre keeps the knob under the pointer",
         {{WM_LBUTTONDOWN, 53}, {WM_MOUSEMOVE, 73}, {WM_LBUTTONUP, 73}},
         {Moving(80), Moved(80)},  // 73 - 3 = 70: trunc(65 / 90 * 70 + 30)
         80},
        {"press 20 pixels away makes the knob jump to the pointer",
         {{WM_LBUTTONDOWN, 70}, {WM_LBUTTONUP, 70}},
         {Moving(80), Moved(80)},
         80},
        {"moves that keep the knob's pixel post nothing",
         {{WM_LBUTTONDOWN, 50}, {WM_MOUSEMOVE, 50}, {WM_MOUSEMOVE, 50}, {WM_LBUTTONUP, 50}},
         {Moved(65)},
         65},
        {"dragging beyond either end stops at the range's limits",
         {{WM_LBUTTONDOWN, 50}, {WM_MOUSEMOVE, 400}, {WM_MOUSEMOVE, 500}, {WM_MOUSEMOVE, -300}, {WM_LBUTTONUP, -300}},
         {Moving(100), Moving(30), Moved(30)},
         30},
        {"a release without a press on the slider ends nothing",
         {{WM_LBUTTONUP, 20}},
         {},
         65},
    };
    // Each case starts again from 65 with an empty record.
    for (const auto& c : cases) {
        slider.SetValue(65);
        TakePosted();
        for (const auto& step : c.steps) {
            Send(step.message, step.x);
            // The press takes both the capture and the focus, and both are kept through every
            // move; after the release the loop's end checks that the capture is gone.
            if (step.message != WM_LBUTTONUP) {
                // In the fourth case the move to 500 posts nothing, because the knob is already at
                // its right end for 100 from the move to 400.
                EXPECT_EQ(::GetCapture(), Slider()) << c.what;
                EXPECT_EQ(::GetFocus(), Slider()) << c.what;
            }
        }
        EXPECT_EQ(TakePosted(), c.posted) << c.what;
        EXPECT_EQ(slider.GetValue(), c.value) << c.what;
        EXPECT_FALSE(slider.IsDragging()) << c.what;
        EXPECT_NE(::GetCapture(), Slider()) << c.what;
    }
}

// Page keys step by 20 and clamp (95 goes to 100, 40 goes to 30); arrows step by 1, Up going down
// like Left and Down going up like Right; Home and End jump to the limits. Even a key that leaves
// the value unchanged, such as Page Down at 100, posts Moved.
TEST_F(SliderTest, KeysSetTheValueAndPostMovedEvenWithoutAChange)
{
    struct Case {
        int from;
        UINT key;
        int to;
    } const cases[] = {
        {95, VK_NEXT, 100},  // Page Down at 95 of 30..100
        {100, VK_NEXT, 100},
        {60, VK_PRIOR, 40},
        {40, VK_PRIOR, 30},
        {40, VK_END, 100},
        {95, VK_HOME, 30},
        {50, VK_LEFT, 49},
        {50, VK_UP, 49},
        {30, VK_LEFT, 30},
        {50, VK_RIGHT, 51},
        {50, VK_DOWN, 51},
        {100, VK_DOWN, 100},
    };
    for (const auto& c : cases) {
        slider.SetValue(c.from);
        TakePosted();
        Key(c.key);
        EXPECT_EQ(slider.GetValue(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(TakePosted(), std::vector<Posted>{Moved(c.to)}) << c.from << " key " << c.key;
    }
    slider.SetValue(50);
    TakePosted();
    // Keys the slider does not handle change nothing and post nothing.
    Key('A');
    Key(VK_SPACE);
    EXPECT_EQ(slider.GetValue(), 50);
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(SliderTest, DisabledSliderIgnoresEverything)
{
    slider.Enable(false);
    const HWND edit = ::GetDlgItem(host.Hwnd(), IDC_HOST_EDIT);
    ASSERT_EQ(::GetFocus(), edit);
    // A press at 80 is ignored altogether: no capture, no focus taken and no value change.
    Send(WM_LBUTTONDOWN, 80);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_FALSE(slider.IsDragging());
    Send(WM_MOUSEMOVE, 90);
    Send(WM_LBUTTONUP, 90);
    ::SendMessageW(Slider(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(80, 10));
    Key(VK_END);
    Key(VK_NEXT);
    EXPECT_EQ(slider.GetValue(), 65);
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(host.clickNotices, 0);
    EXPECT_EQ(::GetFocus(), edit);
}

TEST_F(SliderTest, DisablingDuringADragEndsItWithoutAMessage)
{
    // The press jumps the knob to 70 and posts Moving(80) at once, before any move.
    Send(WM_LBUTTONDOWN, 70);
    EXPECT_EQ(TakePosted(), std::vector<Posted>{Moving(80)});
    ASSERT_EQ(::GetCapture(), Slider());
    // Disabling releases the capture and ends the drag without posting Moved; the value stays
    // where the jump left it.
    slider.Enable(false);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(slider.IsDragging());
    Send(WM_MOUSEMOVE, 20);
    Send(WM_LBUTTONUP, 20);
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(slider.GetValue(), 80);
    // Enabled again, it is idle: moves do nothing until the next press.
    slider.Enable(true);
    Send(WM_MOUSEMOVE, 20);
    EXPECT_TRUE(TakePosted().empty());
}

// The capture is taken away in the middle of a drag. The slider ends the drag at its current value
// and posts Moved for it, as a release would.
TEST_F(SliderTest, LosingTheCaptureEndsTheDragWhereItIs)
{
    Send(WM_LBUTTONDOWN, 50);
    Send(WM_MOUSEMOVE, 70);
    EXPECT_EQ(TakePosted(), std::vector<Posted>{Moving(80)});
    ::SetCapture(::GetDlgItem(host.Hwnd(), IDC_HOST_EDIT));  // a menu or another window takes the mouse
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(TakePosted(), std::vector<Posted>{Moved(80)});
    Send(WM_MOUSEMOVE, 20);  // the pointer passing over it no longer drags
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(slider.GetValue(), 80);
}

TEST_F(SliderTest, WantsEveryKeyButTabWhichMovesTheFocusOn)
{
    MSG tab{Slider(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    MSG pageDown{Slider(), WM_KEYDOWN, VK_NEXT, 0, 0, {}};
    MSG enter{Slider(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // DLGC_WANTALLKEYS keeps keys such as Page Down and Enter with the slider instead of the
    // dialog's navigation or default button; Tab's answer lacks it.
    EXPECT_EQ(::SendMessageW(Slider(), WM_GETDLGCODE, VK_NEXT, reinterpret_cast<LPARAM>(&pageDown)),
              DLGC_WANTALLKEYS);
    EXPECT_EQ(::SendMessageW(Slider(), WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)),
              DLGC_WANTALLKEYS);
    EXPECT_EQ(::SendMessageW(Slider(), WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS,
              0);

    // Through the dialog's own key handling: Tab leaves for the next tab stop,
    // Page Down stays with the slider.
    ::SetFocus(Slider());
    slider.SetValue(95);
    TakePosted();
    // IsDialogMessageW hands Page Down to the slider: 95 + 20 is clamped to 100 and posts
    // Moved(100).
    ASSERT_TRUE(::IsDialogMessageW(host.Hwnd(), &pageDown));
    EXPECT_EQ(::GetFocus(), Slider());
    EXPECT_EQ(TakePosted(), std::vector<Posted>{Moved(100)});
    ASSERT_TRUE(::IsDialogMessageW(host.Hwnd(), &tab));
    // Tab moves the focus to the next tab stop in the host template, which is the first button.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(host.Hwnd(), IDC_HOST_BUTTON1));
}

TEST_F(SliderTest, SettersClampOnlyTheValueTheyAreGiven)
{
    // SetRange leaves a value outside the new range as it is; only SetValue clamps.
    slider.SetRange(0, 100);
    slider.SetValue(10);
    slider.SetRange(30, 100);
    EXPECT_EQ(slider.GetValue(), 10);  // not clamped again until the next setter
    EXPECT_EQ(slider.GetRangeMin(), 30);
    EXPECT_EQ(slider.GetRangeMax(), 100);
    // Shown at the start of the travel rather than off the track.
    const Picture picture(Slider());
    // The stored value 10 is drawn as if it were the minimum: the knob centre is at 5 and nothing
    // is filled.
    EXPECT_EQ(picture.At(5, kMiddleRow), kKnob);
    EXPECT_EQ(picture.At(20, kMiddleRow), kEmpty);
    slider.SetValue(10);
    EXPECT_EQ(slider.GetValue(), 30);
    slider.SetValue(250);
    EXPECT_EQ(slider.GetValue(), 100);
    EXPECT_TRUE(TakePosted().empty());  // setters post nothing

    // Insets shorten the travel at both ends.
    slider.SetInsets(10, 20);
    // The travel is 100 - 10 - 20 - 10 = 60 pixels, so the maximum puts the knob's centre at 75,
    // and 85 is already past the knob.
    slider.SetValue(100);
    EXPECT_EQ(Picture(Slider()).At(75, kMiddleRow), kKnob);  // 60 + 10 + 5
    EXPECT_EQ(Picture(Slider()).At(85, kMiddleRow), kEmpty);
}

TEST_F(SliderTest, AnswersTheTrackbarQueriesWithWhatItHolds)
{
    // What another program sees through the standard trackbar messages.
    const auto query = [&](UINT message) { return ::SendMessageW(Slider(), message, 0, 0); };
    // TBM_GETPOS, TBM_GETRANGEMIN and TBM_GETRANGEMAX return the slider's own value and range, and
    // they follow a key press and later setter calls.
    EXPECT_EQ(query(TBM_GETPOS), 65);
    EXPECT_EQ(query(TBM_GETRANGEMIN), 30);
    EXPECT_EQ(query(TBM_GETRANGEMAX), 100);
    Key(VK_RIGHT);
    EXPECT_EQ(query(TBM_GETPOS), 66);
    slider.SetRange(26, 90);
    // 95 is clamped to the new maximum of 90 before TBM_GETPOS reads it.
    slider.SetValue(95);
    EXPECT_EQ(query(TBM_GETPOS), 90);
    EXPECT_EQ(query(TBM_GETRANGEMIN), 26);
    EXPECT_EQ(query(TBM_GETRANGEMAX), 90);
}

// A slider is set up (range, value, enabled state) before or after it has a window;
// without one its setters must not redraw anything else on the desktop.
TEST_F(SliderTest, SettersWithoutAWindowRedrawNoOtherWindow)
{
    ::UpdateWindow(host.Hwnd());
    // Precondition: nothing is waiting to be painted, so any update region that appears later must
    // come from the detached slider's setters.
    RECT pending{};
    ASSERT_FALSE(::GetUpdateRect(host.Hwnd(), &pending, FALSE));
    ASSERT_FALSE(::GetUpdateRect(Slider(), &pending, FALSE));

    // This slider is never subclassed, so it has no window while its setters run.
    CBitmapSlider detached;
    detached.SetRange(30, 100);
    detached.SetValue(50);
    detached.Enable(false);
    detached.Enable(true);
    EXPECT_EQ(detached.GetValue(), 50);
    EXPECT_FALSE(::GetUpdateRect(host.Hwnd(), &pending, FALSE));
    EXPECT_FALSE(::GetUpdateRect(Slider(), &pending, FALSE));
}

TEST(BitmapSliderLeakTest, CreatingPaintingDraggingAndDestroyingLeaksNoGdiObject)
{
    Host host;
    ASSERT_TRUE(host.Create());
    // Each round creates a static like the template's, attaches a slider, paints it
    // in all its looks and destroys it.
    const auto once = [&host] {
        // A fresh static is created with this id in each round and destroyed at the end of the
        // same round.
        constexpr int kId = 590;
        const HWND control = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 15, 120, 80, 12,
                                               host.Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)),
                                               ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
        CBitmapSlider slider;
        ASSERT_TRUE(slider.SubclassDlgItem(kId, host.Hwnd()));
        ASSERT_TRUE(slider.SetTrackBitmaps(IDB_FIX_TRACK, IDB_FIX_TRACK_FILLED));
        ASSERT_TRUE(slider.SetKnobBitmaps(IDB_FIX_KNOB, IDB_FIX_KNOB_PRESSED));
        ASSERT_TRUE(slider.SetKnobBitmaps(IDB_FIX_KNOB, IDB_FIX_KNOB_PRESSED));  // replaced, not piled up
        EXPECT_FALSE(slider.SetTrackBitmaps(IDB_FIX_TRACK, 9999));
        slider.SetRange(30, 100);
        slider.SetValue(65);
        ::SetFocus(control);
        ::UpdateWindow(control);
        ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
        ::UpdateWindow(control);  // the pressed knob
        ::SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 10));
        ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(80, 10));
        ::UpdateWindow(control);
        // Disabled last, so the final paint shows the disabled look before the window goes.
        slider.Enable(false);
        ::UpdateWindow(control);
        ::DestroyWindow(control);
        // Destroying the static's window detaches the slider object from it.
        EXPECT_EQ(slider.GetSafeHwnd(), nullptr);
        Pump();
    };
    // Wine's cache of window DCs grows by a few as child windows come and go: more
    // warm-up rounds than the helper's one before counting.
    for (int i = 0; i < 20; ++i) {
        once();
    }
    // A thousand rounds after the warm-up must leave the process's GDI object count where it was.
    EXPECT_EQ(GdiObjectsLeakedByRepeating(once, 1000), 0);
}

}  // namespace
