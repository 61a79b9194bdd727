#pragma once
// The figures of the quarter that the board shows and the statement and the
// summary colour by: each investment's change and annualised change, the
// three sector averages and their changes.
#include "rules/game_state.h"

namespace quandril {

// Computes PctChange and AnnualPct of every investment, the averages and
// their changes, and keeps the averages as the base of the next quarter.
void ComputeQuarterFigures(GameState& st);

// A row's marks: a fall, or an annualised gain of at least 15 percent.
constexpr bool IsFall(float pct) { return pct < 0.0f; }
constexpr bool IsStrongAnnualGain(float annualPct) { return annualPct >= 15.0f; }
// A sector's mark: a change above 3.75 percent (4 or more, in whole percent).
constexpr bool IsStrongSectorGain(float avgChange) { return avgChange > 3.75f; }

}  // namespace quandril
