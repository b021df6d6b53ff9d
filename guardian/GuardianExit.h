#pragma once
// How a guardian process ends, as its exit code.

#include <cstdint>

// The program signalled its clean exit: nothing was sent to the card.
constexpr uint32_t kGuardianExitClean = 0;
// The program ended without it and the fans were handed back.
constexpr uint32_t kGuardianExitRestored = 0x10;
// The program ended without it, but the card could not be reached in time.
constexpr uint32_t kGuardianExitRestoreFailed = 0x11;
// The command line or the hand-over did not check out: the guardian watched nothing.
// Starting another with the same hand-over would fail the same way.
constexpr uint32_t kGuardianExitRefused = 0x12;
