#pragma once
// The transaction command line of a trader's turn: the prompt, the table of
// commands in the order they are tested, and the messages of the commands
// that were turned down.
#include "game/game.h"
#include "transactions/turn_entry.h"

namespace quandril {

// The longest entry at the command line, and at the questions of its
// commands: "ZEN/B/100000" fits.
inline constexpr int kCommandLineLimit = 12;

// Shows the prompt, reads one command for trader t and carries it out;
// returns where the turn goes on.
TurnEntry TransactionPrompt(Game& game, int t);

}  // namespace quandril
