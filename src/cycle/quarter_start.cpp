#include "cycle/quarter_cycle.h"

namespace quandril {

void AdvanceQuarter(Game& game) {
    GameState& st = game.st;
    st.Quarter += 1.0f;
    if (st.Quarter >= 5.0f) {
        st.Quarter = 1.0f;
        st.Year += 1.0f;
    }
}

Step QuarterStart(Game& game) {
    Console& con = game.con;
    con.SelectReportNormal();
    con.ApplyColoursWithBorder();
    con.Cls();
    con.InputLimit = 12;
    con.Locate(3, 2, false);
    con.PrintRepeat(205, 38);
    AdvanceQuarter(game);
    return Step::ContinueOrSave;
}

}  // namespace quandril
