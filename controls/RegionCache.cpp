/*
 * Keeps regions in a vector searched in order by key equality; lookups and stores hand out copies,
 * while the vector owns the originals.
 */
#include "controls/RegionCache.h"

bool RegionKey::operator==(const RegionKey& other) const
{
    return bitmapId == other.bitmapId && transparent == other.transparent &&
           transparentRegion == other.transparentRegion && shape == other.shape;
}

UniqueHRgn CRegionCache::CopyOf(const RegionKey& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key) {
            return CopyRegion(entry.second.get());
        }
    }
    return UniqueHRgn();
}

UniqueHRgn CRegionCache::Store(const RegionKey& key, UniqueHRgn region)
{
    // The caller's copy is taken before `region` moves into the cache, which keeps the original.
    UniqueHRgn copy = CopyRegion(region.get());
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(region);
            return copy;
        }
    }
    m_entries.emplace_back(key, std::move(region));
    return copy;
}
