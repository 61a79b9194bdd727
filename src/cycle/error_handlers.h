#pragma once
#include "game/game.h"

namespace quandril {

// "NO GAME SAVE FOUND": back to the continuation question.
Step NoSaveHandler(Game& game);
// "DISK NOT READY": back to the continue/save prompt.
Step DiskNotReadyHandler(Game& game);

}  // namespace quandril
