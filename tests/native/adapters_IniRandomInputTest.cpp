// A short, reproducible random-input run over the configuration reader: mutated
// configuration files must keep every reader invariant and never trip the sanitizers.
// The long runs are done with libFuzzer (scripts/fuzz-ini.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/IniInvariants.h"

namespace {

// Starting inputs: a full data section; a part-number layout with blanks, a quoted name, a
// comment, a nameless entry and a bare key; a UTF-16 file with a byte-order mark; and UTF-8 with a
// byte-order mark.
const std::vector<std::string> kSeeds = {
    "[10DE_1B80_11AA_10DE]\r\nPN=N/A\r\nName=Example 1080\r\nSkin=red\r\n"
    "Curve=40/30;60/45;75/70;85/100\r\nSmartOne=40/30;60/45;75/70;85/100\r\nSmartTwo=30/40;60/80\r\n"
    "NvTransDuty=1\r\n",
    "[1002_67DF_1234_ABCD]\nPN= 113-A1 ; 113-B1\n[113-B1]\nName=\"Quoted name\"\nSkin=dual\n"
    "Curve=40 / 30;-5/x\n; comment\n=nameless\n113-B1\n",
    std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0v\0", 16),
    "\xEF\xBB\xBF[S]\nName=Gr\xC3\xBC\xC3\x9F" "e\n",
};

// Fragments for insertion: structural characters, line ends, NUL, quotes, blanks, key prefixes the
// reader looks for, byte-order marks, broken and four-byte UTF-8, a number beyond the int32 range,
// and long runs that reach the name and value buffer limits.
const std::vector<std::string> kTokens = {
    "[", "]", "=", ";", "/", "\r", "\n", "\r\n", std::string(1, '\0'), "\"", "'", " ", "\t", "\x1A",
    "PN=", "Skin=", "Curve=", "N/A", "\xEF\xBB\xBF", "\xFF\xFE", "\xC3", "\xF0\x9F\x98\x80", "\x80",
    "99999999999", "-", std::string(300, 'x'), std::string(100, 'k') + "=",
};

// Makes one to four random edits: flip one bit, insert a token, erase up to 15 bytes, copy up to
// 63 bytes of the input to another place, or insert one random byte.
std::string Mutate(std::string bytes, std::mt19937& random)
{
    auto pick = [&](std::size_t bound) {
        // A bound of 0 yields 0, so the edits on an empty input do not build an empty range.
        return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    const std::size_t steps = 1 + pick(4);
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t at = pick(bytes.size() + 1);
        switch (pick(5)) {
        case 0:
            if (!bytes.empty()) {
                bytes[pick(bytes.size())] ^= static_cast<char>(1u << pick(8));
            }
            break;
        case 1:
            bytes.insert(at, kTokens[pick(kTokens.size())]);
            break;
        case 2:
            bytes.erase(at, pick(16));
            break;
        case 3:
            bytes.insert(at, bytes.substr(pick(bytes.size() + 1), pick(64)));
            break;
        default:
            bytes.insert(at, 1, static_cast<char>(pick(256)));
            break;
        }
    }
    return bytes;
}

TEST(IniRandomInputTest, MutatedFilesKeepTheReaderInvariants)
{
    // A fixed seed makes every run, and so any failing input, reproducible.
    std::mt19937 random(20261212);
    std::vector<std::string> pool = kSeeds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int runs = 0;
    // The run stops after 200000 inputs or three seconds, whichever comes first.
    for (; runs < 200000 && std::chrono::steady_clock::now() < deadline; ++runs) {
        const std::string input = Mutate(pool[random() % pool.size()], random);
        const std::string violation = ini_invariants::Check(input);
        ASSERT_EQ(violation, "") << "input: " << ::testing::PrintToString(input);
        // About one input in eight under 4096 bytes joins the pool, up to 512 entries, so later
        // mutations build on earlier ones.
        if (pool.size() < 512 && input.size() < 4096 && random() % 8 == 0) {
            pool.push_back(input);  // grow from interesting-enough inputs
        }
    }
    RecordProperty("runs", runs);
}

}  // namespace
