#pragma once
// Counts the GDI objects a process holds, under Wine too (where GetGuiResources
// always answers 0): the process's GDI table has a fixed number of slots, so filling
// the free ones with brushes until creation fails, and deleting them again, tells how
// many are in use. The difference of two counts is what was created and not deleted
// in between.

#include <windows.h>

#include <utility>
#include <vector>

inline long FreeGdiSlots()
{
    std::vector<HBRUSH> brushes;
    brushes.reserve(70000);
    for (;;) {
        const HBRUSH brush = ::CreateSolidBrush(RGB(1, 2, 3));
        if (!brush) {
            break;
        }
        brushes.push_back(brush);
    }
    for (const HBRUSH brush : brushes) {
        ::DeleteObject(brush);
    }
    return static_cast<long>(brushes.size());
}

// GDI objects created and not deleted since `freeBefore` was counted.
inline long GdiObjectsLeakedSince(long freeBefore)
{
    return freeBefore - FreeGdiSlots();
}

// GDI objects left behind by `times` runs of `cycle`, counted after one run that lets
// the system fill its first-use caches.
template <typename Cycle>
long GdiObjectsLeakedByRepeating(Cycle&& cycle, int times)
{
    cycle();
    const long freeBefore = FreeGdiSlots();
    for (int i = 0; i < times; ++i) {
        cycle();
    }
    return GdiObjectsLeakedSince(freeBefore);
}
