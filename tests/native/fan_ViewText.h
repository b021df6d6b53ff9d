#pragma once
// A ViewUpdate written out as one line, field by field, so a table of cases can state
// everything a decision changes (and so nothing else) in one readable string.

#include <string>

#include "fan/FanView.h"

// Fields in a fixed order, separated by "; ": "bg=fan1", "fan1.slider=on",
// "fan1.pos=30", "fan1.edit=off", "fan1.text=30", "fan1.focus", "fan1.auto=on",
// "fan1.image=dark", "apply=on", "apply.image=active", "reset=off",
// "reset.image=inactive", "smartfan=checked", "focus=apply", "timer1=start",
// "timer2=stop", "temp=45", "left=40%", "right=40%", "centre=60%", "stopL=lit",
// "stopR=dark", "redraw". Empty fields are left out.
std::string Describe(const ViewUpdate& update);
