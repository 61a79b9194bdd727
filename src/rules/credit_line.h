#pragma once
// The debt a trader may run into during a turn, and ending the turn.
#include "rules/game_state.h"

namespace quandril {

// The credit line is this share of the trader's total assets.
inline constexpr float kCreditLineShare = 0.2f;

// Trader t's credit line, thousands of dollars; taken again at every command.
float CreditLineOf(const GameState& st, int t);

// Trader t's turn may not end while the debt reaches the last credit line taken.
bool DebtBarsEndOfTurn(const GameState& st, int t);

}  // namespace quandril
