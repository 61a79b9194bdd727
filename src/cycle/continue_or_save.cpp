/*
 * Asks whether to go on or save, and turns the key into the next step.
 */
#include "console/keyboard.h"
#include "core/screen_layout.h"
#include "cycle/quarter_cycle.h"

namespace quandril {

Step ContinueOrSave(Game& game) {
    Console& con = game.con;
    game.armed = Handler::DiskNotReady;
    con.Locate(layout::kEntryRow, 1, true);
    con.Print("PRESS -C- TO CONTINUE OR S TO SAVE GAME");
    const int key = PressAnyKey(con);
    // Tested before the key, so in year 16 even S leads to the final evaluation.
    if (game.st.Year == 16.0f) return Step::FinalEvaluation;
    if (key == 's' || key == 'S') return Step::SaveGame;
    return Step::RunTraderTurns;
}

}  // namespace quandril
