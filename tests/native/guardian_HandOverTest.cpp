// What crosses from the program to the guardian: the hand-over block and the command
// line. Both are read by a process that runs with the program's rights, so every
// malformed input must be refused, not half-used.

#include <gtest/gtest.h>

#include <cstring>

#include "guardian/GuardianArguments.h"
#include "guardian/HandOver.h"

namespace {

// A valid base block: three adapters, slots 0 and 2 supported and mapped to two targets, and slot
// 1 marked to keep its curve. Slot 2 uses 0, 1, 254 and 255 as temperatures and 7 as a duty, so
// byte-range edges go through encoding. The spoiling tests start from this block.
GuardianHandOver TwoCardHandOver()
{
    GuardianHandOver h;
    h.vendorName = L"AMD";
    h.adapterCount = 3;
    h.supported = {1, 0, 1, 0};
    h.backendTargetCount = 2;
    h.savedCurve[0] = {{40, 55, 70, 85}, {77, 115, 178, 255}};
    h.savedCurve[2] = {{0, 1, 254, 255}, {255, 0, 128, 7}};
    h.leaveCurve = {0, 1, 0, 0};
    h.deviceId = L"67DF";
    h.ulpsOriginallyEnabled = 1;
    h.ulpsPendingDisable = 0;
    return h;
}

// Little-endian: the low byte goes first, so 0x12345678 is stored as 78 56 34 12.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Byte offsets of the block's fields.
constexpr size_t kVendorOffset = 12;
constexpr size_t kAdapterCountOffset = 16;
constexpr size_t kSupportedOffset = 20;
constexpr size_t kTargetCountOffset = 36;
// Four slots, each with four temperatures and then four duties, take 32 words: 40 + 128 = 168.
// Word 7 is slot 0's last duty, and word 31 is slot 3's last duty.
constexpr size_t kCurveOffset = 40;
constexpr size_t kLeaveCurveOffset = 168;
// Device-id characters take two bytes each, so +8 is the fifth character and +12 is the seventh,
// beyond a four-character id and its terminator.
constexpr size_t kDeviceIdOffset = 184;

TEST(GuardianHandOverTest, RoundTripsWhatTheProgramKnows)
{
    // MakeHandOver takes the device id from the selected adapter, index 1 here, so "1b80" in lower
    // case is accepted. The captured saved curve is what travels, not the default curve.
    ControllerState state;
    AdapterTable table;
    table.vendorName = L"NVIDIA";
    table.adapterCount = 2;
    table.supported = {0, 1, 0, 0};
    table.UlpsOriginallyEnabled = 0;
    table.UlpsPendingDisable = 0;
    state.m_nBackendAdapterCount = 1;
    state.m_bCurvesCaptured = 1;
    state.m_savedCurve[1] = {{30, 50, 70, 90}, {60, 100, 200, 250}};
    state.m_defaultCurve[1] = {{1, 2, 3, 4}, {5, 6, 7, 8}};  // not RESET's business
    state.m_nSelectedAdapter = 1;
    state.m_strDeviceId = {L"AAAA", L"1b80", L"", L""};

    const GuardianHandOver made = MakeHandOver(state, table);
    EXPECT_EQ(made.deviceId, L"1b80");
    EXPECT_EQ(made.savedCurve[1].duty, (std::array<int32_t, 4>{60, 100, 200, 250}));

    // Both the block built from state and the fixed block must encode to exactly kHandOverSize
    // bytes and decode to an equal value.
    for (const GuardianHandOver& h : {made, TwoCardHandOver()}) {
        const auto bytes = EncodeHandOver(h);
        ASSERT_TRUE(bytes.has_value());
        ASSERT_EQ(bytes->size(), kHandOverSize);
        const auto back = DecodeHandOver(bytes->data(), bytes->size());
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == h);
    }
}

// A curve the start-up could not read is handed over as RESET would write it: the
// configured curve held within a byte (306 would make the block invalid and leave the
// program without a guardian), or no curve at all.
TEST(GuardianHandOverTest, UnreadCurvesAreHandedOverAsTheHandBackWritesThem)
{
    // Slot 1's curve could not be read. With a configured curve, that curve is sent with 306
    // clamped to 255. Without one, the duties are zero and the leave-curve flag is set. Slot 0's
    // captured curve is sent unchanged in both cases, and the block still encodes.
    ControllerState state;
    AdapterTable table;
    table.vendorName = L"AMD";
    table.adapterCount = 2;
    table.supported = {1, 1, 0, 0};
    state.m_nBackendAdapterCount = 2;
    state.m_savedCurve[0] = {{40, 55, 70, 85}, {77, 115, 178, 255}};
    state.m_bCurvesCaptured = 1;
    state.m_bSavedCurveUnread[1] = 1;
    state.m_defaultCurve[1] = {{30, 50, 70, 90}, {102, 153, 255, 306}};  // a 120 % point
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "configured curve" : "no configured curve");
        state.m_bHasDefaultCurve = configured ? 1 : 0;
        const GuardianHandOver h = MakeHandOver(state, table);
        EXPECT_EQ(h.leaveCurve, (std::array<int32_t, 4>{0, configured ? 0 : 1, 0, 0}));
        EXPECT_EQ(h.savedCurve[0].duty, (std::array<int32_t, 4>{77, 115, 178, 255}));
        EXPECT_EQ(h.savedCurve[1].duty,
                  configured ? (std::array<int32_t, 4>{102, 153, 255, 255}) : (std::array<int32_t, 4>{}));
        EXPECT_TRUE(EncodeHandOver(h).has_value());
    }
}

TEST(GuardianHandOverTest, DeviceIdThatCannotNameADeviceIsLeftOut)
{
    ControllerState state;
    AdapterTable table;
    table.vendorName = L"AMD";
    table.adapterCount = 1;
    table.supported = {1, 0, 0, 0};
    // The id must be exactly four hex digits: empty, three or five characters, a 'G', and '*' all
    // give an empty id.
    for (const wchar_t* id : {L"", L"67D", L"67DFF", L"67G0", L"*"}) {
        state.m_strDeviceId[0] = id;
        EXPECT_EQ(MakeHandOver(state, table).deviceId, L"") << id;
    }
    state.m_nSelectedAdapter = 7;  // out of range: no id rather than a read past the array
    EXPECT_EQ(MakeHandOver(state, table).deviceId, L"");
}

TEST(GuardianHandOverTest, LowPowerStateWordChangesAloneAndIsReadBack)
{
    // Only the low-power-state word is overwritten, with each of the four flag pairs. Decoding
    // must read both flags back and leave the rest of the block intact, checked here through slot
    // 2's last duty of 7.
    auto bytes = *EncodeHandOver(TwoCardHandOver());
    const struct {
        int32_t original, pending;
    } cases[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    for (const auto& c : cases) {
        PutWord(bytes, kHandOverUlpsOffset, EncodeUlpsWord(c.original, c.pending));
        const auto back = DecodeHandOver(bytes.data(), bytes.size());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->ulpsOriginallyEnabled, c.original);
        EXPECT_EQ(back->ulpsPendingDisable, c.pending);
        EXPECT_EQ(back->savedCurve[2].duty[3], 7);
    }
    EXPECT_EQ(kHandOverUlpsOffset % 4, 0u);
}

TEST(GuardianHandOverTest, MalformedBlocksAreRefused)
{
    // Each case changes one field of a valid block to a value the decoder must refuse. Versions on
    // either side of the encoder's own are rejected, as are counts of zero, above four or
    // negative, flags other than 0 or 1, curve values outside a byte, and a supported flag on a
    // slot beyond the adapters.
    const auto good = *EncodeHandOver(TwoCardHandOver());
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"another kind of block", 0, 0x44524757},
        {"the version before the leave-curve flags", 4, 1},
        {"a later version", 4, 3},
        {"another size", 8, 4096},
        {"unknown vendor", kVendorOffset, 3},
        {"no adapter", kAdapterCountOffset, 0},
        {"five adapters", kAdapterCountOffset, 5},
        {"negative adapter count", kAdapterCountOffset, 0xFFFFFFFF},
        {"supported flag 2", kSupportedOffset, 2},
        {"supported slot beyond the adapters", kSupportedOffset + 12, 1},
        {"five targets", kTargetCountOffset, 5},
        {"negative target count", kTargetCountOffset, 0xFFFFFFFF},
        {"curve temperature 256", kCurveOffset, 256},
        {"negative curve duty", kCurveOffset + 4 * 7, 0xFFFFFFFF},
        {"last slot's curve out of range", kCurveOffset + 4 * 31, 300},
        {"leave-curve flag 2", kLeaveCurveOffset + 4 * 3, 2},
        {"device id with a non-hex character", kDeviceIdOffset, 'G'},
        {"device id of five characters", kDeviceIdOffset + 8, 'A'},
        {"text after the device id's end", kDeviceIdOffset + 12, 'A'},
        {"unknown low-power-state bit", kHandOverUlpsOffset, 4},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        // Inside the device-id text one character is written as a low byte with a zero high byte;
        // every other field is written as a full 32-bit word.
        if (c.offset >= kDeviceIdOffset && c.offset < kHandOverUlpsOffset) {
            bytes[c.offset] = static_cast<uint8_t>(c.value);
            bytes[c.offset + 1] = 0;
        } else {
            PutWord(bytes, c.offset, c.value);
        }
        EXPECT_FALSE(DecodeHandOver(bytes.data(), bytes.size()).has_value()) << c.what;
    }
    // A block one byte short and a null pointer are refused. The untouched block still decodes, so
    // every refusal above comes from the patched field alone.
    EXPECT_FALSE(DecodeHandOver(good.data(), good.size() - 1).has_value()) << "short block";
    EXPECT_FALSE(DecodeHandOver(nullptr, kHandOverSize).has_value()) << "no block";
    EXPECT_TRUE(DecodeHandOver(good.data(), good.size()).has_value());
}

TEST(GuardianHandOverTest, OnlyHandOversTheGuardianWouldAcceptAreWritten)
{
    // The encoder refuses what the decoder would refuse. Vendor names must match exactly,
    // including case, so "amd" fails; there must be at least one adapter, curve values must fit in
    // a byte, flags must be 0 or 1, and the device id may have at most four characters.
    const struct {
        const char* what;
        void (*spoil)(GuardianHandOver&);
    } cases[] = {
        {"vendor Other", [](GuardianHandOver& h) { h.vendorName = L"Other"; }},
        {"vendor in lower case", [](GuardianHandOver& h) { h.vendorName = L"amd"; }},
        {"no adapters", [](GuardianHandOver& h) { h.adapterCount = 0; }},
        {"curve value above a byte", [](GuardianHandOver& h) { h.savedCurve[1].temperature[0] = 256; }},
        {"leave-curve flag 2", [](GuardianHandOver& h) { h.leaveCurve[0] = 2; }},
        {"device id too long", [](GuardianHandOver& h) { h.deviceId = L"67DF0"; }},
        {"flag 2", [](GuardianHandOver& h) { h.ulpsPendingDisable = 2; }},
    };
    for (const auto& c : cases) {
        GuardianHandOver h = TwoCardHandOver();
        c.spoil(h);
        EXPECT_FALSE(EncodeHandOver(h).has_value()) << c.what;
    }
}

TEST(GuardianArgumentsTest, FormattedArgumentsParseBack)
{
    // The formatted line writes the process id in decimal and the three handles as upper-case hex
    // with 0x. The largest 32-bit process id round-trips. Parsing also accepts the options in any
    // order, handles in decimal and lower-case hex.
    const GuardianArguments a{4294967295u, 0x1C, 0x20, 0xABCDEF12};
    EXPECT_EQ(FormatGuardianArguments(a), L"--parent-pid 4294967295 --parent 0x1C --clean-exit 0x20 --hand-over 0xABCDEF12");
    const auto parsed = ParseGuardianArguments(
        {L"--parent-pid", L"4294967295", L"--parent", L"0x1C", L"--clean-exit", L"0x20", L"--hand-over", L"0xABCDEF12"});
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(*parsed == a);
    // Any order, decimal handles, lower-case hex.
    const auto reordered = ParseGuardianArguments(
        {L"--hand-over", L"0xabcdef12", L"--clean-exit", L"32", L"--parent", L"28", L"--parent-pid", L"4294967295"});
    ASSERT_TRUE(reordered.has_value());
    EXPECT_TRUE(*reordered == a);
}

TEST(GuardianArgumentsTest, AnythingElseIsRefused)
{
    // A valid line of four option-value pairs; each case replaces one word. Zero values, signs,
    // blanks, hex digits without 0x, a bare 0x, values wider than 32 bits, empty values, unknown
    // or differently spelled options and repeated options are all refused.
    const std::vector<std::wstring> good = {L"--parent-pid", L"12", L"--parent", L"0x1C",
                                            L"--clean-exit", L"0x20", L"--hand-over", L"0x24"};
    const struct {
        const char* what;
        size_t index;
        const wchar_t* word;
    } cases[] = {
        {"zero handle", 3, L"0"},
        {"zero process id", 1, L"0x0"},
        {"negative", 1, L"-12"},
        {"sign", 1, L"+12"},
        {"blank inside", 3, L"0x1 C"},
        {"hex digits without 0x", 3, L"1C"},
        {"bare 0x", 3, L"0x"},
        {"wider than 32 bits, hex", 5, L"0x100000000"},
        {"wider than 32 bits, decimal", 1, L"4294967296"},
        {"empty value", 7, L""},
        {"unknown option", 2, L"--parent-handle"},
        {"an option twice", 4, L"--parent"},
        {"option written differently", 0, L"/parent-pid"},
    };
    for (const auto& c : cases) {
        auto args = good;
        args[c.index] = c.word;
        EXPECT_FALSE(ParseGuardianArguments(args).has_value()) << c.what;
    }
    auto longer = good;
    longer.push_back(L"--extra");
    EXPECT_FALSE(ParseGuardianArguments(longer).has_value()) << "extra word";
    // Dropping the last pair leaves an option missing; an empty list is refused as well.
    EXPECT_FALSE(ParseGuardianArguments({good.begin(), good.end() - 2}).has_value()) << "missing option";
    EXPECT_FALSE(ParseGuardianArguments({}).has_value()) << "no arguments";
    EXPECT_TRUE(ParseGuardianArguments(good).has_value());
}

}  // namespace
