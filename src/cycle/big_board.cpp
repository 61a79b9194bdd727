/*
 * Draws the quarter's table of investments and sector averages from figures already in the game
 * state, then waits for a key. DrawBoardTopRule has to run before ShowBigBoard, which prints its
 * heading wherever the cursor stands. Rows take their colours from a change figure, so the normal
 * report colours are applied again before the rules that follow them.
 */
#include "cycle/big_board.h"

#include "console/keyboard.h"
#include "core/screen_layout.h"
#include "game/report_colours.h"

namespace quandril {

namespace {

constexpr std::uint8_t kSingleRuleGlyph = 196;

void InvestmentRow(Game& game, int k) {
    Console& con = game.con;
    const GameState& st = game.st;
    // The colour follows AnnualPct, the figure in the last column, not PctChange beside it.
    SelectInvestmentColours(con, st.AnnualPct(k));
    con.ApplyColours();
    const int row = layout::BoardRow(k);
    con.PrintAt(row, layout::kCodeCol, st.InvCode(k));
    con.PrintAt(row, 6, st.InvType(k));
    con.PrintNumberAt(row, 26, st.Price(k));
    con.PrintNumberAt(row, 32, st.PctChange(k));
    con.PrintNumberAt(row, 38, st.AnnualPct(k));
}

// Only the start is fixed; the rest follows the cursor. The three labels passed in are 17
// characters long each, so the averages line up from column 19. A label of another length would
// shift its row.
void SectorRow(Console& con, int row, const char* label, float average, float change) {
    SelectSectorColours(con, change);
    con.ApplyColours();
    con.Locate(row, 2, false);
    con.Print(label);
    con.PrintNumber(average);
    con.Print(" CHANGE ");
    con.PrintNumber(change);
    con.Print(" %");
    con.EndLine();
}

}  // namespace

void DrawBoardTopRule(Game& game) {
    Console& con = game.con;
    con.ApplyReportNormal();
    con.DoubleRule(3, 2, 38);
}

void ShowBigBoard(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;

    // The heading starts in row 3, column 40 and wraps onto row 4.
    con.ApplyReportNormal();
    // Of the eight leading blanks one fills column 40 of row 3 and seven begin row 4, which puts
    // the first asterisk in column 8.
    con.Print("        ** BIG BOARD-YR");
    con.PrintNumber(st.Year);
    con.Print("QTR");
    con.PrintNumber(st.Quarter);
    con.Print("**");
    con.EndLine();

    con.PrintAt(5, 1, " INV     TYPE   ");
    con.PrintAt(5, 22, " P/S    NPC   EAP");
    con.PrintAt(6, 1, " ");
    con.PrintRepeat(kSingleRuleGlyph, 38);

    for (int k = 1; k <= kInvestments; ++k) InvestmentRow(game, k);

    con.ApplyReportNormal();
    // A colour screen separates the sectors from the investments.
    if (con.IsColourMonitor()) {
        // Row 17 is free: BoardRow puts the ten investments on rows 7 to 16.
        con.Locate(17, 2, false);
        con.PrintRepeat(kSingleRuleGlyph, 38);
    }
    SectorRow(con, 18, "STOCK AVG.   = $ ", st.StockAvg, st.StockAvgChange);
    SectorRow(con, 19, "R.E. AVG.    = $ ", st.RealEstateAvg, st.RealEstateAvgChange);
    SectorRow(con, 20, "MIN/PREC AVG = $ ", st.MetalsAvg, st.MetalsAvgChange);
    con.ApplyReportNormal();
    con.DoubleRule(21, 2, 38);
}

void ShowClosingLine(Game& game) {
    Console& con = game.con;
    con.ApplyReportNormal();
    con.Locate(layout::kEntryRow, 2, false);
    // Nine cells from column 2 on, so the text starts in column 11.
    con.PrintRepeat(0, 9);
    con.Print("PRESS -C- TO CONTINUE");
    PressAnyKey(con);
}

}  // namespace quandril
