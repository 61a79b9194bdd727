#pragma once
// Buying and selling shares of an investment: the commission each way, the
// "all" quantities and the lots of real estate.
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

struct TradeOrder {
    bool purchase = true;
    bool all = false;     // sell the holding, or buy what the cash and a little credit allow
    float quantity = 0;   // shares, when not all
};

// The smallest trade in investment k, shares: 0 outside real estate.
float MinimumLot(int k);

// Trader t buys or sells shares of investment k at its price. A sale never
// exceeds the holding; a purchase is refused beyond the cash and the credit
// line, a trade in real estate below its lot unless the lots are waived.
Refusal TradeInvestment(GameState& st, int t, int k, const TradeOrder& order);

}  // namespace quandril
