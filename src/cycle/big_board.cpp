#include "cycle/big_board.h"

#include <cmath>

#include "console/keyboard.h"
#include "console/report_colours.h"

namespace quandril {

namespace {

// The change of a sector average in whole percent. The reference data and
// the saved game never give a base of 0; should one come, show no change.
float AverageChange(float average, float previous) {
    if (previous == 0.0f) return 0.0f;
    return std::floor((average - previous) * 100.0f / previous);
}

void InvestmentRow(Game& game, int k) {
    Console& con = game.con;
    GameState& st = game.st;
    const float p = st.PrevPrice(k) == 0.0f ? 0.0f : (st.Price(k) - st.PrevPrice(k)) / st.PrevPrice(k) * 100.0f;
    st.AnnualPct(k) = std::floor(4.0f * p);
    st.PctChange(k) = std::floor(p);
    SelectInvestmentColours(con, st.AnnualPct(k));
    con.ApplyColours();
    const int row = k + 6;
    con.Locate(row, 2, false);
    con.Print(st.InvCode(k));
    con.Locate(row, 6, false);
    con.Print(st.InvType(k));
    con.PrintNumberAt(row, 26, st.Price(k));
    con.PrintNumberAt(row, 32, st.PctChange(k));
    con.PrintNumberAt(row, 38, st.AnnualPct(k));
}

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
    con.Locate(3, 2, false);
    con.PrintRepeat(205, 38);
}

void ShowBigBoard(Game& game) {
    Console& con = game.con;
    GameState& st = game.st;

    // The heading starts in row 3, column 40 and wraps onto row 4.
    con.ApplyReportNormal();
    con.Print("        ** BIG BOARD-YR");
    con.PrintNumber(st.Year);
    con.Print("QTR");
    con.PrintNumber(st.Quarter);
    con.Print("**");
    con.EndLine();

    con.Locate(5, 1, false);
    con.Print(" INV     TYPE   ");
    con.Locate(5, 22, false);
    con.Print(" P/S    NPC   EAP");
    con.Locate(6, 1, false);
    con.Print(" ");
    con.PrintRepeat(196, 38);

    for (int k = 1; k <= kInvestments; ++k) InvestmentRow(game, k);

    st.StockAvg = std::floor((st.Price(1) + st.Price(2) + st.Price(3) + st.Price(4) + st.Price(5)) / 5.0f);
    st.StockAvgChange = AverageChange(st.StockAvg, st.PrevStockAvg);
    con.ApplyReportNormal();
    if (con.ColourMonitor == 1) {
        con.Locate(17, 2, false);
        con.PrintRepeat(196, 38);
    }
    SectorRow(con, 18, "STOCK AVG.   = $ ", st.StockAvg, st.StockAvgChange);

    st.RealEstateAvg = std::floor((st.Price(6) + st.Price(7)) * 0.5f);
    st.RealEstateAvgChange = AverageChange(st.RealEstateAvg, st.PrevRealEstateAvg);
    SectorRow(con, 19, "R.E. AVG.    = $ ", st.RealEstateAvg, st.RealEstateAvgChange);

    st.MetalsAvg = std::floor((st.Price(8) + st.Price(9)) * 0.5f);
    st.MetalsAvgChange = AverageChange(st.MetalsAvg, st.PrevMetalsAvg);
    SectorRow(con, 20, "MIN/PREC AVG = $ ", st.MetalsAvg, st.MetalsAvgChange);

    st.PrevStockAvg = st.StockAvg;
    st.PrevRealEstateAvg = st.RealEstateAvg;
    st.PrevMetalsAvg = st.MetalsAvg;
    con.ApplyReportNormal();
    con.Locate(21, 2, false);
    con.PrintRepeat(205, 38);
}

void ShowClosingLine(Game& game) {
    Console& con = game.con;
    con.ApplyReportNormal();
    con.Locate(24, 2, false);
    con.PrintRepeat(0, 9);
    con.Print("PRESS -C- TO CONTINUE");
    PressAnyKey(con);
}

}  // namespace quandril
