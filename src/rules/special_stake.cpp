/*
 * Moves a stake out of cash if the debt it leaves is small enough.
 */
#include "rules/special_stake.h"

#include "rules/credit_line.h"

namespace quandril {

Refusal InvestSpecial(GameState& st, int t, float amount) {
    if (st.SpecialKind <= 0.0f) return Refusal::NoSpecialOffer;
    // The amount comes off both sides of the test, but TotalAssets itself is not changed here.
    if (st.Cash(t) - amount < -kCreditLineShare * (st.TotalAssets(t) - amount)) return Refusal::NotEnoughCash;
    st.Cash(t) -= amount;
    st.SpecialStake(t) += amount;
    return Refusal::None;
}

}  // namespace quandril
