/*
 * Checks whether a file exists and reads a file up to a size limit, with one version per platform:
 * Windows uses the wide-character API directly, and other systems first reject paths with an
 * embedded NUL and turn the path into UTF-8. Both readers accept only regular disk files. They
 * fill a buffer one byte larger than the limit, so a longer file is detected without reading it to
 * its end, and hand the bytes over by swap.
 */
#include "adapters/FileBytes.h"

#ifdef _WIN32
#include <windows.h>

#include "controls/UniqueHandle.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "adapters/TextHelpers.h"

namespace {

#ifndef _WIN32
// Closes the descriptor on every return path of the reader; copying is deleted so the descriptor
// is closed exactly once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A path with an embedded NUL cannot name a file; the system call would see a
// shorter, different path.
bool ToNativePath(const std::wstring& path, std::string& native)
{
    if (path.find(L'\0') != std::wstring::npos) {
        return false;
    }
    native = ToUtf8(path);
    return true;
}
#endif

}  // namespace

#ifdef _WIN32

bool FileExists(const std::wstring& path)
{
    if (path.find(L'\0') != std::wstring::npos) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileReadResult ReadFileBounded(const std::wstring& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    if (path.find(L'\0') != std::wstring::npos) {
        return FileReadResult::Failed;
    }
    // Write sharing is granted as well, so a file that another process holds open for writing can
    // still be read.
    UniqueHandleFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // GetFileType turns away pipes, consoles and character devices, whose reads could block or
    // never end.
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) {
        return FileReadResult::Failed;
    }
    // One byte beyond maxBytes is how a larger file is told from one of exactly maxBytes: with
    // maxBytes 10, an 11-byte file gives total 11, so the result is Truncated with 10 bytes kept.
    std::string buffer(maxBytes + 1, '\0');
    std::size_t total = 0;
    while (total < buffer.size()) {
        const std::size_t want = buffer.size() - total;
        // ReadFile takes a DWORD count, so each call asks for at most 1 MiB and the loop gathers
        // the rest.
        const DWORD chunk = want > 0x100000 ? 0x100000 : static_cast<DWORD>(want);
        DWORD got = 0;
        if (!ReadFile(file.get(), &buffer[total], chunk, &got, nullptr)) {
            return FileReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    const bool truncated = total > maxBytes;
    buffer.resize(truncated ? maxBytes : total);
    bytes.swap(buffer);
    return truncated ? FileReadResult::Truncated : FileReadResult::Complete;
}

#else

bool FileExists(const std::wstring& path)
{
    std::string native;
    struct stat info {};
    return ToNativePath(path, native) && stat(native.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

FileReadResult ReadFileBounded(const std::wstring& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    std::string native;
    if (!ToNativePath(path, native)) {
        return FileReadResult::Failed;
    }
    // Non-blocking open: opening a FIFO for reading would otherwise wait for a writer.
    FileDescriptor file(open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // fstat on the opened descriptor checks the very file being read, not whatever the path might
    // name by then.
    if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return FileReadResult::Failed;
    }
    std::string buffer(maxBytes + 1, '\0');
    std::size_t total = 0;
    while (total < buffer.size()) {
        const ssize_t got = read(file.get(), &buffer[total], buffer.size() - total);
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported as a failure.
            if (errno == EINTR) {
                continue;
            }
            return FileReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    const bool truncated = total > maxBytes;
    buffer.resize(truncated ? maxBytes : total);
    bytes.swap(buffer);
    return truncated ? FileReadResult::Truncated : FileReadResult::Complete;
}

#endif
