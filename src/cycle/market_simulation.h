#pragma once
// The market's move at the end of a quarter and the dividend of the
// traders who control a stock.
#include "game/game.h"

namespace quandril {

// New trends where one has run out, new prices with the floor of 1, the
// price history and the advice fee. Draws r1, r2 (new trend only) and r3
// for each investment in order.
void SimulateMarket(Game& game);
// Five percent of a controlling holding's value, and the control marks.
void PayControlDividends(GameState& st);

}  // namespace quandril
