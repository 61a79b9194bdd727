#pragma once
// The market's move at the end of a quarter.
#include "core/ports.h"
#include "rules/game_state.h"

namespace quandril {

// New trends where one has run out, new prices with the floor of 1, the
// price history and the advice fee. Draws r1, r2 (new trend only) and r3
// for each investment in order.
void SimulateMarket(GameState& st, Random& random);

}  // namespace quandril
