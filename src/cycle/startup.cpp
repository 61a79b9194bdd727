/*
 * Startup runs as two steps. The first draws the title, settles the colour scheme, fills the game
 * state from the reference file and starts the calendar; the second asks whether to continue a
 * saved game and returns the step that loads it or sets up a new one. Answers given in advance in
 * Game skip the key reads, though the continuation screen is still drawn.
 */
#include "cycle/startup.h"

#include "console/keyboard.h"
#include "console/news.h"
#include "core/screen_layout.h"
#include "core/visible_text.h"
#include "data/reference_data.h"
#include "rules/new_game.h"

namespace quandril {

namespace {
constexpr const char* kReferenceFile = "QUANDAT1.DAT";

// Turns both ways of failing, an unreadable file and damaged contents, into StartupFailure, with
// the location that readShipped reports in front of the message.
void LoadReferenceFile(Game& game) {
    std::string where;
    const auto bytes = game.platform.files.readShipped(kReferenceFile, where);
    if (!bytes) throw StartupFailure(VisibleText(where) + ": cannot be read (the game's reference data)");
    try {
        LoadReferenceData(game.st, *bytes);
    } catch (const ReferenceDataError& e) {
        throw StartupFailure(VisibleText(where) + ": " + e.what());
    }
}
}  // namespace

Step TitleScreen(Game& game) {
    Console& con = game.con;
    con.SchemeTitle();
    con.ApplyColoursWithBorder();
    con.Cls();
    con.Locate(8, 2, false);
    con.Print("QUANDRIL - the game of investment");
    if (game.colourAnswer == ColourAnswer::Colour) {
        con.SchemeColourNormal();
    } else if (game.colourAnswer == ColourAnswer::Mono) {
        con.SchemeMonoNormal();
    } else {
        // Any key but Y or N, in either case, asks again on the same row.
        for (;;) {
            con.Locate(layout::kEntryRow, 1, true);
            con.Print("ARE YOU USING A COLOR MONITOR ?(Y/N) ");
            const int key = con.ReadKey();
            if (key == 'y' || key == 'Y') { con.SchemeColourNormal(); break; }
            if (key == 'n' || key == 'N') { con.SchemeMonoNormal(); break; }
        }
    }
    con.ApplyColoursWithBorder();
    con.Locate(1, 1, false);
    con.Cls();
    LoadReferenceFile(game);
    StartCalendar(game.st);
    return Step::ContinuationQuestion;
}

Step ContinuationQuestion(Game& game) {
    Console& con = game.con;
    // Armed before the step returns, so it is already set when LoadGame throws a FileFailure.
    game.armed = Handler::NoSave;
    con.SetNews(con.BlankLine + "....................This is The QUANDRIL GAME");
    DrawNewsScreen(con);
    con.AppendNews(".......is this a continuation of a saved game?(Y/N).......");
    ShowNews(con);
    bool saved = game.continuationAnswer == ContinuationAnswer::SavedGame;
    if (game.continuationAnswer == ContinuationAnswer::Ask) {
        const char answer = AskYesNo(con);
        saved = answer == 'y' || answer == 'Y';
    }
    if (saved) return Step::LoadGame;
    con.PrintAt(layout::kEntryRow, 1, "    ");
    return Step::NewGameSetup;
}

}  // namespace quandril
