#pragma once
// The market advice a trader buys ("F/A"): one to five tips read from the
// hidden trends that the next market step will follow.
#include <vector>

#include "core/ports.h"
#include "rules/game_state.h"
#include "rules/refusal.h"

namespace quandril {

inline constexpr int kMostTips = 5;

struct Tip {
    int investment = 0;
    bool buy = false;  // a rising trend with at least one more quarter to run
};

struct Advice {
    Refusal refusal = Refusal::None;
    std::vector<Tip> tips;  // in the order drawn; an investment may come twice
};

// Trader t pays the advice fee (refused beyond the cash and the credit line)
// and gets the tips: first a draw for how many, then one for each investment.
Advice BuyAdvice(GameState& st, int t, Random& random);

}  // namespace quandril
