/*
 * Counts consecutive short-lived guardians; a refused hand-over never restarts, and a long life
 * resets the count.
 */
#include "guardian/RestartPolicy.h"

#include "guardian/GuardianExit.h"

bool GuardianRestartPolicy::ShouldRestart(uint32_t exitCode, uint32_t livedMs)
{
    if (exitCode == kGuardianExitRefused) {
        return false;
    }
    quickDeaths_ = livedMs < kQuickDeathMs ? quickDeaths_ + 1 : 0;
    return quickDeaths_ < kQuickDeathsAllowed;
}
