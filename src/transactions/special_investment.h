#pragma once
// A trader's stake in the quarter's special investment ("SPE").
#include <string>

#include "game/game.h"
#include "statement/turn_entry.h"

namespace quandril {

// Every "SPE" command invests, whatever its buy/sell mark.
TurnEntry InvestSpecial(Game& game, int t, const std::string& command);

}  // namespace quandril
