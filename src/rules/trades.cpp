#include "rules/trades.h"

#include <cmath>

#include "rules/investments.h"

namespace quandril {

namespace {

// 1000 / 1.015: thousands of dollars into the shares they buy, fees included.
constexpr float kAllPurchaseFactor = 985.2217f;
// An "all" purchase borrows a little less than the credit line allows, so
// that the rounded cost still fits.
constexpr float kAllBorrowingShare = 0.19f;

float AllQuantity(const GameState& st, int t, int k, bool purchase) {
    const float quantity =
        purchase ? std::floor((st.Cash(t) + kAllBorrowingShare * st.TotalAssets(t)) / st.Price(k) * kAllPurchaseFactor)
                 : st.Shares(t, k);
    if (!std::isfinite(quantity) || quantity < 0.0f) return 0.0f;
    return quantity;
}

}  // namespace

Refusal TradeInvestment(GameState& st, int t, int k, const TradeOrder& order) {
    float quantity = order.all ? AllQuantity(st, t, k, order.purchase) : order.quantity;
    if (IsRealEstate(k) && !st.LotWaiver && quantity < MinimumLot(k)) return Refusal::BelowRealEstateLot;

    if (order.purchase) {
        const float cost = std::floor(st.Price(k) * quantity * kPurchaseFactor / 1000.0f + 0.5f);
        if (st.Cash(t) + st.CreditLine < cost) return Refusal::NotEnoughCash;
        st.Cash(t) -= cost;
        st.Shares(t, k) += quantity;
    } else {
        if (st.Shares(t, k) <= quantity) quantity = st.Shares(t, k);
        st.Cash(t) = std::floor(st.Price(k) * quantity * kSaleFactor / 1000.0f + st.Cash(t) + 0.5f);
        st.Shares(t, k) -= quantity;
    }
    return Refusal::None;
}

}  // namespace quandril
