// The configuration file on the Windows file system: wide paths, the path exactly as
// built from the work directory, and handles that are no disk files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/FileBytes.h"
#include "adapters/IniFile.h"
#include "adapters/SupportConfig.h"
#include "controls/UniqueHandle.h"

namespace {

// A scratch folder with a name outside any ANSI code page, removed afterwards.
class ScratchFolder {
public:
    // Adds the process id to the name so concurrent runs do not share a folder. Failures are only
    // EXPECTed, so a broken folder shows up later when files are used in it.
    ScratchFolder()
    {
        wchar_t temp[MAX_PATH];
        // The returned length excludes the terminator and the path ends in a backslash, so the
        // name is appended directly.
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        EXPECT_GT(length, 0u);
        m_path = std::wstring(temp, length) + L"Vantrel \u00FC\u20AC\u0416 " + std::to_wstring(GetCurrentProcessId());
        EXPECT_TRUE(CreateDirectoryW(m_path.c_str(), nullptr));
    }
    // Files go first because RemoveDirectoryW fails on a folder that is not empty; errors here are
    // ignored.
    ~ScratchFolder()
    {
        for (const std::wstring& file : m_files) {
            DeleteFileW(file.c_str());
        }
        RemoveDirectoryW(m_path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes the bytes unchanged, replacing any file of that name, and records the path for the
    // destructor; returns the full path.
    std::wstring Write(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring path = m_path + L"\\" + name;
        // The handle closes when file leaves scope, so the data is on disk before the caller reads
        // it.
        UniqueHandleFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_TRUE(file);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        m_files.push_back(path);
        return path;
    }
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
    std::vector<std::wstring> m_files;
};

// UTF-16 little endian with its byte order mark, low byte first: L'A' (0x0041) gives 0x41 then
// 0x00. Each wchar_t is one code unit, as on Windows.
std::string Utf16Le(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// The section key is upper case while a test looks it up in lower case; Name holds characters
// outside ASCII to check wide decoding.
const std::wstring kSupportFile =
    L"[10DE_1B80_11AA_10DE]\r\nName=Gr\u00FC\u00DFe\r\nSkin=red\r\nCurve=40/30;60/45;75/70;85/100\r\n";

TEST(IniFileWin32Test, ReadsTheFileInAFolderWithAWideName)
{
    ScratchFolder folder;
    folder.Write(L"Support.cfg", Utf16Le(kSupportFile));
    const std::wstring path = SupportConfigPath(folder.path());
    EXPECT_TRUE(FileExists(path));
    CIniFile ini(path);
    EXPECT_TRUE(ini.SectionExists(L"10de_1b80_11aa_10de"));
    EXPECT_EQ(ini.ReadString(L"10DE_1B80_11AA_10DE", L"Name"), L"Gr\u00FC\u00DFe");
}

TEST(IniFileWin32Test, ReaderFindsTheFileFromTheWorkDirectory)
{
    ScratchFolder folder;
    folder.Write(L"Support.cfg", Utf16Le(kSupportFile));
    // Covers a work directory with and without a trailing backslash.
    for (const std::wstring& workDir : {folder.path(), folder.path() + L"\\"}) {
        ControllerState state;
        AdapterTable table;
        state.m_strAdapterKey[0] = L"10DE_1B80_11AA_10DE";
        table.adapterCount = 1;
        // The doubled backslash of a work directory ending in one still names the file.
        EXPECT_EQ(ReadSupportConfig(state, table, SupportConfigPath(workDir), nullptr), 1);
        EXPECT_EQ(state.m_bSupportFileFound, 1);
        // The curve's last point, 85/100, becomes duty 255: 100 % of the 0–255 range.
        EXPECT_EQ(state.m_defaultCurve[0].duty[3], 255);
    }
}

TEST(IniFileWin32Test, FoldersDevicesPipesAndLongPathsReadAsNothing)
{
    ScratchFolder folder;
    // A folder exists but is not a file.
    EXPECT_FALSE(FileExists(folder.path()));
    EXPECT_FALSE(FileExists(folder.path() + L"\\missing.cfg"));
    EXPECT_FALSE(FileExists(std::wstring(5000, L'w') + L"\\Support.cfg"));

    // A pipe nobody writes to would block a plain read for ever.
    const std::wstring pipeName = L"\\\\.\\pipe\\vantrel-ini-" + std::to_wstring(GetCurrentProcessId());
    // An outbound-only pipe with no client; opened for reading it gives a handle no data will ever
    // arrive on.
    UniqueHandleFile pipe(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                           nullptr));
    ASSERT_TRUE(pipe);
    const std::wstring unreadable[] = {folder.path(), L"NUL", pipeName, std::wstring(5000, L'w')};
    for (const std::wstring& path : unreadable) {
        const DWORD start = GetTickCount();
        // Pre-filled so that a failed read is shown to clear the output.
        std::string bytes = "stale";
        EXPECT_EQ(ReadFileBounded(path, 1024, bytes), FileReadResult::Failed);
        EXPECT_TRUE(bytes.empty());
        CIniFile ini(path);
        EXPECT_FALSE(ini.SectionExists(L""));
        // Every attempt returns within two seconds, so none of these handles is waited on.
        EXPECT_LT(GetTickCount() - start, 2000u);
    }
}

TEST(IniFileWin32Test, LargeFileIsCutAtTheBound)
{
    ScratchFolder folder;
    // A bound below the size gives Truncated with exactly the bound's bytes, and a bound equal to
    // the size counts as Complete.
    const std::wstring path = folder.Write(L"big.cfg", std::string(3000, 'x'));
    std::string bytes;
    EXPECT_EQ(ReadFileBounded(path, 1000, bytes), FileReadResult::Truncated);
    EXPECT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(ReadFileBounded(path, 3000, bytes), FileReadResult::Complete);
    EXPECT_EQ(bytes.size(), 3000u);
}

}  // namespace
