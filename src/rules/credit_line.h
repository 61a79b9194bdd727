#pragma once
// The debt a trader may run into during a turn, and ending the turn.
#include "core/trading_terms.h"
#include "rules/game_state.h"

namespace quandril {

// Trader t's credit line, thousands of dollars; taken again at every command.
float CreditLineOf(const GameState& st, int t);

// Trader t's turn may not end while the debt reaches the last credit line taken.
bool DebtBarsEndOfTurn(const GameState& st, int t);

}  // namespace quandril
