#pragma once
// The debt a trader may run into during a turn, and ending the turn.
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

// The credit line is this share of the trader's total assets.
inline constexpr float kCreditLineShare = 0.2f;

// Trader t's credit line, thousands of dollars; taken again at every command.
float CreditLineOf(const GameState& st, int t);

// Ending trader t's turn at the last credit line taken: refused while the
// debt reaches the credit line, and then the next command may trade real
// estate in any lot, so that the debt can be paid off.
Refusal EndTurn(GameState& st, int t);

}  // namespace quandril
