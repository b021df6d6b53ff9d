#pragma once
// The take-over disclaimer shown once at start-up, and where its box goes.

#include <string_view>

std::u16string_view DisclaimerText();

struct BoxPosition {
    int x = 0;
    int y = 0;
};

// Centred on the maximised-window area: (maximised size - window size) / 2,
// rounding toward zero.
BoxPosition DisclaimerPosition(int windowWidth, int windowHeight, int maximizedWidth, int maximizedHeight);
