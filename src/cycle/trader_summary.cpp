#include "cycle/trader_summary.h"

namespace quandril {

Step ShowTraderSummary(Game& game) {
    if (game.st.GameEnded == 1.0f) HoldGameOver(game);
    return Step::ContinueOrSave;
}

void HoldGameOver(Game& game) {
    game.con.Locate(22, 1, false);
    game.con.Print(">>>>>>>>>GAME OVER<<<<<<<<<");
    game.con.Present();
    for (;;) game.platform.clock.holdForever();
}

}  // namespace quandril
