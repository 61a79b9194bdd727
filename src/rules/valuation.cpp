/*
 * Turns holdings into whole thousands in two ways that can differ. ValueHoldings rounds once per
 * category, and RevalueTrader stores its total; RevalueHoldingByHolding rounds each holding before
 * adding and stores that sum instead. Both write TotalAssets, so the later call decides what rules
 * such as SitsTurnOut read.
 */
#include "rules/valuation.h"

#include <cmath>

#include "rules/investments.h"

namespace quandril {

namespace {

// Dollars into thousands, rounded to the nearest.
float RoundedThousands(float dollars) { return std::floor(dollars / 1000.0f + 0.5f); }

float GroupDollars(const GameState& st, int t, int first, int last) {
    float sum = 0.0f;
    for (int k = first; k <= last; ++k) sum += st.Shares(t, k) * st.Price(k);
    return sum;
}

}  // namespace

float HoldingValue(const GameState& st, int t, int k) {
    return std::floor(st.Price(k) * st.Shares(t, k) / 1000.0f + 0.5f);
}

float RealEstateDollars(const GameState& st, int t) {
    return st.Shares(t, kResidentialRealEstate) * st.Price(kResidentialRealEstate) +
           st.Shares(t, kCommercialRealEstate) * st.Price(kCommercialRealEstate);
}

// No half is added before the floor, so $1,999 counts as 1.
float IraValue(const GameState& st, int t) { return std::floor(st.IraShares(t) * st.Price(kMoneyMarket) / 1000.0f); }

Valuation ValueHoldings(const GameState& st, int t) {
    float stocks = 0.0f;
    for (int k = kFirstStock; k <= kLastStock; ++k) stocks += st.Price(k) * st.Shares(t, k);
    Valuation v;
    v.stocks = RoundedThousands(stocks);
    v.realEstate = RoundedThousands(RealEstateDollars(st, t));
    v.metals = RoundedThousands(GroupDollars(st, t, kFirstMetal, kLastMetal));
    v.moneyMarket = RoundedThousands(st.Shares(t, kMoneyMarket) * st.Price(kMoneyMarket));
    v.total = st.Cash(t) + v.stocks + v.realEstate + v.metals + v.moneyMarket;
    return v;
}

Valuation RevalueTrader(GameState& st, int t) {
    const Valuation v = ValueHoldings(st, t);
    st.TotalAssets(t) = v.total;
    return v;
}

float PercentOfTotal(float part, float total) {
    // A total of zero would divide by zero, and a negative one would turn the sign of the
    // percentage.
    const float divisor = total <= 0.0f ? 1.0f : total;
    return std::floor(part * 100.0f / divisor);
}

void RevalueHoldingByHolding(GameState& st) {
    for (int t = 1; t <= st.TraderCount; ++t) {
        float total = st.Cash(t);
        // Two stocks worth $400 each add 0 here, while ValueHoldings rounds their joint $800 to 1.
        for (int k = 1; k <= kInvestments; ++k) total += HoldingValue(st, t, k);
        st.TotalAssets(t) = total;
    }
}

}  // namespace quandril
