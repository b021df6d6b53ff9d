/*
 * Walks a loaded module's in-memory PE headers to its export directory. For each named export
 * whose lower-cased name is in the set, it zeroes that export's function address slot, making the
 * slot writable only for that one write.
 */
#include "sim/win/ExportTable.h"

#include "sim/IniText.h"

namespace sim {

int RemoveExports(HMODULE module, const std::set<std::string>& names)
{
    if (!module || names.empty()) {
        return 0;
    }
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
        return 0;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A module without an export directory has nothing to remove.
    if (dir.VirtualAddress == 0) {
        return 0;
    }
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(base + exports->AddressOfFunctions);
    int removed = 0;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const char* name = reinterpret_cast<const char*>(base + nameRvas[i]);
        // Names are lower-cased before lookup, so the set must hold lower-case names. An ordinal
        // past the function table is skipped rather than written.
        if (names.count(ToLower(name)) == 0 || ordinals[i] >= exports->NumberOfFunctions) {
            continue;
        }
        // The loader treats an empty address as "no such export".
        DWORD* slot = &functions[ordinals[i]];
        DWORD oldProtect = 0;
        // A slot whose protection cannot be changed is left as it was and is not counted.
        if (VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtect)) {
            *slot = 0;
            VirtualProtect(slot, sizeof *slot, oldProtect, &oldProtect);
            ++removed;
        }
    }
    return removed;
}

}  // namespace sim
