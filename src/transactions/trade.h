#pragma once
// Buying and selling an investment, and the market advice the trader buys ("F/A").
#include "game/game.h"
#include "transactions/command.h"
#include "transactions/outcome.h"

namespace quandril {

// The purchase or sale of the investment the command's word names; its row
// of the statement shows the new holding.
Outcome TradeCommand(Game& game, int t, const Command& command);
// Charges the advice fee and prints one to five buy/sell tips.
Outcome AdviceCommand(Game& game, int t, const Command& command);

}  // namespace quandril
