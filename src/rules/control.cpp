/*
 * Decides who controls a stock by setting one holding against the sum of the others, and uses that
 * test for the report's marks and for the dividends. Both passes write ControlMark in trader
 * order; MarkStrictControl blanks the marks first, while PayControlDividends only overwrites those
 * of controlled stocks.
 */
#include "rules/control.h"

#include <cmath>

#include "core/number_text.h"

namespace quandril {

namespace {

// Five percent of the value in thousands: dollars x 0.05 / 1000.
constexpr float kControlDividendShare = 0.00005f;

// All four account rows count; absent traders hold nothing.
float HeldByOthers(const GameState& st, int t, int j) {
    float all = 0.0f;
    for (int u = 1; u <= kTraders; ++u) all += st.Shares(u, j);
    return all - st.Shares(t, j);
}

void Mark(GameState& st, int j, int t) { st.ControlMark(j) = NumberText(static_cast<float>(t)); }

}  // namespace

bool Controls(const GameState& st, int t, int j, ControlTest test) {
    const float held = st.Shares(t, j);
    const float others = HeldByOthers(st, t, j);
    // A holding of 500 against 500 passes AtLeastHalf and fails StrictMajority.
    const bool majority = test == ControlTest::StrictMajority ? held > others : held >= others;
    // A stock nobody holds ties at 0 to 0 under AtLeastHalf, so only a positive minimum keeps it
    // uncontrolled.
    return majority && held >= st.ControlMinimum(j);
}

void MarkStrictControl(GameState& st) {
    for (int j = 1; j <= kStocks; ++j) st.ControlMark(j).assign(1, ' ');
    for (int t = 1; t <= st.TraderCount; ++t)
        for (int j = 1; j <= kStocks; ++j)
            if (Controls(st, t, j, ControlTest::StrictMajority)) Mark(st, j, t);
}

void PayControlDividends(GameState& st) {
    for (int t = 1; t <= st.TraderCount; ++t) {
        for (int j = 1; j <= kStocks; ++j) {
            if (!Controls(st, t, j, ControlTest::AtLeastHalf)) continue;
            // 3000 shares at 90 give 270000 x 0.00005 = 13.5, paid as 13 thousand.
            st.Cash(t) += std::floor(st.Shares(t, j) * st.Price(j) * kControlDividendShare);
            // Two traders with equal halves are both paid, and the later one keeps the mark.
            Mark(st, j, t);
        }
    }
}

}  // namespace quandril
