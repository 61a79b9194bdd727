#pragma once
#include "core/game.h"

namespace quandril {

// Year 16: IRAs cashed in, the objective or the winner announced.
Step FinalEvaluation(Game& game);

}  // namespace quandril
