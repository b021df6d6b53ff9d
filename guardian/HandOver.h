#pragma once
// What the guardian needs to hand the fans back when the program dies. The program
// writes it into a small shared block before it starts the guardian; the guardian
// reads it again only once the program has ended. The guardian runs with the
// program's rights, so nothing in the block is acted on unless every field checks
// out.
//
// The block has a fixed little-endian layout of 32-bit words (and 16-bit characters
// for the device id). Everything but the low-power-state word is written once; that
// word changes while the program runs and is one aligned 32-bit word, so a reader
// never sees half of a change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adapters/AdapterTable.h"
#include "fan/ControllerState.h"
#include "fan/FanTypes.h"

struct GuardianHandOver {
    std::wstring vendorName;  // "AMD" or "NVIDIA"
    int32_t adapterCount = 0;                        // 1..4 slots
    std::array<int32_t, kMaxAdapterSlots> supported{};  // 0 or 1 per slot
    int32_t backendTargetCount = 0;                  // the back-end targets RESET serves, 0..4
    std::array<ControllerCurve, kMaxAdapterSlots> savedCurve{};  // what RESET writes back, 0..255 each
    // 1: write no curve into that slot's controller (its curve could not be read at
    // start-up and none was configured, so the card keeps the one it runs); 0 or 1.
    std::array<int32_t, kMaxAdapterSlots> leaveCurve{};
    std::wstring deviceId;  // the selected adapter's PCI device id (4 hex digits), or empty
    int32_t ulpsOriginallyEnabled = 0;  // 0 or 1
    int32_t ulpsPendingDisable = 0;     // 0 or 1

    bool operator==(const GuardianHandOver& other) const;
};

// Size of the block in bytes.
constexpr size_t kHandOverSize = 4 * (3 + 2 + kMaxAdapterSlots + 1 + kMaxAdapterSlots * 8 + kMaxAdapterSlots) + 2 * 8 + 4;
// Byte offset of the low-power-state word (4-byte aligned).
constexpr size_t kHandOverUlpsOffset = kHandOverSize - 4;

// What RESET needs of the running program: the vendor, the configured slots, the
// back-end target count, each slot's hand-back curve, the selected adapter's device id
// (left empty when it is not four hex digits) and the low-power-state flags.
GuardianHandOver MakeHandOver(const ControllerState& state, const AdapterTable& table);

// The block for `handOver`; nothing when a field is out of range (the same checks
// DecodeHandOver makes).
std::optional<std::vector<uint8_t>> EncodeHandOver(const GuardianHandOver& handOver);

// The low-power-state word for the two flags (each taken as set when non-zero).
uint32_t EncodeUlpsWord(int32_t originallyEnabled, int32_t pendingDisable);

// The hand-over in `bytes`, or nothing when the block is too short, of another kind or
// version, or any field is out of range.
std::optional<GuardianHandOver> DecodeHandOver(const uint8_t* bytes, size_t size);
