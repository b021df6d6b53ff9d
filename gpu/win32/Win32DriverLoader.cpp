#include "gpu/win32/Win32DriverLoader.h"

#include <windows.h>

DriverModule Win32DriverLoader::LoadLibraryByName(const char* fileName)
{
    return LoadLibraryA(fileName);
}

DriverModule Win32DriverLoader::FindLoadedLibrary(const char* fileName)
{
    return GetModuleHandleA(fileName);
}

DriverEntry Win32DriverLoader::FindEntryPoint(DriverModule module, const char* name)
{
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<DriverEntry>(GetProcAddress(static_cast<HMODULE>(module), name));
}
