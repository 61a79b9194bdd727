#pragma once
// Cash given from one trader to another (or to oneself).
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

// Moves amount (thousands of dollars) from trader from to trader to, up to
// the giver's cash and credit line. The receiver's total grows at once; the
// giver's follows at the next valuation.
Refusal TransferCash(GameState& st, int from, int to, float amount);

}  // namespace quandril
