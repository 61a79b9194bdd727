#pragma once
// The state of a game about to start.
#include "rules/game_state.h"

namespace quandril {

// Thousands of dollars each trader starts with: $1 million.
inline constexpr float kStartingCash = 1000.0f;
// Names and initials as long as the entry allows.
inline constexpr int kLongestName = 20;
inline constexpr int kLongestInitials = 3;

// Before the first quarter: year 1, quarter 0 (the first quarter start adds one).
void StartCalendar(GameState& st);
// The number of traders, each with the starting cash as cash and total.
void OpenAccounts(GameState& st, int traders);

}  // namespace quandril
