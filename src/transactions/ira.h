#pragma once
// Money-market shares into and out of the trader's IRA ("IRA").
#include <string>

#include "game/game.h"
#include "statement/turn_entry.h"

namespace quandril {

// Fourth quarter only, one command a turn; purchases capped, withdrawals at 0.9.
TurnEntry IraTransaction(Game& game, int t, const std::string& command);

}  // namespace quandril
