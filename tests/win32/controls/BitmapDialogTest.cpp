#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "PerPixelRegion.h"
#include "controls/BitmapDialog.h"
#include "controls/GdiGuards.h"
#include "controls/RegionRuns.h"
#include "controls/UniqueHandle.h"
#include "tests/win32/controls/BitmapFixtures.h"
#include "tests/win32/controls/ControlsHost.h"
#include "tests/win32/controls/GdiObjectCount.h"
#include "tests/win32/controls/TestCanvas.h"

namespace {

using region::OpaqueRun;
using Runs = std::vector<OpaqueRun>;

constexpr COLORREF kRed = RGB(255, 0, 0);

class TestDialog : public CBitmapDialog {
public:
    explicit TestDialog(UINT templateId = IDD_FIX_POPUP) : CBitmapDialog(templateId) {}
    HWND Hwnd() const { return m_hWnd; }
    HBITMAP Bitmap() const { return m_pBitmap.get(); }
    bool PaintsBitmap() const { return m_bPaintBitmap != 0 && m_bBitmapOwned != 0; }

    // Sizes the client area to `width` x `height` pixels, keeping the frame.
    void SizeClient(int width, int height) const
    {
        RECT rc{0, 0, width, height};
        ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The window set-up's order: background, transparent shape, colour, shape again.
    void ShapeFrom(WORD bitmapId, COLORREF transparent = kRed)
    {
        ASSERT_TRUE(SetBitmap(bitmapId));
        m_bTransparentRegion = 1;
        MakeWindowRegion();
        m_crTransparent = transparent;
        MakeWindowRegion();
    }
};

UniqueHRgn RegionOfWindow(HWND hwnd)
{
    UniqueHRgn region(::CreateRectRgn(0, 0, 0, 0));
    if (::GetWindowRgn(hwnd, region.get()) == ERROR) {
        return UniqueHRgn();
    }
    return region;
}

// The runs of row `y` of a region, read point by point over [from, to).
Runs RowOf(HRGN region, int y, int from = -2, int to = 30)
{
    Runs runs;
    for (int x = from; x < to; ++x) {
        if (!::PtInRegion(region, x, y)) {
            continue;
        }
        if (!runs.empty() && runs.back().right == x) {
            runs.back().right = x + 1;
        } else {
            runs.push_back(OpaqueRun{x, x + 1});
        }
    }
    return runs;
}

std::string Describe(const Runs& runs)
{
    std::string text;
    for (const auto& run : runs) {
        text += "(" + std::to_string(run.left) + "," + std::to_string(run.right) + ")";
    }
    return text.empty() ? "none" : text;
}

TEST(BitmapDialogTest, RegionRowsFollowTheOpaquePixelsWithinTheClientArea)
{
    struct Case {
        const char* what;
        SIZE client;
        std::vector<Runs> rows;  // rows -1 .. client height
    } const cases[] = {
        {"bitmap (14 x 6) larger than the client: scanned within the client only",
         {10, 5},
         {
             {},                               // above the window
             {},                               // all transparent
             {{1, 9}},                         // transparent at both ends
             {{0, 3}, {4, 10}},                // opaque to the end of the scan
             {{1, 3}, {5, 6}, {7, 10}},
             {{0, 10}},                        // near-reds are opaque
             {},                               // opaque bitmap row below the client
         }},
        {"bitmap smaller than the client: the rest of the client is cut away",
         {20, 8},
         {
             {},
             {},
             {{1, 9}},
             {{0, 3}, {4, 14}},
             {{1, 3}, {5, 6}, {7, 10}, {11, 13}},
             {{0, 14}},
             {{0, 14}},
             {},
             {},
             {},
         }},
    };
    for (const auto& c : cases) {
        TestDialog dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.SizeClient(c.client.cx, c.client.cy);
        dialog.ShapeFrom(IDB_FIX_REGION_ROWS);
        const UniqueHRgn region = RegionOfWindow(dialog.Hwnd());
        ASSERT_TRUE(region) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const int y = static_cast<int>(i) - 1;
            EXPECT_EQ(Describe(RowOf(region.get(), y)), Describe(c.rows[i])) << c.what << ", row " << y;
        }
        // The literal per-pixel scan gives the same region.
        const UniqueHRgn reference =
            PerPixelWindowRegion(dialog.Bitmap(), kRed, ShapeOfWindow(dialog.Hwnd()));
        EXPECT_TRUE(::EqualRgn(region.get(), reference.get())) << c.what;
    }
}

TEST(BitmapDialogTest, WithoutTransparentRegionTheShapeIsTheWholeWindow)
{
    for (UINT templateId : {IDD_FIX_POPUP, IDD_FIX_FRAMED}) {
        TestDialog dialog(templateId);
        ASSERT_TRUE(dialog.Create());
        dialog.SizeClient(12, 7);
        ASSERT_TRUE(dialog.SetBitmap(IDB_FIX_REGION_ROWS));
        dialog.m_crTransparent = kRed;
        dialog.MakeWindowRegion();  // m_bTransparentRegion is 0
        RECT window{};
        ::GetWindowRect(dialog.Hwnd(), &window);
        UniqueHRgn whole(::CreateRectRgn(0, 0, window.right - window.left, window.bottom - window.top));
        const UniqueHRgn region = RegionOfWindow(dialog.Hwnd());
        ASSERT_TRUE(region);
        EXPECT_TRUE(::EqualRgn(region.get(), whole.get())) << templateId;

        // And back from a cut shape.
        dialog.m_bTransparentRegion = 1;
        dialog.MakeWindowRegion();
        EXPECT_FALSE(::EqualRgn(RegionOfWindow(dialog.Hwnd()).get(), whole.get()));
        dialog.m_bTransparentRegion = 0;
        dialog.MakeWindowRegion();
        EXPECT_TRUE(::EqualRgn(RegionOfWindow(dialog.Hwnd()).get(), whole.get()));
    }
}

TEST(BitmapDialogTest, FramedWindowKeepsItsFrameAndCutsItsClientArea)
{
    TestDialog dialog(IDD_FIX_FRAMED);
    ASSERT_TRUE(dialog.Create());
    dialog.SizeClient(20, 8);
    dialog.ShapeFrom(IDB_FIX_REGION_ROWS);
    const WindowShape shape = ShapeOfWindow(dialog.Hwnd());
    ASSERT_GT(shape.client.top, 0);  // a caption above the client area
    const UniqueHRgn region = RegionOfWindow(dialog.Hwnd());
    ASSERT_TRUE(region);
    const LONG cx = shape.client.left;
    const LONG cy = shape.client.top;
    EXPECT_TRUE(::PtInRegion(region.get(), shape.window.cx / 2, 1));       // caption
    EXPECT_TRUE(::PtInRegion(region.get(), 0, shape.window.cy - 1));       // frame corner
    EXPECT_FALSE(::PtInRegion(region.get(), cx + 3, cy + 0));              // transparent row
    EXPECT_TRUE(::PtInRegion(region.get(), cx + 1, cy + 1));               // opaque pixel
    EXPECT_FALSE(::PtInRegion(region.get(), cx + 0, cy + 1));              // transparent pixel
    EXPECT_FALSE(::PtInRegion(region.get(), cx + 16, cy + 4));             // client beyond the bitmap
    EXPECT_TRUE(::EqualRgn(region.get(), PerPixelWindowRegion(dialog.Bitmap(), kRed, shape).get()));
}

TEST(BitmapDialogTest, FastRegionEqualsThePerPixelScanOnALargeIrregularBackground)
{
    struct Case {
        SIZE client;
        COLORREF transparent;
        bool irregular;  // false: the colour is nowhere, the shape is one rectangle
    } const cases[] = {
        {{800, 395}, kRed, true},
        {{640, 300}, kRed, true},              // clipped by the client area
        {{800, 395}, RGB(255, 0, 1), true},    // the scattered near-red pixels
        {{800, 395}, RGB(1, 2, 3), false},
    };
    for (const auto& c : cases) {
        TestDialog dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.SizeClient(c.client.cx, c.client.cy);
        dialog.ShapeFrom(IDB_FIX_IRREGULAR, c.transparent);
        const UniqueHRgn reference =
            PerPixelWindowRegion(dialog.Bitmap(), c.transparent, ShapeOfWindow(dialog.Hwnd()));
        const UniqueHRgn region = RegionOfWindow(dialog.Hwnd());
        ASSERT_TRUE(region);
        EXPECT_TRUE(::EqualRgn(region.get(), reference.get())) << c.client.cx << " " << std::hex << c.transparent;
        // Not a trivially equal pair: the shape has many rectangles.
        const DWORD bytes = ::GetRegionData(region.get(), 0, nullptr);
        if (c.irregular) {
            EXPECT_GT(bytes, sizeof(RGNDATAHEADER) + 1000u * sizeof(RECT));
        } else {
            EXPECT_EQ(bytes, sizeof(RGNDATAHEADER) + sizeof(RECT));
        }
    }
}

TEST(BitmapDialogTest, CachedRegionsAreHandedOutAsCopiesAndFollowEverySetting)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SizeClient(10, 5);
    dialog.ShapeFrom(IDB_FIX_REGION_ROWS);

    UniqueHRgn first = dialog.WindowRegion();
    UniqueHRgn second = dialog.WindowRegion();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(::EqualRgn(first.get(), second.get()));
    // The window's own region is a third object: the window may delete it at any time.
    const UniqueHRgn windows = RegionOfWindow(dialog.Hwnd());
    EXPECT_TRUE(::EqualRgn(windows.get(), first.get()));
    first.reset();
    RECT box{};
    EXPECT_NE(::GetRgnBox(second.get(), &box), ERROR);

    // The window replaces (and deletes) its region at each switch; switching away
    // and back many times keeps giving the right shape.
    const auto expect = [&](const char* what) {
        const UniqueHRgn reference =
            PerPixelWindowRegion(dialog.Bitmap(), dialog.m_crTransparent, ShapeOfWindow(dialog.Hwnd()));
        const UniqueHRgn region = RegionOfWindow(dialog.Hwnd());
        ASSERT_TRUE(region) << what;
        EXPECT_TRUE(::EqualRgn(region.get(), reference.get())) << what;
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(dialog.SetBitmap(IDB_FIX_HOST_BACKGROUND));
        expect("other background");
        ASSERT_TRUE(dialog.SetBitmap(IDB_FIX_REGION_ROWS));
        expect("first background again");
    }
    // Every setting the shape depends on is part of the key.
    dialog.m_crTransparent = RGB(30, 40, 60);
    dialog.MakeWindowRegion();
    expect("other colour");
    EXPECT_TRUE(::PtInRegion(RegionOfWindow(dialog.Hwnd()).get(), 0, 0));  // red is opaque now
    dialog.SizeClient(6, 5);
    dialog.MakeWindowRegion();
    expect("other size");
    dialog.m_crTransparent = kRed;
    dialog.MakeWindowRegion();
    expect("first colour, other size");
}

TEST(BitmapDialogTest, BackgroundThatCannotBeLoadedLeavesNoBitmapAndTheShapeAsItWas)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.SizeClient(10, 5);
    dialog.ShapeFrom(IDB_FIX_REGION_ROWS);
    const UniqueHRgn before = RegionOfWindow(dialog.Hwnd());

    EXPECT_FALSE(dialog.SetBitmap(9999));
    EXPECT_FALSE(dialog.PaintsBitmap());
    EXPECT_EQ(dialog.Bitmap(), nullptr);
    EXPECT_TRUE(::EqualRgn(RegionOfWindow(dialog.Hwnd()).get(), before.get()));
    // Nothing to cut a shape from: the shape stays.
    dialog.MakeWindowRegion();
    EXPECT_TRUE(::EqualRgn(RegionOfWindow(dialog.Hwnd()).get(), before.get()));
    EXPECT_FALSE(dialog.WindowRegion());
    // The erase goes to the default processing.
    UniqueHDC dc(::CreateCompatibleDC(nullptr));
    EXPECT_FALSE(dialog.PaintBitmap(dc.get(), RECT{0, 0, 10, 5}));
}

TEST(BitmapDialogTest, BackgroundIsPaintedFromTheCornerWithoutStretching)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(dialog.SetBitmap(IDB_FIX_REGION_ROWS));  // 14 x 6
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF body = RGB(30, 40, 60);
    {
        const TestCanvas canvas(24, 10, white);  // a client area larger than the bitmap
        ASSERT_TRUE(dialog.PaintBitmap(canvas.get(), RECT{0, 0, 24, 10}));
        EXPECT_EQ(::GetPixel(canvas.get(), 0, 0), kRed);
        EXPECT_EQ(::GetPixel(canvas.get(), 1, 1), body);
        EXPECT_EQ(::GetPixel(canvas.get(), 13, 5), body);
        EXPECT_EQ(::GetPixel(canvas.get(), 14, 5), white);  // right of the bitmap
        EXPECT_EQ(::GetPixel(canvas.get(), 13, 6), white);  // below it
    }
    {
        const TestCanvas canvas(24, 10, white);  // a client area smaller than the bitmap
        ASSERT_TRUE(dialog.PaintBitmap(canvas.get(), RECT{0, 0, 10, 5}));
        EXPECT_EQ(::GetPixel(canvas.get(), 9, 2), body);
        EXPECT_EQ(::GetPixel(canvas.get(), 11, 2), white);
        EXPECT_EQ(::GetPixel(canvas.get(), 2, 5), white);
    }
}

// The host dialog skinned with the host background, on the screen.
class SkinnedHost : public CBitmapDialog {
public:
    SkinnedHost() : CBitmapDialog(IDD_CONTROLS_HOST) {}
    HWND Hwnd() const { return m_hWnd; }
};

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

TEST(BitmapDialogTest, EraseBackgroundPaintsTheWindow)
{
    SkinnedHost host;
    ASSERT_TRUE(host.Create());
    ASSERT_TRUE(host.SetBitmap(IDB_FIX_HOST_BACKGROUND));
    ::RedrawWindow(host.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    const CClientDC dc(host.Hwnd());
    EXPECT_EQ(::GetPixel(dc.get(), 4, 150), RGB(70, 90, 120));  // the rim
    EXPECT_EQ(::GetPixel(dc.get(), 300, 250), RGB(39, 45, 55));  // the body: 24 + 250 * 20 / 320
    EXPECT_EQ(::GetPixel(dc.get(), 420, 200), kRed);  // the hole, painted: no shape was asked for
}

TEST(BitmapDialogTest, PressAnywhereStartsAWindowMoveOnlyWhenAsked)
{
    SkinnedHost host;
    ASSERT_TRUE(host.Create());
    ::SetWindowPos(host.Hwnd(), nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int drag : {0, 1}) {
        host.m_bDragAnywhere = drag;
        ::SendMessageW(host.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 250));
        MSG msg{};
        const bool posted = ::PeekMessageW(&msg, host.Hwnd(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
        EXPECT_EQ(posted, drag == 1);
        if (posted) {
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(HTCAPTION));
            // The press in screen coordinates, as the message carries it (the
            // host has a caption, so they differ from the window's position too).
            POINT screen{30, 250};
            ::ClientToScreen(host.Hwnd(), &screen);
            ASSERT_GT(screen.y, 300);
            EXPECT_EQ(static_cast<short>(LOWORD(msg.lParam)), screen.x);
            EXPECT_EQ(static_cast<short>(HIWORD(msg.lParam)), screen.y);
        }
    }
}

TEST(BitmapDialogTest, CreatingShapingPaintingAndDestroyingLeaksNoGdiObject)
{
    const auto once = [] {
        SkinnedHost host;
        ASSERT_TRUE(host.Create());
        ASSERT_TRUE(host.SetBitmap(IDB_FIX_HOST_BACKGROUND));
        host.m_bTransparentRegion = 1;
        host.m_crTransparent = kRed;
        host.MakeWindowRegion();
        ASSERT_TRUE(host.SetBitmap(IDB_FIX_REGION_ROWS));
        ASSERT_TRUE(host.SetBitmap(IDB_FIX_HOST_BACKGROUND));  // from the cache
        EXPECT_FALSE(host.SetBitmap(9999));
        ASSERT_TRUE(host.SetBitmap(IDB_FIX_HOST_BACKGROUND));
        ::RedrawWindow(host.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Pump();
    };
    EXPECT_EQ(GdiObjectsLeakedByRepeating(once, 1000), 0);
}

}  // namespace
