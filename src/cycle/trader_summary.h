#pragma once
#include "game/game.h"

namespace quandril {

// Debt interest, revaluation and the summary of every trader's holdings;
// in its final form (GameEnded) the IRA row and the game-over hold.
Step ShowTraderSummary(Game& game);
[[noreturn]] void HoldGameOver(Game& game);

}  // namespace quandril
