#pragma once
// When the program starts another guardian after one ended while the program runs
// on. A guardian killed from outside is replaced at once; one that refused its
// hand-over, or keeps dying right after its start, is not: the next would fare the
// same, and replacing it again and again would only burn the processor.

#include <cstdint>

class GuardianRestartPolicy {
public:
    // A guardian that lives shorter than this counts as dying at start.
    static constexpr uint32_t kQuickDeathMs = 2000;
    // This many quick deaths in a row stop the replacing.
    static constexpr int kQuickDeathsAllowed = 3;

    // The guardian ended with `exitCode` after `livedMs`; true to start another.
    bool ShouldRestart(uint32_t exitCode, uint32_t livedMs);

private:
    int quickDeaths_ = 0;
};
