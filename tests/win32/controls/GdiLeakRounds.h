#pragma once
// Leak check by rounds: the GDI objects that `rounds` runs of `round` create and
// do not delete, counted after a few warm-up runs (the process keeps some objects
// it creates once: fonts, Wine's cache of window DCs). Stops early, answering 0,
// at a fatal test failure inside a round.

#include <gtest/gtest.h>

#include "tests/win32/controls/GdiObjectCount.h"

template <typename Round>
long GdiObjectsLeakedByRounds(int rounds, Round round, int warmUps = 20)
{
    for (int i = 0; i < warmUps; ++i) {
        round();
    }
    const long freeBefore = FreeGdiSlots();
    for (int i = 0; i < rounds; ++i) {
        round();
        if (::testing::Test::HasFatalFailure()) {
            return 0;
        }
    }
    return GdiObjectsLeakedSince(freeBefore);
}
