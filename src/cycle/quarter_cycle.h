#pragma once
#include "game/game.h"

namespace quandril {

// Outcome of last quarter's special, calendar and tax, big board, the new
// offer, then the quarter's debt interest, every trader revalued and the
// summary (or straight to the prompt for a lone trader).
Step QuarterStart(Game& game);
// "PRESS -C- TO CONTINUE OR S TO SAVE GAME".
Step ContinueOrSave(Game& game);
// Prices, special payout, control dividends, price news.
Step MarketStep(Game& game);

}  // namespace quandril
