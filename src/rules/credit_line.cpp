#include "rules/credit_line.h"

namespace quandril {

float CreditLineOf(const GameState& st, int t) { return kCreditLineShare * st.TotalAssets(t); }

Refusal EndTurn(GameState& st, int t) {
    if (st.Cash(t) > -st.CreditLine) return Refusal::None;
    st.LotWaiver = true;
    return Refusal::DebtBeyondCreditLine;
}

}  // namespace quandril
