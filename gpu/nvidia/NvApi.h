#pragma once
// Access to the NVIDIA driver library through its one export. The export is found
// once; each interface identifier is resolved once and the answer (even "none") kept.
// The library's own initialise runs before the first function that is called and
// again until it has succeeded.

#include <cstdint>
#include <map>

#include "gpu/DriverLoader.h"
#include "gpu/nvidia/NvApiDefs.h"

class NvApi {
public:
    explicit NvApi(DriverLibraryLoader& loader);

    // Runs the library's initialise: the library in the process or loaded by name,
    // then identifier kNvIdInitialize. kNvLibraryNotFound without the library or its
    // export, kNvNoImplementation without the initialise, else its status.
    int32_t Initialize();

    // Calls the function behind `id` with `args`, initialising first when needed.
    // Returns the initialisation's failure, kNvNoImplementation when the library does
    // not provide the function, else the function's status.
    template <class Fn, class... Args>
    int32_t Call(uint32_t id, Args... args)
    {
        if (!initialized_) {
            const int32_t status = Initialize();
            if (status != kNvOk) {
                return status;
            }
        }
        void* entry = Lookup(id);
        if (entry == nullptr) {
            return kNvNoImplementation;
        }
        return reinterpret_cast<Fn>(entry)(args...);
    }

private:
    bool FindQueryInterface();
    void* Lookup(uint32_t id);

    DriverLibraryLoader& loader_;
    NvQueryInterfaceFn queryInterface_ = nullptr;
    bool initialized_ = false;
    std::map<uint32_t, void*> resolved_;
};
