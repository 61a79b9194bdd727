#pragma once
// Money-market shares into and out of the trader's IRA ("IRA").
#include "game/game.h"
#include "transactions/command.h"
#include "transactions/outcome.h"

namespace quandril {

// The sell mark withdraws, the buy mark puts shares in.
Outcome IraCommand(Game& game, int t, const Command& command);

}  // namespace quandril
