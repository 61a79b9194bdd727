#include "cycle/market_simulation.h"
#include "cycle/price_news.h"
#include "cycle/quarter_cycle.h"
#include "cycle/special_offer.h"

namespace quandril {

Step MarketStep(Game& game) {
    GameState& st = game.st;
    SimulateMarket(game);
    if (st.SpecialKind != 0.0f) ResolveSpecial(game);
    st.SpecialStake.fill(0.0f);
    st.ControlMark.fill(" ");
    PayControlDividends(st);
    if (st.SkipNewsReport == 0.0f) ShowPriceNews(game);
    return Step::QuarterStart;
}

}  // namespace quandril
