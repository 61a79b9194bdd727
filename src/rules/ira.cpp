/*
 * Moves money-market shares between a trader's cash and IRA. The turn's one command is checked and
 * used up first, then the quarter is tested, and only then do the two directions part.
 */
#include "rules/ira.h"

#include <cmath>

#include "rules/investments.h"

namespace quandril {

namespace {
constexpr float kMostSharesPerPurchase = 2000.0f;
constexpr float kWithdrawalShare = 0.9f;  // a withdrawal loses a tenth
}  // namespace

Refusal IraTransaction(GameState& st, int t, bool withdrawal, float quantity) {
    if (st.IraUsed) return Refusal::IraUsedUp;
    st.IraUsed = true;
    if (st.Quarter != 4.0f) return Refusal::IraBeforeFourthQuarter;
    const float price = st.Price(kMoneyMarket);
    if (withdrawal) {
        // Asking for more than the holding withdraws all of it, without a refusal.
        if (st.IraShares(t) < quantity) quantity = st.IraShares(t);
        st.IraShares(t) -= quantity;
        // 150 shares at 50 pay 7500 x 0.9 / 1000 = 6.75, which rounds to 7 thousand.
        st.Cash(t) = std::floor(st.Cash(t) + std::floor(price * quantity * kWithdrawalShare / 1000.0f + 0.5f));
    } else {
        // The cap comes before the cash test, without a message.
        if (quantity > kMostSharesPerPurchase) quantity = kMostSharesPerPurchase;
        // Cash is in thousands and the price in dollars, hence the factor 1000.
        if ((st.Cash(t) + st.CreditLine) * 1000.0f < quantity * price) return Refusal::NotEnoughCash;
        st.Cash(t) = std::floor(st.Cash(t) - quantity * price / 1000.0f + 0.5f);
        st.IraShares(t) += quantity;
    }
    return Refusal::None;
}

}  // namespace quandril
