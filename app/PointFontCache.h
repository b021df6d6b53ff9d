#pragma once
// Fonts by face and size in tenths of a point, made for the screen's vertical
// resolution the first time they are asked for and kept until the cache goes. A
// handler that selects a font into a control's DC hands it out for as long as the
// control may draw with it; keeping each of the few sizes for the window's life is
// the simple way to make that safe.

#include <windows.h>

#include <string>
#include <vector>

#include "controls/UniqueHandle.h"

class CPointFontCache {
public:
    // Null when the font cannot be created.
    HFONT Get(const wchar_t* face, int pointTenths);

    // The character height in pixels of a font of that size on this screen (the
    // negative LOGFONT height).
    static LONG HeightFor(int pointTenths);

private:
    struct Entry {
        std::wstring face;
        int pointTenths = 0;
        UniqueHFont font;
    };
    std::vector<Entry> m_fonts;
};
