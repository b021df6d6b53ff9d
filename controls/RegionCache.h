#pragma once
// Window regions already built, keyed by everything they depend on, so that
// switching back to a background costs a copy instead of a rebuild. A region given
// to SetWindowRgn belongs to the window, so callers get copies; the cache keeps
// its own until it goes.

#include <windows.h>

#include <utility>
#include <vector>

#include "controls/UniqueHandle.h"
#include "controls/WindowRegion.h"

struct RegionKey {
    WORD bitmapId = 0;
    COLORREF transparent = CLR_INVALID;
    bool transparentRegion = false;
    WindowShape shape;
    bool operator==(const RegionKey& other) const;
};

class CRegionCache {
public:
    // A copy of the region stored for `key`; empty when none is.
    UniqueHRgn CopyOf(const RegionKey& key) const;
    // Keeps `region` for `key` (replacing what was there) and returns a copy of it;
    // empty when the copy fails.
    UniqueHRgn Store(const RegionKey& key, UniqueHRgn region);
    size_t Size() const noexcept { return m_entries.size(); }

private:
    std::vector<std::pair<RegionKey, UniqueHRgn>> m_entries;
};
