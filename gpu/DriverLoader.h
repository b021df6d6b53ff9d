#pragma once
// How the back-ends reach a driver library loaded at run time. The Windows build
// uses the system loader; native tests supply fakes and watch the calls.

// Opaque handle of a loaded library (an HMODULE on Windows).
using DriverModule = void*;

// Any exported entry point, before it is cast to its own function type.
using DriverEntry = void (*)();

class DriverLibraryLoader {
public:
    virtual ~DriverLibraryLoader() = default;

    // Loads the library by file name (raising its load count when it is already
    // loaded); null when it cannot be loaded.
    virtual DriverModule LoadLibraryByName(const char* fileName) = 0;

    // The library when it is already in the process; null otherwise.
    virtual DriverModule FindLoadedLibrary(const char* fileName) = 0;

    // The named export of a loaded library; null when there is none.
    virtual DriverEntry FindEntryPoint(DriverModule module, const char* name) = 0;
};
