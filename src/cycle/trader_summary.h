#pragma once
#include "game/game.h"

namespace quandril {

// Every trader's holdings, cash and total assets as they stand (the caller
// revalues them first).
void ShowTraderSummary(Game& game);
// After the final evaluation: every trader revalued, the summary with the
// IRA row, and the game-over hold. Charges no interest.
[[noreturn]] Step FinalSummary(Game& game);
[[noreturn]] void HoldGameOver(Game& game);

}  // namespace quandril
