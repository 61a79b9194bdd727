#pragma once
// Buying and selling an investment, and the paid market advice ("F/A").
#include <string>

#include "game/game.h"
#include "statement/turn_entry.h"

namespace quandril {

// The purchase or sale of investment k that the command describes.
TurnEntry TradeInvestment(Game& game, int t, int k, const std::string& command);
// Charges the advice fee and prints one to five buy/sell tips.
TurnEntry SellAdvice(Game& game, int t);

}  // namespace quandril
