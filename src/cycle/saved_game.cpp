#include "cycle/saved_game.h"

#include "console/keyboard.h"
#include "console/news.h"
#include "core/screen_layout.h"
#include "data/save_file_format.h"
#include "rules/calendar.h"

namespace quandril {

namespace {

void AppendAndShow(Console& con, const std::string& text) {
    con.AppendNews(text);
    ShowNews(con);
}

}  // namespace

Step SaveGame(Game& game) {
    Console& con = game.con;
    con.SetNews(con.BlankLine + "....insert formatted disk into disk drive.A..then press -c-...." + ".........");
    DrawNewsScreen(con);
    PressAnyKey(con);
    AppendAndShow(con, ".....saving.............");
    // Written beside the old file and renamed over it: a failure leaves the
    // last good save as it was.
    game.platform.files.writeReplacing(kSaveFileName, WriteSaveFile(game.st));
    AppendAndShow(con, std::string("......the game data has been stored on your disk .........") +
                           " you may continue the game later............");
    ReenterQuarter(game.st, false);
    return Step::QuarterStart;
}

Step LoadGame(Game& game) {
    Console& con = game.con;
    con.PrintAt(layout::kEntryRow, 1, "    ");
    AppendAndShow(con, std::string("....insert data disk into disk drive.A..then press -c-....") + ".........");
    // Answered in advance, the saved game is at hand: no disk to wait for.
    if (game.continuationAnswer != ContinuationAnswer::SavedGame) con.ReadKey();
    AppendAndShow(con, ".....loading............");

    const auto text = game.platform.files.read(kSaveFileName);
    if (!text) throw FileFailure(std::string(kSaveFileName) + ": cannot be read");
    // Read into a copy and take it only when the whole file is good, so a
    // failed load leaves no half game behind.
    GameState scratch = game.st;
    std::string problem;
    if (!ReadSaveFile(*text, scratch, problem)) throw FileFailure(std::string(kSaveFileName) + ": " + problem);
    // The file carries no open offer: the game goes on without one.
    scratch.SpecialKind = 0.0f;
    scratch.SpecialStake.fill(0.0f);
    game.st = scratch;

    AppendAndShow(con, std::string("......your previous game is loaded into the system........") +
                           " you may continue the game now..........................");
    ReenterQuarter(game.st, true);
    return Step::QuarterStart;
}

}  // namespace quandril
