#pragma once
// A trader's stake in the quarter's special investment ("SPE").
#include "game/game.h"
#include "transactions/command.h"
#include "transactions/outcome.h"

namespace quandril {

// Every "SPE" command invests, whatever its buy/sell mark.
Outcome SpecialCommand(Game& game, int t, const Command& command);

}  // namespace quandril
