/*
 * Takes the advice fee if cash plus credit line covers it, then picks the tips at random and reads
 * each from the trend as it stands.
 */
#include "rules/advice.h"

#include <algorithm>
#include <cmath>

namespace quandril {

Advice BuyAdvice(GameState& st, int t, Random& random) {
    Advice advice;
    if (st.Cash(t) + st.CreditLine < st.AdviceFee) {
        advice.refusal = Refusal::AdviceUnaffordable;
        return advice;
    }
    st.Cash(t) -= st.AdviceFee;
    // A draw of 0.5 gives floor(3.5) = 3 tips; min keeps a draw of 1 from giving six.
    const int tips = std::min(kMostTips, static_cast<int>(std::floor(random.draw() * 5.0f + 1.0f)));
    for (int j = 1; j <= tips; ++j) {
        const int m = std::min(kInvestments, static_cast<int>(std::floor(random.draw() * 10.0f + 1.0f)));
        advice.tips.push_back({m, st.TrendDir(m) > 0.0f && st.TrendLeft(m) >= 1.0f});
    }
    return advice;
}

}  // namespace quandril
