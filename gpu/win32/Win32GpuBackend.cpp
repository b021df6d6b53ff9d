/*
 * Builds the back-end with the system loader and ULPS detection over the system's video keys.
 */
#include "gpu/win32/Win32GpuBackend.h"

#include "gpu/ulps/Ulps.h"
#include "gpu/win32/Win32DriverLoader.h"

Win32GpuBackend::Win32GpuBackend()
    : GpuBackend(std::make_unique<Win32DriverLoader>(),
                 [](AdapterTable& table) { DetectUlps(table, kVideoKeyPath, kAdapterMarkerValueName); })
{
}
