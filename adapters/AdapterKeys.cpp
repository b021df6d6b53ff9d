/*
 * Rewrites each device identifier in the controller state's m_strAdapterKey slots, in place, into
 * a key of four four-character fields joined by "_", then takes each slot's device field from that
 * key and records in the adapter table how many leading slots were keyed.
 */
#include "adapters/AdapterKeys.h"

#include <cstddef>
#include <iterator>

#include "adapters/TextHelpers.h"

namespace {

constexpr std::size_t kFieldLength = 4;
constexpr std::size_t kFieldPositions[] = {8, 17, 29, 33};
constexpr std::size_t kDeviceFieldPosition = 5;
constexpr std::size_t kSlots = kMaxAdapterSlots;

}  // namespace

std::wstring MakeAdapterKey(const std::wstring& deviceIdentifier)
{
    std::wstring key;
    for (std::size_t field = 0; field < std::size(kFieldPositions); ++field) {
        if (field > 0) {
            key += L'_';
        }
        key += ClampedSubstr(deviceIdentifier, kFieldPositions[field], kFieldLength);
    }
    return key;
}

std::wstring DeviceFieldOfKey(const std::wstring& adapterKey)
{
    return ClampedSubstr(adapterKey, kDeviceFieldPosition, kFieldLength);
}

void BuildAdapterKeys(ControllerState& state, AdapterTable& table)
{
    int32_t count = 0;
    // The loop stops at the first empty slot, so identifiers after a gap are neither keyed nor
    // counted.
    for (std::size_t slot = 0; slot < kSlots && !state.m_strAdapterKey[slot].empty(); ++slot) {
        state.m_strAdapterKey[slot] = MakeAdapterKey(state.m_strAdapterKey[slot]);
        state.m_strDeviceId[slot] = DeviceFieldOfKey(state.m_strAdapterKey[slot]);
        ++count;
    }
    table.adapterCount = count;
}
