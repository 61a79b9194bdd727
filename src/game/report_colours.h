#pragma once
// The marks of the report screens, one rule each for the board, the trader
// summary and the statement.
#include "console/console.h"
#include "rules/quarter_figures.h"

namespace quandril {

// A fall outweighs a gain.
inline Mark MarkOf(bool gain, bool fall) { return fall ? Mark::Loss : gain ? Mark::Gain : Mark::None; }

// An investment's row: red for a fall, green for an annualised gain of 15
// percent or more.
inline void SelectInvestmentColours(Console& con, float annualPct) {
    con.SelectReportMarked(MarkOf(IsStrongAnnualGain(annualPct), IsFall(annualPct)));
}

// A sector average: green for a change above 3.75 percent (4 or more, in
// whole percent), red for a fall.
inline void SelectSectorColours(Console& con, float avgChange) {
    con.SelectReportMarked(MarkOf(IsStrongSectorGain(avgChange), IsFall(avgChange)));
}

}  // namespace quandril
