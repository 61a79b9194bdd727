#pragma once
// A trader's stake in the quarter's special investment.
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

// Trader t stakes amount (thousands of dollars) in the special investment on
// offer. The stake leaves the total assets too: the debt after it must stay
// within the credit line of what remains. Stakes of one turn add up.
Refusal InvestSpecial(GameState& st, int t, float amount);

}  // namespace quandril
