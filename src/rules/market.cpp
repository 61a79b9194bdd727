/*
 * Moves the market one step: each investment takes a new trend if its old one has run out, then a
 * random price move, and records the result in the history. A full history is shifted first, which
 * frees the last slot for the new prices. The advice fee comes last, as it depends on the new
 * money-market price.
 */
#include "rules/market.h"

#include <algorithm>
#include <cmath>

#include "rules/investments.h"

namespace quandril {

namespace {

constexpr float kLowestPrice = 1.0f;
// The advice costs five percent of a money-market share, in thousands.
constexpr float kAdviceFeePct = 5.0f;

// Copies from slot 1 upwards, so each price is read before it is overwritten; slot 32 keeps its
// old value until MoveInvestment writes it.
void ShiftHistory(GameState& st) {
    for (int k = 1; k <= kInvestments; ++k)
        for (int s = 1; s < kHistorySlots; ++s) st.PriceHistory(k, s) = st.PriceHistory(k, s + 1);
}

void MoveInvestment(GameState& st, Random& random, int k, int slot) {
    if (st.TrendLeft(k) <= 0.0f) {
        st.TrendLeft(k) = std::floor(random.draw() * st.TrendSpread(k) + st.TrendMin(k));
        st.TrendDir(k) = -1.0f;
        if (random.draw() > 0.5f) st.TrendDir(k) = 1.0f;
    }
    st.TrendLeft(k) -= 1.0f;
    st.PrevPrice(k) = st.Price(k);
    // A rising trend, a draw of 0.5, swing 10, drift 1 and price 200 give (5 + 1) x 200 / 100 =
    // 12.
    const float move = (st.TrendDir(k) * random.draw() * st.SwingPct(k) + st.DriftPct(k)) * st.Price(k) / 100.0f;
    st.Price(k) += std::floor(move + 0.5f);
    if (st.Price(k) < kLowestPrice) st.Price(k) = kLowestPrice;
    st.PriceHistory(k, slot) = st.Price(k);
}

}  // namespace

void SimulateMarket(GameState& st, Random& random) {
    if (st.HistoryFull) ShiftHistory(st);
    const int slot = std::clamp(static_cast<int>(st.HistoryNext), 1, kHistorySlots);
    for (int k = 1; k <= kInvestments; ++k) MoveInvestment(st, random, k, slot);
    st.HistoryNext += 1.0f;
    // After slot 32 is written the counter would be 33; it stays at 32, and later steps shift
    // instead.
    if (st.HistoryNext > static_cast<float>(kHistorySlots)) {
        st.HistoryNext = static_cast<float>(kHistorySlots);
        st.HistoryFull = true;
    }
    st.AdviceFee = std::floor(st.Price(kMoneyMarket) * kAdviceFeePct / 100.0f + 0.5f);
}

}  // namespace quandril
