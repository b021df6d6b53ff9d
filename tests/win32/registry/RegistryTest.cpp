/*
 * Tests the registry helpers against per-test keys that ScratchKey creates under HKLM and deletes
 * afterwards, reading and writing raw values through ScratchKey so the helpers are never checked
 * with themselves. String reads are checked around a size limit and for missing keys and values,
 * DWORD reads for missing and odd-sized data, DWORD writes for key creation, type replacement and
 * silent failure, and UniqueHKey for handing a handle over by move.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/Registry.h"
#include "tests/win32/registry/ScratchKey.h"

namespace {

// Lays out the text's UTF-16 code units with no terminator, then extraBytes zero bytes; for
// example 2500 characters with extraBytes 1 give 5001 bytes.
std::vector<BYTE> Bytes(const std::wstring& text, size_t extraBytes) {
    std::vector<BYTE> data(text.size() * sizeof(wchar_t) + extraBytes, 0);
    memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
    if (extraBytes) data.back() = 'x';  // an odd trailing byte, not a terminator
    return data;
}

struct StringCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> stored;  // empty: the value is not written
    std::wstring expected;
};

class ReadRegistryStringTest : public ::testing::Test {
protected:
    ScratchKey scratch{L"registry-string"};
};

TEST_F(ReadRegistryStringTest, ReadsUpToTheLimitAndFallsBackBeyondIt) {
    const std::wstring fits(2499, L'a');   // 5000 bytes with its terminator
    const std::wstring tooLong(2500, L'b');  // 5002 bytes with its terminator
    const std::wstring workDir2600(2600, L'c');
    const std::wstring atLimit(2500, L'd');
    // Appends the terminator before converting, so L"" stores two zero bytes, a present value that
    // differs from a missing one.
    auto sz = [](const std::wstring& s) { return Bytes(s + L'\0', 0); };
    // Together these fix the limit: 2499 characters plus NUL (5000 bytes) and 2500 characters plus
    // one odd byte (5001 bytes) are read, while 5002 bytes fall back to the default with or
    // without a terminator.
    const std::vector<StringCase> cases = {
        {"plain", REG_SZ, sz(L"C:\\Program Files\\Tool"), L"C:\\Program Files\\Tool"},
        {"empty text is not the default", REG_SZ, sz(L""), L""},
        {"2499 characters fit", REG_SZ, sz(fits), fits},
        {"2500 characters plus terminator do not", REG_SZ, sz(tooLong), L"default"},
        {"a 2600-character WorkDir", REG_SZ, sz(workDir2600), L"default"},
        {"exactly 5001 bytes, no terminator", REG_BINARY, Bytes(atLimit, 1), atLimit},
        {"5002 bytes, no terminator", REG_BINARY, Bytes(atLimit + L'e', 0), L"default"},
        {"stops at the first NUL", REG_MULTI_SZ, Bytes(std::wstring(L"one\0two\0\0", 9), 0), L"one"},
        {"data without terminator", REG_BINARY, Bytes(L"abc", 0), L"abc"},
        {"expandable text is not expanded", REG_EXPAND_SZ, sz(L"%TEMP%\\x"), L"%TEMP%\\x"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same value name, so each read sees only that case's type and
        // data.
        scratch.SetRaw(L"", L"Value", c.type, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, scratch.Path(), L"Value", L"default"), c.expected);
    }
}

// The last check shows an empty default is returned as given.
TEST_F(ReadRegistryStringTest, MissingKeyOrValueGivesTheDefault) {
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, scratch.Path(), L"Absent", L"dflt"), L"dflt");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, scratch.Path(L"NoSuchKey"), L"Value", L"dflt"), L"dflt");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, scratch.Path(L"NoSuchKey"), L"Value", L""), L"");
}

TEST(ReadRegistryDwordTest, ReadsStoredDataOverTheDefault) {
    ScratchKey scratch(L"registry-dword");
    const BYTE twoBytes[2] = {0x01, 0x02};
    const BYTE eightBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const DWORD stored = 0x12345678;
    scratch.SetRaw(L"", L"Dword", REG_DWORD, &stored, sizeof(stored));
    scratch.SetRaw(L"", L"Short", REG_BINARY, twoBytes, sizeof(twoBytes));
    scratch.SetRaw(L"", L"Long", REG_BINARY, eightBytes, sizeof(eightBytes));
    // Every default is 0xAABBCCDD, so any byte of the result that differs from it came from stored
    // data.
    struct {
        const char* name;
        std::wstring key;
        const wchar_t* value;
        DWORD expected;
    } const cases[] = {
        {"stored value", scratch.Path(), L"Dword", 0x12345678},
        {"missing value", scratch.Path(), L"Absent", 0xAABBCCDD},
        {"missing key", scratch.Path(L"NoSuchKey"), L"Dword", 0xAABBCCDD},
        // The type is not checked: two bytes land over the low half of the default.
        {"two stored bytes", scratch.Path(), L"Short", 0xAABB0201},
        {"data larger than four bytes", scratch.Path(), L"Long", 0xAABBCCDD},
    };
    // The eight-byte value does not fit the four-byte read and leaves the whole default in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, c.key, c.value, 0xAABBCCDD), c.expected);
    }
}

TEST(WriteRegistryDwordTest, WritesDwordsAndCreatesMissingKeys) {
    ScratchKey scratch(L"registry-write");
    DWORD value = 0;
    DWORD type = REG_NONE;

    // Neither New nor Deeper exists yet, so the write must create both levels before setting the
    // value.
    WriteRegistryDword(HKEY_LOCAL_MACHINE, scratch.Path(L"New\\Deeper"), L"EnableUlps", 1);
    ASSERT_TRUE(scratch.GetDword(L"New\\Deeper", L"EnableUlps", &value, &type));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));

    // Overwrites a value of another type in an existing key with a REG_DWORD.
    scratch.SetString(L"New\\Deeper", L"EnableUlps", L"1");
    WriteRegistryDword(HKEY_LOCAL_MACHINE, scratch.Path(L"New\\Deeper"), L"EnableUlps", 0);
    ASSERT_TRUE(scratch.GetDword(L"New\\Deeper", L"EnableUlps", &value, &type));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // Reading back through the helper with default 7 confirms it sees the new REG_DWORD rather
    // than the old string.
    EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, scratch.Path(L"New\\Deeper"), L"EnableUlps", 7), 0u);
}

TEST(WriteRegistryDwordTest, FailureIsSilent) {
    // A key name over the registry's 255-character limit can be neither opened nor created.
    ScratchKey scratch(L"registry-write-fail");
    const std::wstring overlong = scratch.Path(std::wstring(300, L'k'));
    WriteRegistryDword(HKEY_LOCAL_MACHINE, overlong, L"Value", 5);
    // After the failed write, the read returns the default 9 and no key of that name was left
    // behind.
    EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, overlong, L"Value", 9), 9u);
    EXPECT_FALSE(scratch.KeyExists(std::wstring(300, L'k')));
}

TEST(UniqueHKeyTest, ClosesAndHandsOver) {
    ScratchKey scratch(L"registry-owner");
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, scratch.Path().c_str(), 0, KEY_READ, &raw), ERROR_SUCCESS);
    {
        // Moving leaves first empty, which converts to false, and second holding the same handle.
        UniqueHKey first(raw);
        UniqueHKey second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
    }
    // Closed exactly once by the owner that held it last.
    EXPECT_EQ(RegCloseKey(raw), ERROR_INVALID_HANDLE);
}

}  // namespace
