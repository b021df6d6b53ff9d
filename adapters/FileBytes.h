#pragma once
// Reading a small file by its wide path. Windows opens it with the wide API; other
// systems get the path as UTF-8.

#include <cstddef>
#include <string>

// True when the path names something that exists and is not a directory.
bool FileExists(const std::wstring& path);

enum class FileReadResult {
    Complete,   // the whole file is in the buffer
    Truncated,  // the file is larger; the buffer holds its first maxBytes bytes
    Failed,     // missing, not a plain file, or not readable; the buffer is empty
};

// Reads at most maxBytes bytes. Only plain disk files are read: pipes and devices
// could block or never end.
FileReadResult ReadFileBounded(const std::wstring& path, std::size_t maxBytes, std::string& bytes);
