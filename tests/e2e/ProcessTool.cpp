// What the guardian tests do to processes from inside Wine:
//   process-tool list          one line per process: id, parent id, file name
//   process-tool crash <pid>   a thread in that process that runs into an access
//                              violation (executes an unmapped address): the process
//                              crashes the way a fault of its own would crash it
// Exit code 0, 1 when the action failed, 2 on a usage error.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

namespace {

int List()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 1;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        std::printf("%lu %lu %ls\n", static_cast<unsigned long>(entry.th32ProcessID),
                    static_cast<unsigned long>(entry.th32ParentProcessID), entry.szExeFile);
    }
    ::CloseHandle(snapshot);
    return 0;
}

int Crash(DWORD pid)
{
    const HANDLE process = ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                             PROCESS_VM_WRITE | PROCESS_VM_READ,
                                         FALSE, pid);
    if (process == nullptr) {
        return 1;
    }
    // Address 0x10 is never mapped: the new thread faults on its first instruction.
    const auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<uintptr_t>(0x10));
    const HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, start, nullptr, 0, nullptr);
    const int result = thread != nullptr ? 0 : 1;
    if (thread != nullptr) {
        ::CloseHandle(thread);
    }
    ::CloseHandle(process);
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"list") == 0) {
        return List();
    }
    if (argc == 3 && std::wcscmp(argv[1], L"crash") == 0) {
        wchar_t* end = nullptr;
        const unsigned long pid = std::wcstoul(argv[2], &end, 0);
        if (end == argv[2] || *end != L'\0' || pid == 0) {
            return 2;
        }
        return Crash(static_cast<DWORD>(pid));
    }
    std::fprintf(stderr, "usage: process-tool list | crash <pid>\n");
    return 2;
}
