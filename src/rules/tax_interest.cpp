#include "rules/tax_interest.h"

#include <cmath>

#include "rules/valuation.h"

namespace quandril {

namespace {

// The sums of 0.05f steps from 0.1f, as the table must hold them.
constexpr bool TableRatesAreTheStepSums() {
    float rate = 0.1f;
    for (std::size_t i = 1; i < kTaxTable.size(); ++i) {
        rate += 0.05f;
        if (kTaxTable[i].rate != rate) return false;
    }
    return kTaxTable[0].rate == 0.1f;
}
static_assert(TableRatesAreTheStepSums());

}  // namespace

float TaxRate(float gain) {
    // Climbs while the gain reaches the next bracket (a gain that is no
    // number climbs to the top, as it always has).
    float rate = kTaxTable[0].rate;
    for (std::size_t i = 1; i < kTaxTable.size(); ++i) {
        if (gain < kTaxTable[i].from) break;
        rate = kTaxTable[i].rate;
    }
    return rate;
}

float TaxableGain(const GameState& st, int t) {
    return st.TotalAssets(t) - st.LastYearAssets(t) - RealEstateDollars(st, t) / 10000.0f;
}

void LevyYearEndTax(GameState& st, int t) {
    const float gain = TaxableGain(st, t);
    float tax = std::floor(TaxRate(gain) * gain + 0.5f);
    if (tax < 0.0f) tax = 0.0f;
    st.Cash(t) -= tax;
    st.LastYearAssets(t) = st.TotalAssets(t) - tax;
    st.TaxPaid(t) = tax;
}

void ChargeDebtInterest(GameState& st, int t) {
    if (st.Cash(t) < 0.0f) st.Cash(t) = std::floor(st.Cash(t) * kDebtInterestFactor + 0.5f);
}

void ChargeQuarterInterest(GameState& st) {
    for (int t = 1; t <= st.TraderCount; ++t) ChargeDebtInterest(st, t);
}

}  // namespace quandril
