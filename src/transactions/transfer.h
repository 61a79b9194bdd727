#pragma once
// Giving cash to a trader of the game ("$").
#include "game/game.h"
#include "transactions/command.h"
#include "transactions/outcome.h"

namespace quandril {

// Asks for the receiver and the amount, then moves the cash; the rest of the
// command's text plays no part.
Outcome TransferCommand(Game& game, int t, const Command& command);

}  // namespace quandril
