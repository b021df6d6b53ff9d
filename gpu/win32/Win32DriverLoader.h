#pragma once
// The system loader behind DriverLibraryLoader. Libraries are loaded from the system
// folder only (LibrarySearch.h says why) and never unloaded: the back-ends keep calling
// into them until the process ends.

#include "gpu/DriverLoader.h"

class Win32DriverLoader final : public DriverLibraryLoader {
public:
    DriverModule LoadLibraryByName(const char* fileName) override;
    DriverModule FindLoadedLibrary(const char* fileName) override;
    DriverEntry FindEntryPoint(DriverModule module, const char* name) override;
};
