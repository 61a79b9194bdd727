/*
 * Hands back the market step at once, leaving the game untouched.
 */
#include "statement/trader_turns.h"

namespace quandril {

Step RunTraderTurns(Game&) { return Step::MarketStep; }

}  // namespace quandril
