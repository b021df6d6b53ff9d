// Measures how long a skinned window's shape takes to build from an 800 x 395
// background with about 20 % transparent pixels in irregular runs: the per-pixel
// scan against the product's builder (pixels read in bands of rows, row regions
// merged pairwise), three other ways of reading or assembling the same runs for
// comparison, and what a
// switch back to a background already shaped costs against copying its region.
// Run by scripts/bench-region.sh; not a test (its figures depend on the machine).

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "PerPixelRegion.h"
#include "controls/BitmapDialog.h"
#include "controls/RegionRuns.h"
#include "controls/WindowRegion.h"
#include "tests/win32/controls/BitmapFixtures.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kWidth = 800;
constexpr int kHeight = 395;

double NowMs()
{
    static const double perMs = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perMs;
}

// Median of `runs` timings of `work` (after one untimed warm-up run).
double MedianMs(int runs, const std::function<void()>& work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = NowMs();
        work();
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

using Rows = std::vector<std::vector<region::OpaqueRun>>;

Rows RowsOf(HBITMAP bitmap)
{
    Rows rows;
    ForEachOpaqueRow(bitmap, kRed, kWidth, kHeight, [&rows](int, const std::vector<region::OpaqueRun>& runs) {
        rows.push_back(runs);
        return true;
    });
    return rows;
}

// The product's assembly, but the whole bitmap read by one GetDIBits call into one
// buffer of its size.
UniqueHRgn OneReadCall(HBITMAP bitmap)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    const HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, bitmap, 0, kHeight, pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    CRowRegionMerger merger;
    std::vector<region::OpaqueRun> runs;
    for (int y = 0; y < kHeight; ++y) {
        runs.clear();
        region::AppendOpaqueRuns(&pixels[static_cast<size_t>(y) * kWidth], kWidth, region::DibPixelFromColorRef(kRed),
                                 runs);
        merger.AddRow(y, runs);
    }
    return merger.Finish();
}

std::vector<RECT> RectsOf(const Rows& rows)
{
    std::vector<RECT> rects;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (const auto& run : rows[y]) {
            rects.push_back(RECT{run.left, static_cast<LONG>(y), run.right, static_cast<LONG>(y + 1)});
        }
    }
    return rects;
}

// Every rectangle in one RGNDATA for one ExtCreateRegion call.
UniqueHRgn OneCall(HBITMAP bitmap)
{
    const std::vector<RECT> rects = RectsOf(RowsOf(bitmap));
    std::vector<DWORD> buffer((sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT)) / sizeof(DWORD) + 1);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(rects.size());
    data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    data->rdh.rcBound = RECT{0, 0, kWidth, kHeight};
    std::copy(rects.begin(), rects.end(), reinterpret_cast<RECT*>(data->Buffer));
    return UniqueHRgn(::ExtCreateRegion(
        nullptr, static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT)), data));
}

// Each run's rectangle united into one growing region.
UniqueHRgn GrowingRegion(HBITMAP bitmap)
{
    UniqueHRgn all(::CreateRectRgn(0, 0, 0, 0));
    for (const RECT& rc : RectsOf(RowsOf(bitmap))) {
        UniqueHRgn run(::CreateRectRgnIndirect(&rc));
        ::CombineRgn(all.get(), all.get(), run.get(), RGN_OR);
    }
    return all;
}

class BenchDialog : public CBitmapDialog {
public:
    BenchDialog() : CBitmapDialog(IDD_FIX_POPUP) {}
    HWND Hwnd() const { return m_hWnd; }
    HBITMAP Bitmap() const { return m_pBitmap.get(); }
};

}  // namespace

int main()
{
    BenchDialog dialog;
    if (!dialog.Create()) {
        std::printf("cannot create the dialog\n");
        return 1;
    }
    ::SetWindowPos(dialog.Hwnd(), nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!dialog.SetBitmap(IDB_FIX_IRREGULAR)) {
        std::printf("cannot load the background\n");
        return 1;
    }
    const HBITMAP bitmap = dialog.Bitmap();
    const WindowShape shape = ShapeOfWindow(dialog.Hwnd());

    const auto rows = RowsOf(bitmap);
    size_t transparent = kWidth * kHeight;
    for (const auto& row : rows) {
        for (const auto& run : row) {
            transparent -= static_cast<size_t>(run.right - run.left);
        }
    }
    std::printf("background %d x %d, %.1f %% transparent, %zu opaque runs\n", kWidth, kHeight,
                100.0 * static_cast<double>(transparent) / (kWidth * kHeight), RectsOf(rows).size());

    const UniqueHRgn reference = PerPixelWindowRegion(bitmap, kRed, shape);
    const UniqueHRgn fast = TransparentWindowRegion(bitmap, kRed, shape);
    const UniqueHRgn oneRead = OneReadCall(bitmap);
    const UniqueHRgn oneCall = OneCall(bitmap);
    const UniqueHRgn growing = GrowingRegion(bitmap);
    const bool equal = ::EqualRgn(reference.get(), fast.get()) && ::EqualRgn(reference.get(), oneRead.get()) &&
                       ::EqualRgn(reference.get(), oneCall.get()) && ::EqualRgn(reference.get(), growing.get());
    std::printf("all five ways give equal regions: %s\n", equal ? "yes" : "NO");

    const double perPixel = MedianMs(7, [&] { PerPixelWindowRegion(bitmap, kRed, shape); });
    const double product = MedianMs(51, [&] { TransparentWindowRegion(bitmap, kRed, shape); });
    const double oneReadMs = MedianMs(51, [&] { OneReadCall(bitmap); });
    const double oneCallMs = MedianMs(7, [&] { OneCall(bitmap); });
    const double growingMs = MedianMs(7, [&] { GrowingRegion(bitmap); });
    std::printf("per-pixel scan (GetPixel, a region per run):          median %8.2f ms\n", perPixel);
    std::printf("banded read, row regions merged pairwise (product):   median %8.2f ms\n", product);
    std::printf("one GetDIBits call, row regions merged pairwise:      median %8.2f ms\n", oneReadMs);
    std::printf("banded read, one ExtCreateRegion call:                median %8.2f ms\n", oneCallMs);
    std::printf("banded read, each run united into one growing region: median %8.2f ms\n", growingMs);
    std::printf("ratio per-pixel / product: %.1f x (target: at least 40 x)\n", perPixel / product);

    // A switch back to a background already shaped: the cache's copy against a
    // plain copy of the same region, then both with the hand-over to the window.
    dialog.m_bTransparentRegion = 1;
    dialog.m_crTransparent = kRed;
    dialog.MakeWindowRegion();
    const double cached = MedianMs(201, [&] { dialog.WindowRegion(); });
    const double copy = MedianMs(201, [&] { CopyRegion(fast.get()); });
    std::printf("cached shape (key, lookup, copy):  median %.3f ms; copying the region: median %.3f ms\n", cached,
                copy);
    const double cachedSwitch = MedianMs(51, [&] { dialog.MakeWindowRegion(); });
    const double copyAndSet = MedianMs(51, [&] {
        UniqueHRgn region = CopyRegion(fast.get());
        if (::SetWindowRgn(dialog.Hwnd(), region.get(), TRUE)) {
            region.release();
        }
    });
    std::printf("cached MakeWindowRegion: median %.3f ms; copy + SetWindowRgn: median %.3f ms\n", cachedSwitch,
                copyAndSet);
    return equal ? 0 : 1;
}
