#pragma once
// The one-screen summary of the commands ("?" or "HELP" at the prompt).
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "transactions/command.h"
#include "transactions/outcome.h"

namespace quandril {

bool IsHelpWord(std::string_view text);

// The path in rows of at most width characters, broken after a "/" where
// one falls inside the row.
std::vector<std::string> BreakPath(std::string_view path, std::size_t width);

// Shows the commands with an example each, the costs and where the guide is,
// waits for a key and puts the statement back exactly as it was: nothing of
// the turn changes, so the prompt follows at once.
Outcome HelpCommand(Game& game, int t, const Command& command);

}  // namespace quandril
