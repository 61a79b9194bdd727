#include "rules/turn.h"

#include "rules/tax_interest.h"

namespace quandril {

bool BeginTurn(GameState& st, int t) {
    st.IraUsed = 0.0f;
    st.StatementCount = 0.0f;
    if (st.TraderCount != 1.0f && st.TotalAssets(t) <= 0.0f) return false;
    if (st.TraderCount == 1.0f) ChargeDebtInterest(st, t);
    return true;
}

void ClearLotWaiver(GameState& st) { st.LotWaiver = 0.0f; }

}  // namespace quandril
