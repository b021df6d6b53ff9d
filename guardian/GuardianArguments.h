#pragma once
// The guardian's command line: the program's process id and the values of the three
// handles it inherits from the program (the program's own process, the clean-exit
// event and the hand-over block):
//
//   --parent-pid 1234 --parent 0x1C --clean-exit 0x20 --hand-over 0x24
//
// Parsing is strict: every option exactly once, nothing else, numbers in decimal or
// in hexadecimal with "0x", none zero, none wider than 32 bits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The guardian's file, beside the program's. The start-up's check for a second copy
// looks for the program's own file name only, so a guardian is never taken for one.
constexpr wchar_t kGuardianExecutableName[] = L"VantrelZEVOvuZizorevGuard.exe";

struct GuardianArguments {
    uint32_t parentPid = 0;
    uint32_t parentProcess = 0;   // handle values (32-bit on this 32-bit program)
    uint32_t cleanExitEvent = 0;
    uint32_t handOver = 0;

    bool operator==(const GuardianArguments& o) const
    {
        return parentPid == o.parentPid && parentProcess == o.parentProcess && cleanExitEvent == o.cleanExitEvent &&
               handOver == o.handOver;
    }
};

// The options as one text to follow the program's quoted path.
std::wstring FormatGuardianArguments(const GuardianArguments& arguments);

// `args`: the words after the program's name.
std::optional<GuardianArguments> ParseGuardianArguments(const std::vector<std::wstring>& args);
