/*
 * Keeps one font per face and size in tenths of a point. Get first searches the vector for a
 * matching pair, and only on a miss builds the font at the height HeightFor gives. The new entry
 * then owns the handle, so later calls return that same handle.
 */
#include "app/PointFontCache.h"

#include <algorithm>
#include <cstdlib>

#include "controls/GdiGuards.h"

LONG CPointFontCache::HeightFor(int pointTenths)
{
    CClientDC screen(nullptr);
    // Without a screen DC, 96 pixels per inch is assumed.
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    // For example, 90 tenths (9 pt) at 96 dpi gives MulDiv(90, 96, 720) = 12, so the height is
    // -12.
    return -std::abs(::MulDiv(pointTenths, dpi, 720));
}

HFONT CPointFontCache::Get(const wchar_t* face, int pointTenths)
{
    // A null face is stored and matched as an empty name.
    const std::wstring name = face ? face : L"";
    const auto found = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const Entry& e) {
        return e.pointTenths == pointTenths && e.face == name;
    });
    if (found != m_fonts.end()) {
        return found->font.get();
    }
    LOGFONTW description{};
    description.lfHeight = HeightFor(pointTenths);
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 characters, and the zeroed struct supplies the terminator. A
    // longer face is cut here but still cached under its full name.
    name.copy(description.lfFaceName, LF_FACESIZE - 1);
    UniqueHFont font(::CreateFontIndirectW(&description));
    // A failure is not cached, so the next call for the same pair tries again.
    if (!font) {
        return nullptr;
    }
    m_fonts.push_back(Entry{name, pointTenths, std::move(font)});
    return m_fonts.back().font.get();
}
