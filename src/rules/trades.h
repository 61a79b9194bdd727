#pragma once
// Buying and selling shares of an investment: the commission each way and
// the lots of real estate (core/trading_terms.h), the "all" quantities.
#include "core/trading_terms.h"
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

struct TradeOrder {
    bool purchase = true;
    bool all = false;     // sell the holding, or buy what the cash and a little credit allow
    float quantity = 0;   // shares, when not all
};

// Trader t buys or sells shares of investment k at its price. A sale never
// exceeds the holding; a purchase is refused beyond the cash and the credit
// line, a trade in real estate below its lot unless the lots are waived.
Refusal TradeInvestment(GameState& st, int t, int k, const TradeOrder& order);

}  // namespace quandril
