#pragma once
// The GPU back-ends as the program runs them: driver libraries through the system
// loader, and the low-power-state detection when an AMD CrossFire pair is active.

#include "gpu/GpuBackend.h"

class Win32GpuBackend final : public GpuBackend {
public:
    Win32GpuBackend();
};
