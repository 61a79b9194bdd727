#pragma once
#include "game/game.h"

namespace quandril {

// Every trader in order: statement, command line, until the turn ends.
Step RunTraderTurns(Game& game);

}  // namespace quandril
