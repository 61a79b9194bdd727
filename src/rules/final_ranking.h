#pragma once
// The end of the game: the IRAs paid out and the best trader found.
#include "rules/game_state.h"

namespace quandril {

// Thousands of dollars: the lone trader's objective of $10 million.
inline constexpr float kObjective = 10000.0f;
constexpr bool MetObjective(float totalAssets) { return totalAssets > kObjective; }

// Marks the game ended, pays every trader's IRA into the account (the
// holding itself stays) and returns the winner: only a strictly greater total
// wins, so of equals the first named.
int SettleFinalAccounts(GameState& st);

}  // namespace quandril
