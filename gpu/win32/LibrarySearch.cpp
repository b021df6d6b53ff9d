/*
 * Narrows where libraries loaded by name are searched. Each kernel32 function is called only if
 * the running system exports it, and the result records which calls took effect.
 */
#include "gpu/win32/LibrarySearch.h"

namespace {

template <typename Fn>
Fn FindKernelFunction(const char* name)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (kernel == nullptr) {
        return nullptr;
    }
    // A missing export yields null, which the if-initialisers below read as "not available". The
    // cast through a plain function pointer turns FARPROC into the requested type.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)));
}

} // namespace

LibrarySearchRestriction RestrictLibrarySearchToSystemFolder()
{
    using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

    LibrarySearchRestriction result;
    // An empty text takes the current directory out of the standard search order.
    if (auto setDllDirectory = FindKernelFunction<SetDllDirectoryFn>("SetDllDirectoryW")) {
        result.currentDirectoryDropped = setDllDirectory(L"") != FALSE;
    }
    if (auto setDefault = FindKernelFunction<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories")) {
        result.systemFolderOnly = setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
    }
    return result;
}
