/*
 * Adds each IRA's value to its trader's accounts before comparing totals, all in one pass.
 */
#include "rules/final_ranking.h"

#include "rules/valuation.h"

namespace quandril {

namespace {

// The total is not recomputed here, so the value goes into it as well as into cash. Nothing
// records the payment, so this must run once per trader.
void CashInIra(GameState& st, int t) {
    const float value = IraValue(st, t);
    st.Cash(t) += value;
    st.TotalAssets(t) += value;
}

}  // namespace

int SettleFinalAccounts(GameState& st) {
    st.GameEnded = true;
    CashInIra(st, 1);
    int best = 1;
    float bestTotal = st.TotalAssets(1);
    const int traders = st.TraderCount;
    for (int t = 2; t <= traders; ++t) {
        CashInIra(st, t);
        if (st.TotalAssets(t) > bestTotal) {
            best = t;
            bestTotal = st.TotalAssets(t);
        }
    }
    return best;
}

}  // namespace quandril
