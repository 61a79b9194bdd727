#pragma once
// Giving cash to a trader of the game ("$").
#include "game/game.h"
#include "statement/turn_entry.h"

namespace quandril {

// Asks for the receiver and the amount, then moves the cash.
TurnEntry TransferMoney(Game& game, int t);

}  // namespace quandril
