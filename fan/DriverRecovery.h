#pragma once
// Recovery after a driver reset. A reset of the graphics driver (a timeout recovery, a
// device restart, a card that answers nothing for a while) hands fan 1 back to the
// driver behind the program's back, while the window still shows the user's choice.
// The monitoring tick notices it: the driver's own readings fail, and later come back.
// Then the program sends the user's choice again, as it does after resume from sleep
// (APPLY: the current modes and duties, or the smart fan restarted).

#include <cstdint>

#include "fan/ControllerState.h"

class DriverRecovery {
public:
    // After each monitoring tick, with the readings it kept in `state`. True on the
    // first tick whose readings come from the driver again after one or more that did
    // not, when the user's choice is something a reset undoes (a fan manual, or the
    // smart fan applied): the caller then runs APPLY.
    bool AfterTick(const ControllerState& state);

    // The driver's readings failed on the last tick.
    bool DriverLost() const { return lost_; }

private:
    bool lost_ = false;
};

// Whether the tick's readings came from the driver. The GPU temperature is the one
// reading that is empty whenever the driver fails it; the fan and fan-controller reads
// give "0" or 0 then, which cannot be told from real readings.
bool DriverAnswered(const ControllerState& state);

// Whether the user's choice is one a driver reset undoes.
bool ChoiceNeedsResending(const ControllerState& state);
