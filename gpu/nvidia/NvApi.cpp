/*
 * Reaches NVIDIA driver functions through the library's one export, found once and kept in
 * queryInterface_. Each identifier's answer is cached in resolved_, null included. Lookup relies
 * on FindQueryInterface having succeeded first, which Initialize and Call ensure.
 */
#include "gpu/nvidia/NvApi.h"

NvApi::NvApi(DriverLibraryLoader& loader) : loader_(loader)
{
}

bool NvApi::FindQueryInterface()
{
    if (queryInterface_ != nullptr) {
        return true;
    }
    // A copy already loaded in the process is preferred; the library is loaded by name only when
    // none is found.
    DriverModule module = loader_.FindLoadedLibrary(kNvApiLibraryName);
    if (module == nullptr) {
        module = loader_.LoadLibraryByName(kNvApiLibraryName);
    }
    if (module == nullptr) {
        return false;
    }
    queryInterface_ =
        reinterpret_cast<NvQueryInterfaceFn>(loader_.FindEntryPoint(module, kNvApiQueryInterfaceName));
    return queryInterface_ != nullptr;
}

void* NvApi::Lookup(uint32_t id)
{
    auto it = resolved_.find(id);
    if (it != resolved_.end()) {
        return it->second;
    }
    // A null answer is cached too, so a function the library lacks is asked for only once.
    void* entry = queryInterface_(id);
    resolved_.emplace(id, entry);
    return entry;
}

int32_t NvApi::Initialize()
{
    if (!FindQueryInterface()) {
        return kNvLibraryNotFound;
    }
    void* entry = Lookup(kNvIdInitialize);
    if (entry == nullptr) {
        return kNvNoImplementation;
    }
    const int32_t status = reinterpret_cast<NvInitializeFn>(entry)();
    // Only success sets initialized_, so Call keeps retrying Initialize until it succeeds.
    initialized_ = status == kNvOk;
    return status;
}
