#pragma once
#include "game/game.h"

namespace quandril {

// Year 16: IRAs cashed in, the objective or the winner announced.
Step FinalEvaluation(Game& game);

}  // namespace quandril
