/*
 * Maps the driver-loader interface onto the system loader: it loads libraries by ASCII name with
 * the system-folder search flag, finds already-loaded modules, and looks up entry points.
 */
#include "gpu/win32/Win32DriverLoader.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "gpu/win32/LibrarySearch.h"

DriverModule Win32DriverLoader::LoadLibraryByName(const char* fileName)
{
    // The names are fixed ASCII file names.
    const std::wstring name(fileName, fileName + std::strlen(fileName));
    return LoadLibraryExW(name.c_str(), nullptr, kDriverLibrarySearch);
}

DriverModule Win32DriverLoader::FindLoadedLibrary(const char* fileName)
{
    // Only finds a module already in the process; nothing is loaded.
    return GetModuleHandleA(fileName);
}

DriverEntry Win32DriverLoader::FindEntryPoint(DriverModule module, const char* name)
{
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<DriverEntry>(GetProcAddress(static_cast<HMODULE>(module), name));
}
