#pragma once
// Money-market shares into and out of a trader's IRA.
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

// One IRA command of trader t: the fourth quarter only, one command a turn
// (used up by the attempt, whatever comes of it). Purchases are capped and
// carry no commission; a withdrawal, at most the holding, pays 0.9 of the price.
Refusal IraTransaction(GameState& st, int t, bool withdrawal, float quantity);

}  // namespace quandril
