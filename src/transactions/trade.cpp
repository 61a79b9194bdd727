/*
 * Carries out trades and advice purchases: the rules change the game state first, and the screen
 * is touched only once they have not refused. Both commands then go on to a refresh, which
 * revalues the trader.
 */
#include "transactions/trade.h"

#include "core/screen_layout.h"
#include "rules/advice.h"
#include "rules/investments.h"
#include "rules/trades.h"
#include "transactions/statement.h"

namespace quandril {

Outcome TradeCommand(Game& game, int t, const Command& command) {
    const int k = FindInvestment(game.st, command.word);
    const TradeOrder order{command.side == TradeSide::Buy, command.all, command.quantity};
    const Refusal refusal = TradeInvestment(game.st, t, k, order);
    if (refusal != Refusal::None) return Refused(refusal);
    // The refresh rewrites the category totals but not the holdings table, so the traded row has
    // to be drawn here.
    DrawHoldingRow(game, t, k);
    return GoOn(TurnEntry::Refresh);
}

Outcome AdviceCommand(Game& game, int t, const Command&) {
    Console& con = game.con;
    const Advice advice = BuyAdvice(game.st, t, game.random());
    if (advice.refusal != Refusal::None) return Refused(advice.refusal);
    // Only the rows of these tips are written: those of earlier, longer
    // advice stay as they were.
    int row = layout::kFirstTipRow;
    for (const Tip& tip : advice.tips) {
        con.PrintAt(row++, layout::kAdviceCol, tip.buy ? "Buy  " : "Sell ");
        con.Print(game.st.InvCode(tip.investment));
    }
    return GoOn(TurnEntry::Refresh);
}

}  // namespace quandril
