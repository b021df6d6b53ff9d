#include "app/Guardian.h"

#include <cstring>
#include <optional>
#include <vector>

#include "guardian/GuardianArguments.h"
#include "guardian/HandOver.h"

namespace {

std::wstring GuardianBesideProgram()
{
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        return std::wstring();
    }
    std::wstring folder(path.data(), length);
    const size_t slash = folder.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return std::wstring();
    }
    folder.resize(slash + 1);
    return folder + kGuardianExecutableName;
}

// A copy of `handle` with only `access`, inheritable, for the one child being started.
UniqueHandleKernel InheritableCopy(HANDLE handle, DWORD access)
{
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, access, TRUE, 0)) {
        return UniqueHandleKernel();
    }
    return UniqueHandleKernel(copy);
}

uint32_t HandleValue(const UniqueHandleKernel& handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle.get()));
}

// Lets only the listed handles cross into the child, where the system offers that
// (Vista on); elsewhere every inheritable handle crosses, which with the inheritable
// copies living only for the start is the same set in practice.
class InheritOnly {
public:
    explicit InheritOnly(std::vector<HANDLE> handles) : handles_(std::move(handles))
    {
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        initialize_ = reinterpret_cast<InitializeFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "InitializeProcThreadAttributeList")));
        update_ = reinterpret_cast<UpdateFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "UpdateProcThreadAttribute")));
        delete_ = reinterpret_cast<DeleteFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "DeleteProcThreadAttributeList")));
        if (!initialize_ || !update_ || !delete_) {
            return;
        }
        SIZE_T size = 0;
        initialize_(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !initialize_(list, 1, 0, &size)) {
            return;
        }
        list_ = list;
        if (!update_(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(), handles_.size() * sizeof(HANDLE),
                     nullptr, nullptr)) {
            delete_(list_);
            list_ = nullptr;
        }
    }
    ~InheritOnly()
    {
        if (list_) {
            delete_(list_);
        }
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    using InitializeFn = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD, PSIZE_T);
    using UpdateFn = BOOL(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST, DWORD, DWORD_PTR, PVOID, SIZE_T, PVOID, PSIZE_T);
    using DeleteFn = void(WINAPI*)(LPPROC_THREAD_ATTRIBUTE_LIST);

    std::vector<HANDLE> handles_;  // the list points into this
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    InitializeFn initialize_ = nullptr;
    UpdateFn update_ = nullptr;
    DeleteFn delete_ = nullptr;
};

// Starts `commandLine` with the inheritable handles given. Outside the caller's job
// where the job allows it, so that ending the program's job does not end the
// guardian with it.
std::optional<PROCESS_INFORMATION> StartWithHandles(const std::wstring& path, std::wstring commandLine,
                                                    std::vector<HANDLE> handles)
{
    const InheritOnly inherit(std::move(handles));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = inherit.List() ? sizeof(STARTUPINFOEXW) : sizeof(STARTUPINFOW);
    startup.lpAttributeList = inherit.List();
    const DWORD flags = inherit.List() ? EXTENDED_STARTUPINFO_PRESENT : 0;
    for (const DWORD job : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), static_cast<DWORD>(0)}) {
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags | job, nullptr, nullptr,
                             &startup.StartupInfo, &info)) {
            return info;
        }
    }
    return std::nullopt;
}

}  // namespace

CGuardian::CGuardian(std::wstring guardianPath) : path_(guardianPath.empty() ? GuardianBesideProgram() : guardianPath)
{
}

CGuardian::~CGuardian() = default;

bool CGuardian::Start(const ControllerState& state, const AdapterTable& table)
{
    const std::optional<std::vector<uint8_t>> block = EncodeHandOver(MakeHandOver(state, table));
    if (!block) {
        return false;
    }
    view_.reset();
    mapping_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kHandOverSize), nullptr));
    if (!mapping_) {
        return false;
    }
    view_.reset(::MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, kHandOverSize));
    if (!view_) {
        mapping_.reset();
        return false;
    }
    std::memcpy(view_.get(), block->data(), block->size());
    return Rearm();
}

bool CGuardian::Rearm()
{
    if (!view_) {
        return false;
    }
    ending_ = false;
    policy_ = GuardianRestartPolicy();
    // A guardian of the old event, if one still runs, is told to end: one guardian
    // watches at a time.
    if (cleanExit_) {
        ::SetEvent(cleanExit_.get());
    }
    process_.reset();
    processId_ = 0;
    return CreateCleanExitEvent() && Launch();
}

bool CGuardian::CreateCleanExitEvent()
{
    cleanExit_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return static_cast<bool>(cleanExit_);
}

bool CGuardian::Launch()
{
    if (path_.empty() || !mapping_ || !cleanExit_) {
        return false;
    }
    // What the guardian may do with each: wait on this process and ask its id, wait on
    // the event, read the block.
    UniqueHandleKernel self = InheritableCopy(::GetCurrentProcess(), SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION);
    UniqueHandleKernel event = InheritableCopy(cleanExit_.get(), SYNCHRONIZE);
    UniqueHandleKernel block = InheritableCopy(mapping_.get(), FILE_MAP_READ);
    if (!self || !event || !block) {
        return false;
    }
    GuardianArguments args;
    args.parentPid = ::GetCurrentProcessId();
    args.parentProcess = HandleValue(self);
    args.cleanExitEvent = HandleValue(event);
    args.handOver = HandleValue(block);
    const std::wstring commandLine = L"\"" + path_ + L"\" " + FormatGuardianArguments(args);
    const std::optional<PROCESS_INFORMATION> started =
        StartWithHandles(path_, commandLine, {self.get(), event.get(), block.get()});
    // The inheritable copies are the child's now; this side's go at once.
    if (!started) {
        return false;
    }
    ::CloseHandle(started->hThread);
    process_.reset(started->hProcess);
    processId_ = started->dwProcessId;
    startedAt_ = ::GetTickCount();
    return true;
}

void CGuardian::UpdateUlps(int32_t originallyEnabled, int32_t pendingDisable)
{
    if (!view_) {
        return;
    }
    // One aligned 32-bit word: the guardian never reads half of a change.
    auto* word = reinterpret_cast<volatile LONG*>(static_cast<uint8_t*>(view_.get()) + kHandOverUlpsOffset);
    ::InterlockedExchange(word, static_cast<LONG>(EncodeUlpsWord(originallyEnabled, pendingDisable)));
}

void CGuardian::SignalCleanExit()
{
    ending_ = true;
    if (cleanExit_) {
        ::SetEvent(cleanExit_.get());
    }
}

void CGuardian::OnGuardianEnded()
{
    if (!process_) {
        return;
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process_.get(), &exitCode);
    const DWORD lived = ::GetTickCount() - startedAt_;
    process_.reset();
    processId_ = 0;
    if (ending_ || !policy_.ShouldRestart(exitCode, lived)) {
        return;
    }
    Launch();
}
