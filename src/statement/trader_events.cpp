/*
 * Draws one windfall or loss, shows it and then changes the trader's cash by the amount shown.
 * Amounts are in thousands until ShowEvent multiplies them for printing. The order of the draws
 * matters: moving one changes what all later draws give.
 */
#include "statement/trader_events.h"

#include <algorithm>
#include <cmath>

#include "statement/statement.h"

namespace quandril {

namespace {

constexpr int kCashWindfallText = 9;
constexpr int kMillionText = 10;
constexpr int kAllCashText = 20;

void ShowEvent(Game& game, int text, float amount, bool windfall) {
    Console& con = game.con;
    con.SelectReportMarked(windfall, !windfall);
    con.ApplyColours();
    con.Locate(22, 1, false);
    con.Print(game.st.EventText(text));
    con.Print(" $");
    con.PrintNumber(amount * 1000.0f);
    con.EndLine();
    con.ApplyReportNormal();
}

}  // namespace

float CashWindfall(float tenTimesCash) { return std::sqrt(tenTimesCash); }

void RollTraderEvent(Game& game, int t) {
    GameState& st = game.st;
    // In the first quarter the valuation right after the first display is spared.
    if (st.StatementCount == 1.0f && st.Quarter == 1.0f) return;

    // Gives 1 to 9; the min guards against the float sum rounding up to 10.
    int text = std::min(9, static_cast<int>(std::floor(game.random().draw() * 9.0f + 1.0f)));
    // With a price of 50 and a draw of 0.5, this is 30 * 50 / 100 = 15, or $15,000.
    float amount = std::floor((game.random().draw() * 40.0f + 10.0f) * st.Price(10) / 100.0f + 0.5f);
    if (game.random().draw() >= 0.6f) {
        if (game.random().draw() < 0.02f) {
            // Drawn before cash is tested, so the number of draws does not depend on cash.
            const float r5 = game.random().draw();
            if (st.Cash(t) > 0.0f && r5 < 0.5f) {
                text = kCashWindfallText;
                amount = CashWindfall(10.0f * st.Cash(t));
            } else {
                text = kMillionText;
                amount = 1000.0f;
            }
        }
        ShowEvent(game, text, amount, true);
        st.Cash(t) += amount;
        return;
    }
    // Loss texts are 11 to 19.
    text += 10;
    const float r6 = game.random().draw();
    if (st.Cash(t) > 0.0f && r6 < 0.05f) {
        text = kAllCashText;
        amount = st.Cash(t);
    }
    ShowEvent(game, text, amount, false);
    st.Cash(t) -= amount;
}

}  // namespace quandril
