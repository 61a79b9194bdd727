#include "transactions/trade.h"

#include <algorithm>
#include <cmath>

#include "statement/statement.h"
#include "transactions/command_line.h"

namespace quandril {

namespace {

constexpr float kPurchaseFactor = 1.015f;
constexpr float kSaleFactor = 0.985f;
// 1000 / 1.015: thousands of dollars into the shares they buy, fees included.
constexpr float kAllPurchaseFactor = 985.2217f;
// An "all" purchase borrows a little less than the credit line allows, so
// that the rounded cost still fits.
constexpr float kAllBorrowingShare = 0.19f;

bool IsPurchase(const std::string& command) { return command[4] == 'b' || command[4] == 'B'; }

// The smallest lot of each real estate investment.
float MinimumLot(int k) { return k == 6 ? 1000.0f : k == 7 ? 2500.0f : 0.0f; }

}  // namespace

TurnEntry TradeInvestment(Game& game, int t, int k, const std::string& command) {
    GameState& st = game.st;
    const bool purchase = IsPurchase(command);
    float quantity = ParseQuantity(command);
    if (command[6] == 'a' || command[6] == 'A') {
        quantity = purchase
                       ? std::floor((st.Cash(t) + kAllBorrowingShare * st.TotalAssets(t)) / st.Price(k) * kAllPurchaseFactor)
                       : st.Shares(t, k);
        if (!std::isfinite(quantity) || quantity < 0.0f) quantity = 0.0f;
    }
    if ((k == 6 || k == 7) && st.LotWaiver != 1.0f && quantity < MinimumLot(k))
        return ShowRefusal(game, "MIN>RER=1000 SHRS & MIN>REC=2500 SHRS");

    if (purchase) {
        const float cost = std::floor(st.Price(k) * quantity * kPurchaseFactor / 1000.0f + 0.5f);
        if (st.Cash(t) + st.CreditLine < cost) return ShowRefusal(game, kNotEnoughCash);
        st.Cash(t) -= cost;
        st.Shares(t, k) += quantity;
    } else {
        // A sale never exceeds the holding.
        if (st.Shares(t, k) <= quantity) quantity = st.Shares(t, k);
        st.Cash(t) = std::floor(st.Price(k) * quantity * kSaleFactor / 1000.0f + st.Cash(t) + 0.5f);
        st.Shares(t, k) -= quantity;
    }
    DrawHoldingRow(game, t, k);
    return TurnEntry::Refresh;
}

TurnEntry SellAdvice(Game& game, int t) {
    Console& con = game.con;
    GameState& st = game.st;
    if (st.Cash(t) + st.CreditLine < st.AdviceFee) return ShowRefusal(game, ">>>NOT ENOUGH $ TO PAY F/A<<<        ");
    st.Cash(t) -= st.AdviceFee;
    const int tips = std::min(5, static_cast<int>(std::floor(game.random().draw() * 5.0f + 1.0f)));
    // The previous command's tips would read as fresh advice: clear them first.
    for (int row = 16; row <= 20; ++row) con.BlankCells(row, 31, 8);
    for (int j = 1; j <= tips; ++j) {
        const int m = std::min(kInvestments, static_cast<int>(std::floor(game.random().draw() * 10.0f + 1.0f)));
        // "Buy" only for a rising trend with at least one more quarter to run.
        const bool rising = st.TrendDir(m) > 0.0f && st.TrendLeft(m) >= 1.0f;
        con.Locate(15 + j, 31, false);
        con.Print(rising ? "Buy  " : "Sell ");
        con.Print(st.InvCode(m));
    }
    return TurnEntry::Refresh;
}

}  // namespace quandril
