#pragma once
// What the guardian does when the program has died without its clean exit: it brings
// up the vendor's back-end itself, through the same operations the program uses, and
// hands the fans back in RESET's order (fan 1 to the driver on every target, each
// captured curve back into its own target's controller, fan 2 onto that curve on every
// target); on AMD it then puts the low-power state back as CLOSE does and closes the
// library context.
//
// A card that does not answer (the program may have died during a device restart) is
// tried again until the deadline: the back-end is brought up again and the restore
// repeated until every target's fan 2 reads back automatic.

#include <cstdint>
#include <functional>
#include <string>

#include "adapters/AdapterTable.h"
#include "gpu/GpuBackend.h"
#include "guardian/HandOver.h"

struct GuardianRestoreSeams {
    // The low-power-state restore of CLOSE (writes the original setting back and
    // restarts the display device when the two flags differ).
    std::function<void(const AdapterTable& table, const std::wstring& deviceId)> restoreUlps;
    std::function<void(uint32_t ms)> sleepMs;
    std::function<uint32_t()> nowMs;  // a millisecond clock; wraps around
};

// How long the guardian keeps trying to reach the card, and the pause between tries.
constexpr uint32_t kGuardianRestoreDeadlineMs = 20000;
constexpr uint32_t kGuardianRetryPauseMs = 250;

// True when the fans were handed back (every target's fan 2 reads automatic).
bool RestoreAfterAbnormalEnd(GpuBackend& gpu, const GuardianHandOver& handOver, const GuardianRestoreSeams& seams);
