#pragma once
#include "game/game.h"

namespace quandril {

// "S" at the continue/save prompt: writes QUANSAVE.DAT, re-enters the quarter.
Step SaveGame(Game& game);
// "Y" at the continuation question: reads QUANSAVE.DAT, re-enters the quarter.
Step LoadGame(Game& game);

}  // namespace quandril
