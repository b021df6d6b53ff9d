// Where a library named without a path comes from under the program's rules. A marker
// library is planted in each place the ordinary search visits; it logs its own path
// when it is loaded, so the log shows whether any code of it ran. Each test runs in a
// process of its own: the start-up restriction changes the whole process.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "controls/UniqueHandle.h"
#include "gpu/win32/LibrarySearch.h"
#include "gpu/win32/Win32DriverLoader.h"

namespace {

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring OwnFolder()
{
    wchar_t self[MAX_PATH] = {};
    return FolderOf(std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH)));
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());  // ASCII file names only
}

struct Place {
    const char* what;
    std::wstring folder;
    std::wstring fileName;  // a name of its own, so no load can be mistaken for another
    bool trusted;           // the system folder

    std::wstring Path() const { return folder + L"\\" + fileName; }
};

class LibrarySearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring base = std::wstring(temp) + L"vantrel-search-" + std::to_wstring(GetCurrentProcessId());
        log_ = base + L".log";
        scratch_ = base;
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);

        places_ = {
            {"the current directory", scratch_ + L"\\current", L"vantrel-marker-current.dll", false},
            {"a folder on PATH", scratch_ + L"\\path", L"vantrel-marker-path.dll", false},
            {"the program's folder", OwnFolder(), L"vantrel-marker-beside.dll", false},
            {"the system folder", system, L"vantrel-marker-system.dll", true},
        };
        const std::wstring marker = OwnFolder() + L"\\marker\\vantrel-search-marker.dll";
        CreateDirectoryW(scratch_.c_str(), nullptr);
        for (const Place& place : places_) {
            CreateDirectoryW(place.folder.c_str(), nullptr);
            ASSERT_TRUE(CopyFileW(marker.c_str(), place.Path().c_str(), FALSE)) << place.what;
        }

        DeleteFileW(log_.c_str());
        SetEnvironmentVariableW(L"VANTREL_SEARCH_MARKER_LOG", log_.c_str());
        wchar_t directory[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, directory);
        oldDirectory_ = directory;
        ASSERT_TRUE(SetCurrentDirectoryW(places_[0].folder.c_str()));
        std::vector<wchar_t> path(32767);
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
        oldPath_.assign(path.begin(), path.end());
        SetEnvironmentVariableW(L"PATH", (places_[1].folder + L";" + oldPath_).c_str());
    }

    void TearDown() override
    {
        SetEnvironmentVariableW(L"PATH", oldPath_.c_str());
        SetCurrentDirectoryW(oldDirectory_.c_str());
        SetEnvironmentVariableW(L"VANTREL_SEARCH_MARKER_LOG", nullptr);
        for (const Place& place : places_) {
            DeleteFileW(place.Path().c_str());
        }
        RemoveDirectoryW(places_[0].folder.c_str());
        RemoveDirectoryW(places_[1].folder.c_str());
        RemoveDirectoryW(scratch_.c_str());
        DeleteFileW(log_.c_str());
    }

    // The paths the marker logged since the last call.
    std::vector<std::wstring> TakeLog()
    {
        std::vector<std::wstring> paths;
        UniqueHandleFile file(CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
        if (file) {
            std::string text;
            char buffer[1024];
            DWORD got = 0;
            while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
                text.append(buffer, got);
            }
            for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
                paths.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start),
                                   text.begin() + static_cast<std::ptrdiff_t>(end));
            }
        }
        file.reset();
        DeleteFileW(log_.c_str());
        return paths;
    }

    // Loads each place's marker with `load`: only the system folder's loads, or every
    // place's when `untrustedToo`; the log holds exactly those. Unloads them again, so
    // the next round loads afresh.
    template <typename Load>
    void ExpectLoads(Load load, bool untrustedToo)
    {
        std::vector<std::wstring> expectedLog;
        for (const Place& place : places_) {
            SCOPED_TRACE(place.what);
            const bool expected = place.trusted || untrustedToo;
            UniqueHModule module(load(place));
            EXPECT_EQ(static_cast<bool>(module), expected);
            if (expected) {
                expectedLog.push_back(place.Path());
            }
        }
        const std::vector<std::wstring> log = TakeLog();
        ASSERT_EQ(log.size(), expectedLog.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(_wcsicmp(log[i].c_str(), expectedLog[i].c_str()), 0) << Narrow(log[i]);
        }
    }

    std::vector<Place> places_;

private:
    std::wstring scratch_;
    std::wstring log_;
    std::wstring oldDirectory_;
    std::wstring oldPath_;
};

TEST_F(LibrarySearch, DriverLibrariesOnlyFromSystemFolder)
{
    Win32DriverLoader loader;
    ExpectLoads(
        [&](const Place& place) {
            return static_cast<HMODULE>(loader.LoadLibraryByName(Narrow(place.fileName).c_str()));
        },
        false);
    // The places are real: the ordinary search of an unrestricted process finds each.
    ExpectLoads([](const Place& place) { return LoadLibraryW(place.fileName.c_str()); }, true);
}

TEST_F(LibrarySearch, StartUpRestrictsEveryLoadByName)
{
    const LibrarySearchRestriction restriction = RestrictLibrarySearchToSystemFolder();
    EXPECT_TRUE(restriction.currentDirectoryDropped);
    EXPECT_TRUE(restriction.systemFolderOnly);
    ExpectLoads([](const Place& place) { return LoadLibraryW(place.fileName.c_str()); }, false);
    ExpectLoads([](const Place& place) { return LoadLibraryExW(place.fileName.c_str(), nullptr, 0); }, false);
}

} // namespace
