#pragma once
// The transaction command line of a trader's turn: the prompt, the order in
// which a command's words are tested, the quantity rule and the messages
// shared by the commands.
#include <string>
#include <string_view>

#include "game/game.h"
#include "rules/investments.h"
#include "statement/turn_entry.h"

namespace quandril {

// The longest entry at the command line, and at the questions of its
// commands: "ZEN/B/100000" fits, and a name could not be typed there.
inline constexpr int kCommandLineLimit = 12;

inline constexpr std::string_view kNotEnoughCash = ">>>NOT ENOUGH CASH FOR TRANSACTION<<<";

// Shows the prompt, reads one command for trader t and carries it out;
// returns where the turn goes on.
TurnEntry TransactionPrompt(Game& game, int t);

// The quantity of a command: the number from the seventh character on,
// floored, sign dropped; no number gives 0.
float ParseQuantity(const std::string& command);
// The same rule from any position of a text (the transfer amount). A value
// that is no exact whole number in a float (infinite, or above 2^24) is no
// count at all and reads as 0, like a text that is not a number.
float ParseQuantityFrom(const std::string& text, std::size_t start);


// The malformed-command and the too-much-debt messages on row 21.
TurnEntry ShowIncorrectInput(Game& game);
TurnEntry ShowDebtWarning(Game& game);
// A refusal on row 21 in the colours in force; the prompt comes straight back.
TurnEntry ShowRefusal(Game& game, std::string_view message);

}  // namespace quandril
