#pragma once
#include "game/game.h"

namespace quandril {

// Number of traders, their money, initials and names, on the news screen.
Step NewGameSetup(Game& game);

}  // namespace quandril
