#include "rules/quarter_figures.h"

#include <cmath>

#include "rules/investments.h"

namespace quandril {

namespace {

// The change of a sector average in whole percent. The reference data and
// the saved game never give a base of 0; should one come, show no change.
float AverageChange(float average, float previous) {
    if (previous == 0.0f) return 0.0f;
    return std::floor((average - previous) * 100.0f / previous);
}

float PairAverage(const GameState& st, int a, int b) { return std::floor((st.Price(a) + st.Price(b)) * 0.5f); }

}  // namespace

void ComputeQuarterFigures(GameState& st) {
    for (int k = 1; k <= kInvestments; ++k) {
        const float p =
            st.PrevPrice(k) == 0.0f ? 0.0f : (st.Price(k) - st.PrevPrice(k)) / st.PrevPrice(k) * 100.0f;
        st.AnnualPct(k) = std::floor(4.0f * p);
        st.PctChange(k) = std::floor(p);
    }

    float stocks = 0.0f;
    for (int k = kFirstStock; k <= kLastStock; ++k) stocks += st.Price(k);
    st.StockAvg = std::floor(stocks / static_cast<float>(kStocks));
    st.StockAvgChange = AverageChange(st.StockAvg, st.PrevStockAvg);
    st.RealEstateAvg = PairAverage(st, kResidentialRealEstate, kCommercialRealEstate);
    st.RealEstateAvgChange = AverageChange(st.RealEstateAvg, st.PrevRealEstateAvg);
    st.MetalsAvg = PairAverage(st, kFirstMetal, kLastMetal);
    st.MetalsAvgChange = AverageChange(st.MetalsAvg, st.PrevMetalsAvg);

    st.PrevStockAvg = st.StockAvg;
    st.PrevRealEstateAvg = st.RealEstateAvg;
    st.PrevMetalsAvg = st.MetalsAvg;
}

}  // namespace quandril
