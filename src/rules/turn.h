#pragma once
// The rules of a trader's turn outside its commands.
#include "rules/game_state.h"

namespace quandril {

// Clears the turn's counters. False when the trader sits the turn out: a
// broke trader in a game of two or more. A lone trader has no trader summary
// before the last year, so the quarter's debt interest is charged here.
bool BeginTurn(GameState& st, int t);

// Made at every valuation: the next command may trade real estate in any lot
// only right after the debt warning.
void ClearLotWaiver(GameState& st);

}  // namespace quandril
