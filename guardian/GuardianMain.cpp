// The guardian process. Started by the program once the fan controllers' curves are
// captured, it waits, holding no driver library and using no processor time, for
// either the program's clean-exit event or the end of the program's process. After a
// clean exit it ends at once; when the program died without one it hands the fans
// back itself (guardian/GuardianRestore.h) and ends.
//
// It runs with the program's rights, so it acts only on a command line and a
// hand-over block that check out in every field, and it loads driver libraries under
// the same rule as the program: from the system folder only.

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controls/UniqueHandle.h"
#include "gpu/GpuBackend.h"
#include "gpu/ulps/Ulps.h"
#include "gpu/win32/LibrarySearch.h"
#include "gpu/win32/Win32DriverLoader.h"
#include "guardian/GuardianArguments.h"
#include "guardian/GuardianExit.h"
#include "guardian/GuardianRestore.h"
#include "guardian/HandOver.h"

namespace {

std::vector<std::wstring> ArgumentWords()
{
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    if (words == nullptr) {
        return result;
    }
    for (int i = 1; i < count; ++i) {  // the first word is the program's path
        result.emplace_back(words[i]);
    }
    ::LocalFree(words);
    return result;
}

HANDLE AsHandle(uint32_t value)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

// The block as it stands now. The program may still change the low-power-state word
// while this runs, so that word is read with one aligned 32-bit load.
std::optional<GuardianHandOver> ReadHandOver(const void* view)
{
    std::array<uint8_t, kHandOverSize> copy;
    std::memcpy(copy.data(), view, copy.size());
    const LONG ulps = *reinterpret_cast<const volatile LONG*>(static_cast<const uint8_t*>(view) + kHandOverUlpsOffset);
    std::memcpy(copy.data() + kHandOverUlpsOffset, &ulps, sizeof(ulps));
    return DecodeHandOver(copy.data(), copy.size());
}

struct Watch {
    UniqueHandleKernel parent;
    UniqueHandleKernel cleanExit;
    UniqueHandleKernel handOverMapping;
    UniqueMappedView view;
    GuardianHandOver handOver;
};

// The inherited handles, each checked for what it claims to be: the process of the
// given id (not this one), a waitable object, a block large enough that holds a valid
// hand-over.
std::optional<Watch> TakeOver(const GuardianArguments& args)
{
    const HANDLE parent = AsHandle(args.parentProcess);
    const HANDLE cleanExit = AsHandle(args.cleanExitEvent);
    const HANDLE mapping = AsHandle(args.handOver);
    if (args.parentPid == ::GetCurrentProcessId() || ::GetProcessId(parent) != args.parentPid) {
        return std::nullopt;
    }
    if (::WaitForSingleObject(cleanExit, 0) == WAIT_FAILED) {
        return std::nullopt;
    }
    UniqueMappedView view(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kHandOverSize));
    MEMORY_BASIC_INFORMATION region{};
    if (!view || ::VirtualQuery(view.get(), &region, sizeof(region)) == 0 || region.RegionSize < kHandOverSize) {
        return std::nullopt;
    }
    const std::optional<GuardianHandOver> handOver = ReadHandOver(view.get());
    if (!handOver) {
        return std::nullopt;
    }
    Watch watch;
    watch.parent.reset(parent);
    watch.cleanExit.reset(cleanExit);
    watch.handOverMapping.reset(mapping);
    watch.view = std::move(view);
    watch.handOver = *handOver;
    return watch;
}

uint32_t RunGuardian()
{
    const std::optional<GuardianArguments> args = ParseGuardianArguments(ArgumentWords());
    if (!args) {
        return kGuardianExitRefused;
    }
    std::optional<Watch> watch = TakeOver(*args);
    if (!watch) {
        return kGuardianExitRefused;
    }

    // With both signalled (the program signalled, then ended) the event comes first.
    const HANDLE waits[] = {watch->cleanExit.get(), watch->parent.get()};
    const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) {
        return kGuardianExitClean;
    }
    if (woke != WAIT_OBJECT_0 + 1) {
        return kGuardianExitRefused;
    }

    // The program is gone: what it last said about the low-power state counts.
    const GuardianHandOver handOver = ReadHandOver(watch->view.get()).value_or(watch->handOver);
    GpuBackend gpu(std::make_unique<Win32DriverLoader>(), nullptr);
    GuardianRestoreSeams seams;
    seams.restoreUlps = [](const AdapterTable& table, const std::wstring& deviceId) {
        RestoreUlpsOnExit(table, true, deviceId);
    };
    seams.sleepMs = [](uint32_t ms) { ::Sleep(ms); };
    seams.nowMs = [] { return static_cast<uint32_t>(::GetTickCount()); };
    return RestoreAfterAbnormalEnd(gpu, handOver, seams) ? kGuardianExitRestored : kGuardianExitRestoreFailed;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before anything can load a library by name, as in the program.
    RestrictLibrarySearchToSystemFolder();
    return static_cast<int>(RunGuardian());
}
