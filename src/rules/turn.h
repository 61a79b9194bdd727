#pragma once
// The rules of a trader's turn outside its commands.
#include "rules/game_state.h"

namespace quandril {

// The turn's IRA command and statement counter start afresh.
void ClearTurnCounters(GameState& st);

// A broke trader in a game of two or more sits the turn out (a lone trader
// plays on however broke), judged on the total the trader summary stored.
bool SitsTurnOut(const GameState& st, int t);

// The real estate lots: after the debt warning the next command may trade
// them in any size, so that the debt can be paid off; every valuation of
// the statement ends that again.
void WaiveLotMinimum(GameState& st);
void ClearLotWaiver(GameState& st);

// The statement shown once more this turn (the count beside its total).
void CountStatementShown(GameState& st);

}  // namespace quandril
