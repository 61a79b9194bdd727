#pragma once
// The windfalls and losses that may strike while a trader's statement is valued.
#include "game/game.h"

namespace quandril {

// The rare windfall that grows with the trader's cash: the square root of ten
// times the cash, both in thousands of dollars. It gives 100 ($100,000) at a
// cash of 1000 ($1,000,000), a tenth of the other rare windfall, and grows
// ever more slowly with richer traders. Not rounded.
float CashWindfall(float tenTimesCash);

// One event for trader t, already decided by the caller's own draw: its
// message on row 22 and the change of cash.
void RollTraderEvent(Game& game, int t);

}  // namespace quandril
