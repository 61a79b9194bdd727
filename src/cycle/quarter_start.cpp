#include "cycle/big_board.h"
#include "cycle/quarter_cycle.h"
#include "cycle/special_offer.h"
#include "cycle/trader_summary.h"
#include "rules/calendar.h"
#include "rules/quarter_figures.h"
#include "rules/tax_interest.h"
#include "rules/valuation.h"

namespace quandril {

namespace {

void EndQuarterStart(GameState& st) {
    st.ReenteringQuarter = false;
    st.ReenteredFromLoad = false;
}

}  // namespace

Step QuarterStart(Game& game) {
    Console& con = game.con;
    GameState& st = game.st;
    // The repeated pass after a save or a load changes nothing the first
    // pass settled: no outcome, no tune, and after a save the same offer.
    const bool repeated = st.ReenteringQuarter;
    const bool keepOffer = repeated && !st.ReenteredFromLoad;

    con.SelectReportNormal();
    con.ApplyColoursWithBorder();
    con.Cls();
    if (!repeated) ShowSpecialOutcome(game);

    DrawBoardTopRule(game);
    AdvanceQuarter(st);
    ComputeQuarterFigures(st);
    ShowBigBoard(game);

    if (!repeated) PlayOutcomeTunes(game);
    if (keepOffer) ShowSpecialOffer(game); else OfferSpecial(game);

    if (st.TraderCount == 1 && st.Year < 16.0f) {
        EndQuarterStart(st);
        return Step::ContinueOrSave;
    }
    ShowClosingLine(game);
    // A quarter start repeated after a save or a load has charged its interest already.
    if (!repeated) ChargeQuarterInterest(st);
    RevalueHoldingByHolding(st);
    ShowTraderSummary(game);
    EndQuarterStart(st);
    return Step::ContinueOrSave;
}

}  // namespace quandril
