// libFuzzer target: any bytes as a configuration file. Built by scripts/fuzz-ini.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/IniInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string violation = ini_invariants::Check(bytes);
    if (!violation.empty()) {
        std::fprintf(stderr, "invariant violated: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
