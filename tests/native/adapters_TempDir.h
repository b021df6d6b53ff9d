#pragma once
// A private temporary directory for file-reading tests, removed with its contents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class AdaptersTempDir {
public:
    AdaptersTempDir()
    {
        char pattern[] = "/tmp/vantrel-adapters-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        m_path = made ? made : "/nonexistent";
    }
    ~AdaptersTempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
        EXPECT_FALSE(error) << m_path << ": " << error.message();
    }
    AdaptersTempDir(const AdaptersTempDir&) = delete;
    AdaptersTempDir& operator=(const AdaptersTempDir&) = delete;

    // Writes the bytes to a file of that name in the directory; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_path + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::wstring AdaptersWide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}
