/*
 * Closes a quarter: prices move first because the dividends and the news read them, and old
 * control marks are blanked before the dividend pass sets new ones.
 */
#include "cycle/price_news.h"
#include "cycle/quarter_cycle.h"
#include "rules/control.h"
#include "rules/market.h"
#include "rules/special.h"

namespace quandril {

Step MarketStep(Game& game) {
    GameState& st = game.st;
    SimulateMarket(st, game.random());
    if (SpecialOfferOpen(st)) ResolveSpecial(st, game.random());
    st.SpecialStake.fill(0.0f);
    st.ControlMark.fill(" ");
    PayControlDividends(st);
    if (!st.SkipNewsReport) ShowPriceNews(game);
    return Step::QuarterStart;
}

}  // namespace quandril
