/*
 * Moves prices at the end of a quarter and pays the holders who control a stock. SimulateMarket
 * first makes room in the price history, then lets MoveInvestment give each investment its new
 * price and record it in one shared slot. The dividend pass reads those new prices, so it belongs
 * after the market move.
 */
#include "cycle/market_simulation.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "rules/traders_playing.h"

namespace quandril {

namespace {

void ShiftHistory(GameState& st) {
    for (int k = 1; k <= kInvestments; ++k)
        for (int s = 1; s < kHistorySlots; ++s) st.PriceHistory(k, s) = st.PriceHistory(k, s + 1);
}

void MoveInvestment(Game& game, int k, int slot) {
    GameState& st = game.st;
    // A trend used up is replaced before the move, so the new direction already applies to this
    // quarter's price.
    if (st.TrendLeft(k) <= 0.0f) {
        st.TrendLeft(k) = std::floor(game.random().draw() * st.TrendSpread(k) + st.TrendMin(k));
        st.TrendDir(k) = -1.0f;
        if (game.random().draw() > 0.5f) st.TrendDir(k) = 1.0f;
    }
    st.TrendLeft(k) -= 1.0f;
    st.PrevPrice(k) = st.Price(k);
    // With direction 1, a draw of 0.5, swing 10, drift 1 and price 50, the move is (5 + 1) * 50 /
    // 100 = 3 and the price becomes 53.
    const float move = (st.TrendDir(k) * game.random().draw() * st.SwingPct(k) + st.DriftPct(k)) * st.Price(k) / 100.0f;
    st.Price(k) += std::floor(move + 0.5f);
    if (st.Price(k) < 1.0f) st.Price(k) = 1.0f;
    st.PriceHistory(k, static_cast<std::size_t>(slot)) = st.Price(k);
}

}  // namespace

void SimulateMarket(Game& game) {
    GameState& st = game.st;
    if (st.HistoryFull == 1.0f) ShiftHistory(st);
    const int slot = std::clamp(static_cast<int>(st.HistoryNext), 1, kHistorySlots);
    for (int k = 1; k <= kInvestments; ++k) MoveInvestment(game, k, slot);
    st.HistoryNext += 1.0f;
    // Once the last slot is written, HistoryNext stays on it and HistoryFull makes later calls
    // shift the history first.
    if (st.HistoryNext > static_cast<float>(kHistorySlots)) {
        st.HistoryNext = static_cast<float>(kHistorySlots);
        st.HistoryFull = 1.0f;
    }
    st.AdviceFee = std::floor(st.Price(10) * 5.0f / 100.0f + 0.5f);
}

void PayControlDividends(GameState& st) {
    for (int t = 1; t <= TradersPlaying(st); ++t) {
        for (int j = 1; j <= kStocks; ++j) {
            // All four account rows count; absent traders hold nothing.
            float all = 0.0f;
            for (int u = 1; u <= kTraders; ++u) all += st.Shares(u, j);
            const float others = all - st.Shares(t, j);
            const float held = st.Shares(t, j);
            // An equal share qualifies here, unlike the strict test of "R/O".
            if (held >= st.ControlMinimum(j) && held >= others) {
                // The fraction is dropped: 3000 shares at 70 give 10.5 and pay 10. When two
                // traders each hold half, both are paid and the later one keeps the mark.
                st.Cash(t) += std::floor(held * st.Price(j) * 0.00005f);
                st.ControlMark(j) = NumberText(static_cast<float>(t));
            }
        }
    }
}

}  // namespace quandril
