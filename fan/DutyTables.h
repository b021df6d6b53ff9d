#pragma once
// The smart fan's duty tables: one duty per GPU temperature 0..99 °C for each fan of
// each slot, built once from the slot's two four-point curves so that the one-second
// tick needs only a look-up.

#include "adapters/AdapterTable.h"
#include "fan/ControllerState.h"
#include "fan/FanTypes.h"

// Builds both fans' tables of one slot. Fan 1's duties are percent, fan 2's
// controller units; nothing is converted or clamped here (the writers hold duties
// within what the card accepts). Curve temperatures outside 0..99 count as 0 or 99.
//
// Each point sets its own entry, the first point's duty fills the entries below it
// and the last point's duty those above it. Between two points the duty rises or
// falls in a straight line (slope held in single precision, entries truncated).
// A flat stretch or a repeated temperature in either curve ends the straight lines
// of both curves from that segment on; the entries inside such a segment then hold
// the higher of its two end duties, so that every entry is a duty the curve's own
// points justify and none is left over from before.
void BuildSlotDutyTables(const FanCurve& fan1Curve, const FanCurve& fan2Curve, DutyTable& fan1Table,
                         DutyTable& fan2Table);

// The tables of slots 0 .. adapterCount - 1 from state.m_fanCurve into
// state.m_dutyTable.
void BuildDutyTables(ControllerState& state, const AdapterTable& table);
