/*
 * Tests for CMemoDC, an off-screen buffer that stands in for a target DC over a rectangle, checked
 * against a 40 x 30 white canvas. Each test opens a CMemoDC in a scope, draws through get() in the
 * target's logical coordinates, and reads the target after the scope closes, when the buffered
 * picture is copied over the rectangle. The cases cover copying only inside the rectangle, an
 * explicit Finish that copies once and reselects the old bitmap, starting from the target's
 * picture, taking the clip box when no rectangle is given, and drawing straight into the target
 * when there is nothing to buffer.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "controls/GdiGuards.h"
#include "controls/MemoDC.h"
#include "controls/UniqueHandle.h"
#include "tests/win32/controls/TestCanvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Differs from kWhite, so a pixel left from the buffer's starting fill can be told apart from a
// target pixel the copy never touched.
constexpr COLORREF kBackground = RGB(1, 2, 3);

void Fill(HDC dc, const RECT& rc, COLORREF colour)
{
    TestCanvas::FillRect(dc, rc, colour);
}

// A 40 x 30 white picture to paint into, whose background colour is kBackground.
class Target : public TestCanvas {
public:
    Target() : TestCanvas(40, 30, kWhite) { ::SetBkColor(get(), kBackground); }
};

TEST(MemoDCTest, PictureReachesTheTargetOnceAtTheEnd)
{
    Target target;
    const RECT area{10, 5, 30, 25};
    {
        CMemoDC memo(target.get(), &area, false);
        ASSERT_TRUE(memo.Buffered());
        ASSERT_NE(memo.get(), target.get());
        // Drawn in the target's coordinates; starts as the target's background colour.
        EXPECT_EQ(::GetPixel(memo.get(), 10, 5), kBackground);
        Fill(memo.get(), RECT{12, 7, 14, 9}, kRed);
        EXPECT_EQ(::GetPixel(memo.get(), 12, 7), kRed);
        EXPECT_EQ(target.At(12, 7), kWhite);  // nothing on the target yet
    }
    // FillRect leaves out the right and bottom edges, so the red square covers (12..13, 7..8), and
    // both corners must arrive only once the destructor has run.
    EXPECT_EQ(target.At(12, 7), kRed);
    EXPECT_EQ(target.At(13, 8), kRed);
    EXPECT_EQ(target.At(10, 5), kBackground);
    // The rectangle's right and bottom edges are exclusive, so (29, 24) is its last pixel while
    // (30, 24) and (10, 25) lie just outside it.
    EXPECT_EQ(target.At(29, 24), kBackground);
    EXPECT_EQ(target.At(9, 5), kWhite);  // outside the rectangle: untouched
    EXPECT_EQ(target.At(30, 24), kWhite);
    EXPECT_EQ(target.At(10, 25), kWhite);
}

TEST(MemoDCTest, FinishPutsThePreviousBitmapBackAndCopiesOnlyOnce)
{
    Target target;
    const RECT area{0, 0, 20, 20};
    UniqueHDC fresh(::CreateCompatibleDC(nullptr));
    // A new memory DC holds its default bitmap, which is the one the CMemoDC's own memory DC had
    // before it selected the off-screen bitmap.
    const HGDIOBJ stockBitmap = ::GetCurrentObject(fresh.get(), OBJ_BITMAP);
    {
        CMemoDC memo(target.get(), &area, false);
        const HGDIOBJ offscreen = ::GetCurrentObject(memo.get(), OBJ_BITMAP);
        EXPECT_NE(offscreen, stockBitmap);
        Fill(memo.get(), RECT{0, 0, 5, 5}, kRed);
        memo.Finish();
        EXPECT_EQ(::GetCurrentObject(memo.get(), OBJ_BITMAP), stockBitmap);
        EXPECT_EQ(target.At(2, 2), kRed);
        // Painted over after the copy: neither a second Finish nor the end of the
        // scope copies the old picture again.
        Fill(target.get(), RECT{0, 0, 5, 5}, kBlue);
        memo.Finish();
    }
    // Blue stays, so the destructor after Finish did not copy the red picture again.
    EXPECT_EQ(target.At(2, 2), kBlue);
}

TEST(MemoDCTest, CopyBackgroundStartsFromTheTargetsPicture)
{
    Target target;
    // The rectangle straddles the blue band's edge at x = 20, so it starts half blue (x = 16) and
    // half white (x = 22).
    Fill(target.get(), RECT{0, 0, 20, 30}, kBlue);
    const RECT area{15, 10, 25, 20};
    {
        CMemoDC memo(target.get(), &area, true);
        EXPECT_EQ(::GetPixel(memo.get(), 16, 12), kBlue);
        EXPECT_EQ(::GetPixel(memo.get(), 22, 12), kWhite);
        Fill(memo.get(), RECT{20, 15, 21, 16}, kRed);
    }
    EXPECT_EQ(target.At(16, 12), kBlue);
    EXPECT_EQ(target.At(22, 12), kWhite);
    EXPECT_EQ(target.At(20, 15), kRed);
}

TEST(MemoDCTest, FollowsTheTargetsOriginAndClipBox)
{
    Target target;
    ::SetViewportOrgEx(target.get(), 5, 5, nullptr);
    {
        // The viewport origin (5, 5) maps device pixels 0..40 to logical -5..35, so the clip box
        // is reported in logical units.
        CMemoDC memo(target.get(), nullptr, false);  // the clip box: (-5, -5) to (35, 25)
        EXPECT_EQ(memo.Rect().left, -5);
        EXPECT_EQ(memo.Rect().bottom, 25);
        Fill(memo.get(), RECT{0, 0, 2, 2}, kRed);
    }
    ::SetViewportOrgEx(target.get(), 0, 0, nullptr);
    // Logical (0, 0)-(2, 2) lands on device (5, 5)-(7, 7), and the rest of the clip box arrives as
    // the buffer's starting colour, which is why (4, 4) and (7, 7) read kBackground rather than
    // white.
    EXPECT_EQ(target.At(5, 5), kRed);
    EXPECT_EQ(target.At(6, 6), kRed);
    EXPECT_EQ(target.At(4, 4), kBackground);
    EXPECT_EQ(target.At(7, 7), kBackground);
}

TEST(MemoDCTest, NothingToBufferOrARecordingTargetIsDrawnDirectly)
{
    Target target;
    // left equals right, so the rectangle has zero width.
    const RECT empty{10, 10, 10, 20};
    {
        CMemoDC memo(target.get(), &empty, false);
        EXPECT_FALSE(memo.Buffered());
        EXPECT_EQ(memo.get(), target.get());
    }
    // A metafile records drawing; a bitmap copied into it would only bloat it.
    const HDC metafile = ::CreateMetaFileW(nullptr);
    ASSERT_NE(metafile, nullptr);
    ASSERT_EQ(::GetDeviceCaps(metafile, TECHNOLOGY), DT_METAFILE);
    const RECT area{0, 0, 20, 20};
    {
        CMemoDC memo(metafile, &area, false);
        EXPECT_FALSE(memo.Buffered());
        EXPECT_EQ(memo.get(), metafile);
    }
    ::DeleteMetaFile(::CloseMetaFile(metafile));
}

}  // namespace
