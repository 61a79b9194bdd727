#pragma once
// The two charges outside any transaction: the year-end income tax on the
// growth of a trader's assets and the quarterly interest on debt.
#include "rules/game_state.h"

namespace quandril {

// Tax on the gain since the last year end, at a rate that rises with it.
void LevyYearEndTax(GameState& st, int t);
// A negative cash balance grows by 4 percent, halves rounded upwards.
void ChargeDebtInterest(GameState& st, int t);

}  // namespace quandril
