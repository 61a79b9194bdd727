/*
 * Both handlers share ReportAndResume and differ only in message, column and the step they return
 * to.
 */
#include "cycle/error_handlers.h"

#include "console/keyboard.h"
#include "console/sounds.h"

namespace quandril {

namespace {
// Below every screen's own rows.
constexpr int kNoticeRow = 25;

Step ReportAndResume(Game& game, int col, const char* message, Step resume) {
    Console& con = game.con;
    con.Locate(kNoticeRow, col, false);
    con.Print(message);
    con.Present();
    PlayErrorTone(con.speaker());
    WaitKeys(con);
    // Twenty cells cover the longest message, which has 18 characters; one longer than 20 would
    // leave its tail on the row.
    con.BlankCells(kNoticeRow, col, 20);
    return resume;
}
}  // namespace

Step NoSaveHandler(Game& game) {
    return ReportAndResume(game, 13, "NO GAME SAVE FOUND", Step::ContinuationQuestion);
}

Step DiskNotReadyHandler(Game& game) {
    return ReportAndResume(game, 16, "DISK NOT READY", Step::ContinueOrSave);
}

}  // namespace quandril
