// The allocator the program hands the AMD library must clean up its own argument:
// the library calls it as __stdcall and does not pop the argument itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "gpu/amd/AmdBackend.h"

namespace {

// Calls `allocate` with a byte count the way a caller built against a callee-cleans-up
// declaration does (push, call, nothing popped afterwards) and returns how many bytes
// the stack pointer was left away from where it was: 0 when the callee removed its
// argument. The stack pointer is put back either way.
int32_t StackLeftByCall(AdlMainMemoryAllocFn allocate, void*& block)
{
    int32_t left = 0;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl $16\n\t"
        "call *%[fn]\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(block), "=c"(left)
        : [fn] "r"(allocate)
        : "esi", "edx", "memory", "cc");
    return left;
}

TEST(GpuAllocatorCall, CalleeRemovesItsArgument)
{
    void* block = nullptr;
    EXPECT_EQ(StackLeftByCall(&AdlAllocate, block), 0);
    EXPECT_NE(block, nullptr);
}

} // namespace
