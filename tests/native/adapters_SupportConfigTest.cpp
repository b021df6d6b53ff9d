/*
 * Tests ReadSupportConfig, which reads Support.cfg and configures each adapter slot whose key
 * names a section of the file. The fixture writes the file into a temporary directory, fills the
 * key slots and presets the flags. It then passes a recording back-end callback that sets the
 * VBIOS text and returns a chosen result. The cases cover curve parsing and the conversion of
 * percentages to 0..255, missing and unreadable files, part-number lists matched against the VBIOS
 * text, back-end failure, the vendor choice, and adapter counts outside the slot range.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "adapters/SupportConfig.h"
#include "adapters/TextHelpers.h"
#include "tests/native/adapters_TempDir.h"

namespace {

const std::wstring kNvidiaKey = L"10DE_1B80_11AA_10DE";
const std::wstring kAmdKey = L"1002_67DF_1234_ABCD";

// A full data section under the given name.
std::string DataSection(const std::string& name, const std::string& extra = "")
{
    // The extra text goes right after the header so that a test can add PN= ahead of the standard
    // keys. All three curve keys are present so that both curve flags can stay set.
    return "[" + name + "]\n" + extra +
           "Name=Example 1080\n"
           "Skin=red\n"
           "Curve=40/30;60/45;75/70;85/100\n"
           "SmartOne=40/30;60/45;75/70;85/100\n"
           "SmartTwo=40/30;60/45;75/70;85/100\n"
           "NvTransDuty=1\n";
}

// Runs the reader on a Support.cfg with the given contents, as the start-up does:
// flags preset, keys in the slots, the back-end seam recorded.
class SupportConfigTest : public ::testing::Test {
protected:
    int32_t Run(const std::string& contents, const std::vector<std::wstring>& keys)
    {
        const std::string path = m_dir.Write("Support.cfg", contents);
        return RunOnPath(AdaptersWide(path), keys);
    }

    int32_t RunOnPath(const std::wstring& path, const std::vector<std::wstring>& keys)
    {
        for (std::size_t slot = 0; slot < keys.size(); ++slot) {
            m_state.m_strAdapterKey[slot] = keys[slot];
        }
        // Slots beyond the keys given keep whatever they held before, but the count makes the
        // reader ignore them.
        m_table.adapterCount = static_cast<int32_t>(keys.size());
        // Both curve flags start at 1, so a 0 after the run means the reader cleared them. Found
        // and the back-end count start at 0, so a 1 means the reader set them.
        m_state.m_bHasDefaultCurve = 1;
        m_state.m_bHasSmartCurves = 1;
        m_state.m_bSupportFileFound = 0;
        m_state.m_nBackendAdapterCount = 0;
        return ReadSupportConfig(m_state, m_table, path, m_init);
    }

    // The back-end seam: records the vendor and leaves the VBIOS text.
    InitBackendForVendorFn RecordingInit(bool result, std::wstring vbios)
    {
        // Records the vendor id it was called with, then sets VbiosText, which the reader matches
        // part numbers against. The result is returned as given.
        return [this, result, vbios](const std::wstring& vendorId) {
            m_initCalls.push_back(vendorId);
            m_table.VbiosText = vbios;
            return result;
        };
    }

    AdaptersTempDir m_dir;
    ControllerState m_state;
    AdapterTable m_table;
    std::vector<std::wstring> m_initCalls;
    // By default the back end succeeds and leaves an empty VBIOS text.
    InitBackendForVendorFn m_init = RecordingInit(true, L"");
};

TEST(SupportConfigPathTest, AppendsTheFileNameWithoutNormalising)
{
    // The file name is joined with one backslash and nothing is removed: a trailing backslash
    // gives a double one, and an empty directory gives a leading one.
    EXPECT_EQ(SupportConfigPath(L"C:\\Program Files\\Vantrel"), L"C:\\Program Files\\Vantrel\\Support.cfg");
    EXPECT_EQ(SupportConfigPath(L"C:\\Vantrel\\"), L"C:\\Vantrel\\\\Support.cfg");
    EXPECT_EQ(SupportConfigPath(L""), L"\\Support.cfg");
}

TEST_F(SupportConfigTest, ConfiguresACardFromItsOwnSection)
{
    ASSERT_EQ(Run(DataSection("10DE_1B80_11AA_10DE", "PN=N/A\n"), {kNvidiaKey}), 1);
    EXPECT_EQ(m_state.m_bSupportFileFound, 1);
    EXPECT_EQ(m_table.supported[0], 1);
    EXPECT_EQ(m_state.m_nBackendAdapterCount, 1);
    EXPECT_EQ(m_state.m_strPartNumbers[0], L"N/A");
    EXPECT_EQ(m_table.marketName[0], L"Example 1080");
    EXPECT_EQ(m_table.skinName[0], L"red");
    EXPECT_EQ(m_table.nvTransDuty[0], 1);
    EXPECT_EQ(m_table.vendorName, L"NVIDIA");
    EXPECT_EQ(m_state.m_bHasDefaultCurve, 1);
    EXPECT_EQ(m_state.m_bHasSmartCurves, 1);
    EXPECT_TRUE(m_initCalls.empty());  // no part numbers, no back-end here

    const std::array<int32_t, 4> temperatures{40, 60, 75, 85};
    EXPECT_EQ(m_state.m_defaultCurve[0].temperature, temperatures);
    // The Curve duties are converted as percent × 255 / 100, truncated: 30 → 76, 45 → 114, 70 →
    // 178, 100 → 255.
    EXPECT_EQ(m_state.m_defaultCurve[0].duty, (std::array<int32_t, 4>{76, 114, 178, 255}));
    EXPECT_EQ(m_state.m_fanCurve[0][0].temperature, temperatures);
    // The first smart curve keeps its duties as written in percent.
    EXPECT_EQ(m_state.m_fanCurve[0][0].duty, (std::array<int32_t, 4>{30, 45, 70, 100}));
    EXPECT_EQ(m_state.m_fanCurve[1][0].temperature, temperatures);
    // The second smart curve is converted to 0..255 like the default curve.
    EXPECT_EQ(m_state.m_fanCurve[1][0].duty, (std::array<int32_t, 4>{76, 114, 178, 255}));
    // Slots without a card parse empty texts into zeros.
    EXPECT_EQ(m_state.m_defaultCurve[3].duty, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

// One curve text, written into Curve, SmartOne and SmartTwo, with the temperatures and duties
// expected from it.
struct CurveCase {
    const char* curve;
    std::array<int32_t, 4> temperatures;
    std::array<int32_t, 4> defaultDuties;  // converted to 0..255
    std::array<int32_t, 4> smartOneDuties; // percent as written
};

class SupportConfigCurveTest : public SupportConfigTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(SupportConfigCurveTest, ParsesPointsLeniently)
{
    const CurveCase& c = GetParam();
    const std::string curve = c.curve;
    ASSERT_EQ(Run("[K]\nSkin=red\nCurve=" + curve + "\nSmartOne=" + curve + "\nSmartTwo=" + curve + "\n", {L"K"}), 1);
    EXPECT_EQ(m_state.m_defaultCurve[0].temperature, c.temperatures);
    EXPECT_EQ(m_state.m_defaultCurve[0].duty, c.defaultDuties);
    EXPECT_EQ(m_state.m_fanCurve[0][0].temperature, c.temperatures);
    EXPECT_EQ(m_state.m_fanCurve[0][0].duty, c.smartOneDuties);
    EXPECT_EQ(m_state.m_fanCurve[1][0].duty, c.defaultDuties);
}

// Conversion truncates toward zero: 40 → 102, 80 → 204, -10 → -25, 50 → 127 and 120 → 306.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportConfigCurveTest,
    ::testing::Values(
        // Two points: the remaining "80" serves as temperature and duty of the rest.
        CurveCase{"30/40;60/80", {30, 60, 80, 80}, {102, 204, 204, 204}, {40, 80, 80, 80}},
        CurveCase{"40 / 30; 60 /45 ;75/ 70;  85/100", {40, 60, 75, 85}, {76, 114, 178, 255}, {30, 45, 70, 100}},
        // A blank between sign and digits reads 0; non-numbers read 0.
        CurveCase{"- 5/x;+7/-10;50/50;85/120", {0, 7, 50, 85}, {0, -25, 127, 306}, {0, -10, 50, 120}},
        CurveCase{"nonsense", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Absurd percentages stay defined (held at a bound) instead of overflowing.
        CurveCase{"1/2147483647;2/-2147483648;3/30;4/30", {1, 2, 3, 4},
                  {2147483520, -2147483520, 76, 76}, {2147483647, -2147483647 - 1, 30, 30}}));

TEST_F(SupportConfigTest, MissingFileMeansDataLost)
{
    // All slots are preset to supported, so the result shows which slots the reader clears.
    m_table.supported = {1, 1, 1, 1};
    EXPECT_EQ(RunOnPath(AdaptersWide(m_dir.path() + "/nothing.cfg"), {kNvidiaKey, kAmdKey}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 0);
    // The slots in use are cleared, the others left alone.
    EXPECT_EQ(m_table.supported, (std::array<int32_t, 4>{0, 0, 1, 1}));
}

struct BadFileCase {
    const char* name;
    int32_t fileFound;
};

class SupportConfigBadFileTest : public SupportConfigTest, public ::testing::WithParamInterface<BadFileCase> {
protected:
    // Builds one kind of unusable Support.cfg path for each case name.
    std::wstring MakePath(const std::string& name)
    {
        if (name == "Empty") {
            return AdaptersWide(m_dir.Write("Support.cfg", ""));
        }
        if (name == "Binary") {
            std::string bytes;
            // Fixed non-text bytes, the same on every run.
            for (int i = 0; i < 4096; ++i) {
                bytes.push_back(static_cast<char>((i * 7919) % 256));
            }
            return AdaptersWide(m_dir.Write("Support.cfg", bytes));
        }
        if (name == "Fifo") {
            // A FIFO in place of the file; an open without care would wait for a writer.
            const std::string path = m_dir.path() + "/Support.cfg";
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
            return AdaptersWide(path);
        }
        if (name == "Directory") {
            // A directory at the file's own path.
            const std::string path = m_dir.path() + "/Support.cfg";
            EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
            return AdaptersWide(path);
        }
        // A work directory of thousands of characters.
        return SupportConfigPath(AdaptersWide(m_dir.path() + "/" + std::string(6000, 'w')));
    }
};

TEST_P(SupportConfigBadFileTest, ConfiguresNothing)
{
    EXPECT_EQ(RunOnPath(MakePath(GetParam().name), {kNvidiaKey}), 0);
    // The found flag separates "file there, no card listed" (1) from "data lost" (0).
    EXPECT_EQ(m_state.m_bSupportFileFound, GetParam().fileFound);
    EXPECT_EQ(m_table.supported[0], 0);
    EXPECT_EQ(m_state.m_nBackendAdapterCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupportConfigBadFileTest,
    ::testing::Values(BadFileCase{"Empty", 1}, BadFileCase{"Binary", 1},
                      // Present but not a readable file: found, nothing listed.
                      BadFileCase{"Fifo", 1},
                      // A directory is not the file.
                      BadFileCase{"Directory", 0}, BadFileCase{"LongWorkDir", 0}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(SupportConfigTest, SectionWithoutKeysCountsAsMissing)
{
    // The card's section holds only a comment, so it does not count as present, even though
    // another section in the file is complete.
    EXPECT_EQ(Run("[10DE_1B80_11AA_10DE]\n; only a comment\n" + DataSection("Other"), {kNvidiaKey}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 1);
    EXPECT_EQ(m_table.supported[0], 0);
}

TEST_F(SupportConfigTest, PartNumberAbsentBehavesAsNotApplicable)
{
    // The section name in lower case still matches the upper-case key.
    ASSERT_EQ(Run(DataSection("10de_1b80_11aa_10de"), {kNvidiaKey}), 1);
    EXPECT_EQ(m_state.m_strPartNumbers[0], L"");
    EXPECT_EQ(m_table.marketName[0], L"Example 1080");
    EXPECT_TRUE(m_initCalls.empty());
}

struct PartNumberCase {
    const char* name;
    const char* partNumbers;
    const wchar_t* vbios;
    // One part-number case: a test name, the PN text, the VBIOS text the back end reports, and the
    // name expected on the card.
    const wchar_t* marketName;  // null: the slot stays unsupported
};

class SupportConfigPartNumberTest : public SupportConfigTest,
                                    public ::testing::WithParamInterface<PartNumberCase> {};

TEST_P(SupportConfigPartNumberTest, PicksTheFirstEntryMatchingTheVbios)
{
    const PartNumberCase& c = GetParam();
    m_init = RecordingInit(true, c.vbios);
    const std::string file = "[1002_67DF_1234_ABCD]\nPN=" + std::string(c.partNumbers) + "\n" +
                             "[113-A1]\nName=A1 card\nSkin=red\n" + "[113-B1]\nName=B1 card\nSkin=dual\n" +
                             "[1]\nName=short\nSkin=red\n";
    const int32_t result = Run(file, {kAmdKey});
    // With a PN list the back end runs once, with the first four characters of the key as the
    // vendor id.
    EXPECT_EQ(m_initCalls, std::vector<std::wstring>{L"1002"});
    // The part numbers are stored as the PN value with outer blanks trimmed.
    EXPECT_EQ(m_state.m_strPartNumbers[0], Trim(AdaptersWide(c.partNumbers)));
    if (c.marketName == nullptr) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(m_table.supported[0], 0);
        EXPECT_EQ(m_state.m_bSupportFileFound, 1);  // "not supported", not "data lost"
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(m_table.supported[0], 1);
        EXPECT_EQ(m_table.marketName[0], c.marketName);
        EXPECT_EQ(m_table.vendorName, L"AMD");
    }
}

// Every matching case agrees with its VBIOS text in the first two and the last two characters;
// "2A.B1" fails while only its last two agree. Entries are tried in order and the first match
// wins, so "113-QQ-A1" picks A1 even though B1 follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportConfigPartNumberTest,
    ::testing::Values(
        PartNumberCase{"SecondMatches", "113-A1;113-B1", L"113-XYZ-B1", L"B1 card"},
        PartNumberCase{"FirstMatches", "113-A1;113-B1", L"113-QQ-A1", L"A1 card"},
        PartNumberCase{"BlanksAroundEntries", "  113-A1 ;  113-B1  ", L"11B1", L"B1 card"},
        PartNumberCase{"NoneMatches", "113-A1;113-B1", L"2A.B1", nullptr},
        PartNumberCase{"SingleEntryNoMatch", "113-A1", L"2A.B1", nullptr},
        PartNumberCase{"TrailingSeparatorNoMatch", "113-A1;", L"2A.B1", nullptr},
        // An empty entry ends the walk before a later match.
        PartNumberCase{"EmptyEntryStops", "113-A1;;113-B1", L"113-XYZ-B1", nullptr},
        // Matching is case-sensitive.
        PartNumberCase{"CaseMatters", "113-b1", L"113-XYZ-B1", nullptr},
        // A text shorter than two characters compares as a whole.
        PartNumberCase{"ShortTexts", "1", L"1", L"short"},
        PartNumberCase{"EmptyVbios", "113-A1", L"", nullptr}),
    [](const ::testing::TestParamInfo<PartNumberCase>& info) { return std::string(info.param.name); });

TEST_F(SupportConfigTest, BackEndFailureLeavesTheSlotUnsupported)
{
    const std::string file = "[1002_67DF_1234_ABCD]\nPN=113-A1\n" + DataSection("113-A1");
    m_init = RecordingInit(false, L"113-A1");
    // The part number would match, but the failing back end leaves the slot unsupported, the
    // market name empty and the result 0, while the file still counts as found.
    EXPECT_EQ(Run(file, {kAmdKey}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 1);
    EXPECT_EQ(m_table.supported[0], 0);
    EXPECT_EQ(m_table.marketName[0], L"");

    // No back-end at all counts as a failing one.
    m_init = nullptr;
    EXPECT_EQ(Run(file, {kAmdKey}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 1);
}

TEST_F(SupportConfigTest, EmptySkinMeansDataLostAndStopsAtOnce)
{
    // Slot 0 lists a part number whose section does not exist: every key reads empty.
    const std::string file = "[1002_67DF_1234_ABCD]\nPN=113-A1\n" + DataSection("10DE_1B80_11AA_10DE");
    m_init = RecordingInit(true, L"113-A1");
    // The reader stops at slot 0, clears the found flag and returns 0 without going on to the next
    // slot.
    EXPECT_EQ(Run(file, {kAmdKey, kNvidiaKey}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 0);
    EXPECT_EQ(m_table.supported[1], 0);                // slot 1 never reached
    EXPECT_EQ(m_table.vendorName, L"");                // no vendor chosen
    EXPECT_EQ(m_state.m_defaultCurve[1].duty[0], 0);   // nothing parsed
}

TEST_F(SupportConfigTest, OneSlotWithoutACurveSwitchesTheFeatureOffForAll)
{
    // Slot 1 has Curve, only one smart curve and an odd skin name. Any non-empty skin is enough
    // for a slot to count as configured.
    const std::string second = "[" + std::string("1002_67DF_1234_ABCD") + "]\nSkin=yallow\nCurve=40/50;1/1;1/1;1/1\nSmartOne=50/60\n";
    ASSERT_EQ(Run(DataSection("10DE_1B80_11AA_10DE") + second, {kNvidiaKey, kAmdKey}), 1);
    EXPECT_EQ(m_state.m_nBackendAdapterCount, 2);
    EXPECT_EQ(m_state.m_bHasDefaultCurve, 1);
    EXPECT_EQ(m_state.m_bHasSmartCurves, 0);  // slot 1 lacks SmartTwo
    EXPECT_EQ(m_state.m_defaultCurve[1].temperature[0], 40);
    // 50 percent converts to 127 (12750 / 100, truncated).
    EXPECT_EQ(m_state.m_defaultCurve[1].duty[0], 127);
    for (int fan = 0; fan < 2; ++fan) {
        for (int slot = 0; slot < 2; ++slot) {
            // Once the smart-curve flag is off, every slot's smart curves are left zeroed,
            // including slot 0, which had both.
            EXPECT_EQ(m_state.m_fanCurve[fan][slot].temperature, (std::array<int32_t, 4>{})) << fan << slot;
        }
    }
    EXPECT_EQ(m_table.vendorName, L"AMD");  // the last configured slot

    const std::string noCurve = "[1002_67DF_1234_ABCD]\nSkin=red\nSmartOne=1/1\nSmartTwo=1/1\n";
    // The state is reset so that the curves parsed in the first run cannot be mistaken for results
    // of the second.
    m_state = ControllerState{};
    ASSERT_EQ(Run(DataSection("10DE_1B80_11AA_10DE") + noCurve, {kNvidiaKey, kAmdKey}), 1);
    // A slot without Curve turns off the default curve for all slots, while the smart curves,
    // which both slots have, stay on.
    EXPECT_EQ(m_state.m_bHasDefaultCurve, 0);
    EXPECT_EQ(m_state.m_defaultCurve[0].temperature, (std::array<int32_t, 4>{}));
    EXPECT_EQ(m_state.m_bHasSmartCurves, 1);
    EXPECT_EQ(m_state.m_fanCurve[0][0].temperature[3], 85);
}

struct VendorCase {
    std::vector<std::wstring> keys;
    const wchar_t* vendor;
};

class SupportConfigVendorTest : public SupportConfigTest, public ::testing::WithParamInterface<VendorCase> {};

// Three complete sections are in the file; only the keys given decide which of them are used and
// in what slot order.
TEST_P(SupportConfigVendorTest, VendorComesFromTheLastConfiguredSlot)
{
    const std::string file = DataSection("10DE_1B80_11AA_10DE") + DataSection("1002_67DF_1234_ABCD") +
                             DataSection("8086_1234_0000_0000");
    ASSERT_EQ(Run(file, GetParam().keys), 1);
    EXPECT_EQ(m_table.vendorName, GetParam().vendor);
}

// "PLAY___" has no section, so it is not configured and the slot before it decides the vendor. A
// key whose vendor is neither of the two known ones gives "Other".
INSTANTIATE_TEST_SUITE_P(
    Cases, SupportConfigVendorTest,
    ::testing::Values(VendorCase{{kAmdKey, kNvidiaKey}, L"NVIDIA"},
                      VendorCase{{kNvidiaKey, kAmdKey}, L"AMD"},
                      // An unlisted last slot does not count.
                      VendorCase{{kNvidiaKey, kAmdKey, L"PLAY___"}, L"AMD"},
                      VendorCase{{L"8086_1234_0000_0000"}, L"Other"}));

TEST_F(SupportConfigTest, SlotsAreConfiguredIndependently)
{
    // Two cards with the same key each take their slot; an unlisted card stays out.
    const std::wstring unlisted = L"10DE_13C0_3170_7E3A";
    // The preset values show that each slot is written on its own: the unlisted slot 1 drops to 0
    // and slot 2 stays 1.
    m_table.supported = {0, 1, 1, 0};
    ASSERT_EQ(Run(DataSection("10DE_1B80_11AA_10DE"), {kNvidiaKey, unlisted, kNvidiaKey}), 1);
    EXPECT_EQ(m_table.supported, (std::array<int32_t, 4>{1, 0, 1, 0}));
    // The back-end count is the number of slots configured, not the adapter count.
    EXPECT_EQ(m_state.m_nBackendAdapterCount, 2);
    EXPECT_EQ(m_table.marketName[2], L"Example 1080");
}

TEST_F(SupportConfigTest, NoAdaptersOrUnlistedCardMeansNotSupported)
{
    // An empty key list and a key with no section both give 0 while the found flag stays 1.
    EXPECT_EQ(Run(DataSection("10DE_1B80_11AA_10DE"), {}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 1);
    EXPECT_EQ(Run(DataSection("10DE_1B80_11AA_10DE"), {L"PLAY___"}), 0);
    EXPECT_EQ(m_state.m_bSupportFileFound, 1);
}

TEST_F(SupportConfigTest, CorruptAdapterCountStaysWithinTheSlots)
{
    for (std::size_t slot = 0; slot < kMaxAdapterSlots; ++slot) {
        m_state.m_strAdapterKey[slot] = kNvidiaKey;
    }
    const std::string path = m_dir.Write("Support.cfg", DataSection("10DE_1B80_11AA_10DE"));
    // An adapter count above the slot count is held to the slots, so all of them are configured. A
    // negative count configures none and returns 0.
    m_table.adapterCount = 1000;
    EXPECT_EQ(ReadSupportConfig(m_state, m_table, AdaptersWide(path), m_init), 1);
    EXPECT_EQ(m_state.m_nBackendAdapterCount, 4);
    m_table.adapterCount = -5;
    m_state.m_nBackendAdapterCount = 0;
    EXPECT_EQ(ReadSupportConfig(m_state, m_table, AdaptersWide(path), m_init), 0);
    EXPECT_EQ(m_state.m_nBackendAdapterCount, 0);
}

TEST_F(SupportConfigTest, ReadsAUtf16File)
{
    const std::string text = DataSection("10DE_1B80_11AA_10DE");
    std::string bytes = "\xFF\xFE";
    // Each ASCII byte followed by a zero byte is the little-endian UTF-16 form that the FF FE mark
    // announces.
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    ASSERT_EQ(Run(bytes, {kNvidiaKey}), 1);
    // The last Curve point, 100 percent, converts to 255.
    EXPECT_EQ(m_state.m_defaultCurve[0].duty[3], 255);
}

}  // namespace
