#include "controls/MaskedBitmap.h"

#include "controls/GdiGuards.h"

UniqueHBitmap BuildMask(HBITMAP image, COLORREF transparent)
{
    BITMAP info{};
    if (!image || ::GetObjectW(image, sizeof(info), &info) != sizeof(info)) {
        return UniqueHBitmap();
    }
    UniqueHBitmap mask(::CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr));
    UniqueHDC imageDC(::CreateCompatibleDC(nullptr));
    UniqueHDC maskDC(::CreateCompatibleDC(nullptr));
    if (!mask || !imageDC || !maskDC) {
        return UniqueHBitmap();
    }
    {
        const CSelectObject selectImage(imageDC.get(), image);
        const CSelectObject selectMask(maskDC.get(), mask.get());
        if (!selectImage || !selectMask) {
            return UniqueHBitmap();
        }
        const CSaveDC saved(imageDC.get());
        // Colour to monochrome: pixels of the background colour become 1.
        ::SetBkColor(imageDC.get(), transparent);
        ::BitBlt(maskDC.get(), 0, 0, info.bmWidth, info.bmHeight, imageDC.get(), 0, 0, SRCCOPY);
        // Monochrome to colour: 1 becomes the background colour (black), 0 the text
        // colour (white), so the AND blackens exactly the transparent pixels.
        ::SetTextColor(imageDC.get(), RGB(255, 255, 255));
        ::SetBkColor(imageDC.get(), RGB(0, 0, 0));
        ::BitBlt(imageDC.get(), 0, 0, info.bmWidth, info.bmHeight, maskDC.get(), 0, 0, SRCAND);
    }
    return mask;
}

void DrawMasked(HDC dc, int x, int y, int width, int height, HBITMAP image, HBITMAP mask)
{
    UniqueHDC source(::CreateCompatibleDC(dc));
    if (!source) {
        return;
    }
    const CSaveDC saved(dc);
    // The mask's 1 bits must come out white and its 0 bits black on the AND.
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    {
        const CSelectObject selectMask(source.get(), mask);
        ::BitBlt(dc, x, y, width, height, source.get(), 0, 0, SRCAND);
    }
    const CSelectObject selectImage(source.get(), image);
    ::BitBlt(dc, x, y, width, height, source.get(), 0, 0, SRCPAINT);
}
