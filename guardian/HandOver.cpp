/*
 * Converts the guardian's hand-over record to and from its fixed little-endian block, with one
 * validity check shared by both directions. MakeHandOver fills the record from the running
 * program's controller state and adapter table. EncodeHandOver refuses an invalid record and then
 * serialises it through Writer. DecodeHandOver checks the three header words, parses through
 * Reader in exactly the same field order and runs the same IsValid on the result. Neither side
 * stores field tags, so Writer calls and Reader calls must stay in the same order, field for
 * field.
 */
#include "guardian/HandOver.h"

#include "gpu/GpuBackend.h"

namespace {

constexpr uint32_t kMagic = 0x44524756;  // "VGRD"
constexpr uint32_t kVersion = 2;
constexpr int32_t kVendorAmd = 1;
constexpr int32_t kVendorNvidia = 2;
constexpr size_t kDeviceIdChars = 8;
// The two flags share the low-power-state word as separate bits; no other bit may be set in a
// valid block.
constexpr uint32_t kUlpsOriginallyEnabledBit = 1;
constexpr uint32_t kUlpsPendingDisableBit = 2;

bool IsFlag(int32_t value)
{
    return value == 0 || value == 1;
}

bool IsByte(int32_t value)
{
    return value >= 0 && value <= 255;
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Empty (no device restart possible) or exactly four hex digits.
bool IsDeviceId(const std::wstring& id)
{
    if (id.empty()) {
        return true;
    }
    if (id.size() != 4) {
        return false;
    }
    for (const wchar_t c : id) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Every field range a block must meet, used both before encoding and after decoding, so an
// out-of-range record is never written and never acted on.
bool IsValid(const GuardianHandOver& h)
{
    if (h.vendorName != L"AMD" && h.vendorName != L"NVIDIA") {
        return false;
    }
    // At least one adapter slot is required; a zero count is refused.
    if (h.adapterCount < 1 || h.adapterCount > kMaxAdapterSlots) {
        return false;
    }
    if (h.backendTargetCount < 0 || h.backendTargetCount > kMaxAdapterSlots) {
        return false;
    }
    for (size_t slot = 0; slot < kMaxAdapterSlots; ++slot) {
        if (!IsFlag(h.supported[slot])) {
            return false;
        }
        // A slot beyond the adapters is never served.
        if (h.supported[slot] != 0 && static_cast<int32_t>(slot) >= h.adapterCount) {
            return false;
        }
        if (!IsFlag(h.leaveCurve[slot])) {
            return false;
        }
        const ControllerCurve& curve = h.savedCurve[slot];
        // Each curve point's temperature and duty must fit in one byte.
        for (size_t i = 0; i < 4; ++i) {
            if (!IsByte(curve.temperature[i]) || !IsByte(curve.duty[i])) {
                return false;
            }
        }
    }
    return IsDeviceId(h.deviceId) && IsFlag(h.ulpsOriginallyEnabled) && IsFlag(h.ulpsPendingDisable);
}

// Appends values low byte first: Word(0x01020304) pushes 04, 03, 02, 01.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i) {
            out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    void Int(int32_t value) { Word(static_cast<uint32_t>(value)); }
    // Only the low 16 bits of the character are kept.
    void Char(wchar_t c)
    {
        const auto value = static_cast<uint16_t>(c);
        out_.push_back(static_cast<uint8_t>(value));
        out_.push_back(static_cast<uint8_t>(value >> 8));
    }

private:
    std::vector<uint8_t>& out_;
};

// Reads in the order Writer wrote, with no bounds checks: the caller must supply at least
// kHandOverSize bytes, which DecodeHandOver checks before making one.
class Reader {
public:
    explicit Reader(const uint8_t* bytes) : bytes_(bytes) {}
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(bytes_[pos_++]) << (8 * i);
        }
        return value;
    }
    int32_t Int() { return static_cast<int32_t>(Word()); }
    wchar_t Char()
    {
        const uint32_t value = bytes_[pos_] | (static_cast<uint32_t>(bytes_[pos_ + 1]) << 8);
        pos_ += 2;
        return static_cast<wchar_t>(value);
    }

private:
    const uint8_t* bytes_;
    size_t pos_ = 0;
};

}  // namespace

// The curves are compared field by field on their temperature and duty arrays, slot by slot.
bool GuardianHandOver::operator==(const GuardianHandOver& o) const
{
    const auto sameCurves = [&] {
        for (size_t slot = 0; slot < kMaxAdapterSlots; ++slot) {
            if (savedCurve[slot].temperature != o.savedCurve[slot].temperature ||
                savedCurve[slot].duty != o.savedCurve[slot].duty) {
                return false;
            }
        }
        return true;
    };
    return vendorName == o.vendorName && adapterCount == o.adapterCount && supported == o.supported &&
           backendTargetCount == o.backendTargetCount && sameCurves() && leaveCurve == o.leaveCurve &&
           deviceId == o.deviceId &&
           ulpsOriginallyEnabled == o.ulpsOriginallyEnabled && ulpsPendingDisable == o.ulpsPendingDisable;
}

// Any non-zero argument counts as set: (1, 0) gives 1, (5, 1) gives 3, (0, 0) gives 0.
uint32_t EncodeUlpsWord(int32_t originallyEnabled, int32_t pendingDisable)
{
    return (originallyEnabled != 0 ? kUlpsOriginallyEnabledBit : 0) | (pendingDisable != 0 ? kUlpsPendingDisableBit : 0);
}

std::optional<std::vector<uint8_t>> EncodeHandOver(const GuardianHandOver& h)
{
    // Validating first means the vendor below is surely "AMD" or "NVIDIA", so anything other than
    // "AMD" is written as NVIDIA.
    if (!IsValid(h)) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(kHandOverSize);
    Writer w(out);
    w.Word(kMagic);
    w.Word(kVersion);
    // The block records its own size, which DecodeHandOver compares with kHandOverSize.
    w.Word(static_cast<uint32_t>(kHandOverSize));
    w.Int(h.vendorName == L"AMD" ? kVendorAmd : kVendorNvidia);
    w.Int(h.adapterCount);
    for (const int32_t s : h.supported) {
        w.Int(s);
    }
    w.Int(h.backendTargetCount);
    for (const ControllerCurve& curve : h.savedCurve) {
        for (const int32_t t : curve.temperature) {
            w.Int(t);
        }
        for (const int32_t d : curve.duty) {
            w.Int(d);
        }
    }
    for (const int32_t leave : h.leaveCurve) {
        w.Int(leave);
    }
    // The id is padded with zeros to eight characters; a valid id has zero or four, so at least
    // four zeros always follow it.
    for (size_t i = 0; i < kDeviceIdChars; ++i) {
        w.Char(i < h.deviceId.size() ? h.deviceId[i] : L'\0');
    }
    // Written last, so this word lands at kHandOverUlpsOffset.
    w.Word(EncodeUlpsWord(h.ulpsOriginallyEnabled, h.ulpsPendingDisable));
    return out;
}

GuardianHandOver MakeHandOver(const ControllerState& state, const AdapterTable& table)
{
    GuardianHandOver h;
    h.vendorName = table.vendorName;
    h.adapterCount = table.adapterCount;
    h.supported = table.supported;
    h.backendTargetCount = state.m_nBackendAdapterCount;
    for (size_t slot = 0; slot < kMaxAdapterSlots; ++slot) {
        // When HandBackCurve yields a curve it is the one RESET writes back (flag 0); otherwise
        // the slot carries the saved curve and flag 1, so no curve is written into that
        // controller.
        const std::optional<ControllerCurve> curve = GpuBackend::HandBackCurve(state, slot);
        h.savedCurve[slot] = curve.value_or(state.m_savedCurve[slot]);
        h.leaveCurve[slot] = curve ? 0 : 1;
    }
    // An out-of-range selection leaves the id empty.
    if (state.m_nSelectedAdapter >= 0 && state.m_nSelectedAdapter < kMaxAdapterSlots) {
        const std::wstring& id = state.m_strDeviceId[static_cast<size_t>(state.m_nSelectedAdapter)];
        // IsDeviceId alone also accepts an empty id; the length test keeps only a four-hex-digit
        // id, and anything else stays empty.
        if (id.size() == 4 && IsDeviceId(id)) {
            h.deviceId = id;
        }
    }
    // Normalised to 0 or 1 so that IsFlag holds for any non-zero table value.
    h.ulpsOriginallyEnabled = table.UlpsOriginallyEnabled != 0 ? 1 : 0;
    h.ulpsPendingDisable = table.UlpsPendingDisable != 0 ? 1 : 0;
    return h;
}

std::optional<GuardianHandOver> DecodeHandOver(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kHandOverSize) {
        return std::nullopt;
    }
    Reader r(bytes);
    // The checks short-circuit; a wrong magic stops before the version is read.
    if (r.Word() != kMagic || r.Word() != kVersion || r.Word() != kHandOverSize) {
        return std::nullopt;
    }
    GuardianHandOver h;
    const int32_t vendor = r.Int();
    if (vendor == kVendorAmd) {
        h.vendorName = L"AMD";
    } else if (vendor == kVendorNvidia) {
        h.vendorName = L"NVIDIA";
    } else {
        return std::nullopt;
    }
    h.adapterCount = r.Int();
    for (int32_t& s : h.supported) {
        s = r.Int();
    }
    h.backendTargetCount = r.Int();
    for (ControllerCurve& curve : h.savedCurve) {
        for (int32_t& t : curve.temperature) {
            t = r.Int();
        }
        for (int32_t& d : curve.duty) {
            d = r.Int();
        }
    }
    for (int32_t& leave : h.leaveCurve) {
        leave = r.Int();
    }
    // The id ends at its first zero; anything after it must be zeros too.
    bool ended = false;
    // For example "1A2B" followed by four zeros decodes to "1A2B", while "1A", a zero, then "2B"
    // is refused.
    for (size_t i = 0; i < kDeviceIdChars; ++i) {
        const wchar_t c = r.Char();
        if (c == L'\0') {
            ended = true;
        } else if (ended) {
            return std::nullopt;
        } else {
            h.deviceId.push_back(c);
        }
    }
    const uint32_t ulps = r.Word();
    // A word with any bit other than the two flags is refused rather than partly read.
    if ((ulps & ~(kUlpsOriginallyEnabledBit | kUlpsPendingDisableBit)) != 0) {
        return std::nullopt;
    }
    h.ulpsOriginallyEnabled = (ulps & kUlpsOriginallyEnabledBit) != 0 ? 1 : 0;
    h.ulpsPendingDisable = (ulps & kUlpsPendingDisableBit) != 0 ? 1 : 0;
    // Because encoding ran the same checks, any block EncodeHandOver produced decodes back to a
    // record equal to the one encoded.
    if (!IsValid(h)) {
        return std::nullopt;
    }
    return h;
}
