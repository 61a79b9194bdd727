#include "rules/turn.h"

#include "rules/tax_interest.h"

namespace quandril {

bool BeginTurn(GameState& st, int t) {
    st.IraUsed = false;
    st.StatementCount = 0.0f;
    if (st.TraderCount != 1 && st.TotalAssets(t) <= 0.0f) return false;
    if (st.TraderCount == 1) ChargeDebtInterest(st, t);
    return true;
}

void ClearLotWaiver(GameState& st) { st.LotWaiver = false; }

}  // namespace quandril
