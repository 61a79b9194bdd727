#include "rules/tax_interest.h"

#include <array>
#include <cmath>

namespace quandril {

void LevyYearEndTax(GameState& st, int t) {
    // One tenth of the real estate's market value is left out of the gain.
    const float realEstate = (st.Shares(t, 6) * st.Price(6) + st.Shares(t, 7) * st.Price(7)) / 10000.0f;
    const float gain = st.TotalAssets(t) - st.LastYearAssets(t) - realEstate;
    constexpr std::array<float, 7> thresholds{100.0f, 250.0f, 400.0f, 550.0f, 700.0f, 850.0f, 1000.0f};
    float rate = 0.10f;
    for (float threshold : thresholds) {
        if (gain < threshold) break;
        rate += 0.05f;
    }
    float tax = std::floor(rate * gain + 0.5f);
    if (tax < 0.0f) tax = 0.0f;
    st.Cash(t) -= tax;
    st.LastYearAssets(t) = st.TotalAssets(t) - tax;
    st.TaxPaid(t) = tax;
}

void ChargeDebtInterest(GameState& st, int t) {
    if (st.Cash(t) < 0.0f) st.Cash(t) = std::floor(st.Cash(t) * 1.04f + 0.5f);
}

}  // namespace quandril
