#include "cycle/trader_summary.h"

#include "core/number_text.h"
#include "console/report_colours.h"
#include "rules/traders_playing.h"
#include "statement/statement.h"
#include "rules/tax_interest.h"

namespace quandril {

namespace {

// The columns of traders 1 to 3 end in these columns with a blank after;
// trader 4's number text ends in column 39.
constexpr int kTraderColumn[kTraders] = {18, 25, 32, 39};

void PrintLastColumn(Console& con, int row, float x) {
    const std::string text = NumberText(x);
    con.Locate(row, kTraderColumn[kTraders - 1] - static_cast<int>(text.size()) + 1, false);
    con.Print(text);
}

// A row of four trader figures, the fourth without its trailing blank.
void TraderFigures(Console& con, int row, const PerTrader<float>& figures) {
    for (int t = 1; t < kTraders; ++t) con.PrintNumberAt(row, kTraderColumn[t - 1], figures(t));
    PrintLastColumn(con, row, figures(kTraders));
}

// A double rule in groups of five, with two blank cells between groups.
void GroupedRule(Console& con, int groups) {
    for (int g = 0; g < groups; ++g) {
        con.PrintRepeat(0, 2);
        con.PrintRepeat(205, 5);
    }
}

void HoldingRows(Game& game) {
    Console& con = game.con;
    GameState& st = game.st;
    const int traders = TradersPlaying(st);
    for (int t = 1; t <= traders; ++t) st.TotalAssets(t) = st.Cash(t);
    for (int k = 1; k <= kInvestments; ++k) {
        PerTrader<float> holding{};
        for (int t = 1; t <= traders; ++t) {
            holding(t) = HoldingValue(st, t, k);
            st.TotalAssets(t) += holding(t);
        }
        SelectInvestmentColours(con, st.AnnualPct(k));
        con.ApplyColours();
        const int row = k + 6;
        con.Locate(row, 2, false);
        con.Print(st.InvCode(k));
        con.PrintNumberAt(row, 11, st.Price(k));
        TraderFigures(con, row, holding);
    }
}

void ControlMarks(Game& game) {
    Console& con = game.con;
    if (con.ColourMonitor == 1) {
        con.SchemeBlueBack();
        con.ForeColour = 7;
    } else {
        con.SchemeMonoNormal();
    }
    con.ApplyColours();
    for (int j = 1; j <= kStocks; ++j) {
        const std::string& mark = game.st.ControlMark(j);
        con.Locate(j + 6, 5, false);
        con.PrintChar(mark.empty() ? ' ' : static_cast<std::uint8_t>(mark.back()));
    }
    con.ApplyReportNormal();
}

void IraRow(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    PerTrader<float> ira{};
    for (int t = 1; t <= TradersPlaying(st); ++t) ira(t) = IraValue(st, t);
    con.Locate(17, 1, false);
    con.Print(" IRA");
    con.PrintNumberAt(17, 11, st.Price(10));
    for (int t = 1; t <= kTraders; ++t) con.PrintNumberAt(17, kTraderColumn[t - 1], ira(t));
    con.EndLine();
}

}  // namespace

Step ShowTraderSummary(Game& game) {
    Console& con = game.con;
    GameState& st = game.st;
    const bool ended = st.GameEnded == 1.0f;

    // A quarter start repeated after a save or a load has charged its interest already.
    if (!ended && !st.ReenteringQuarter)
        for (int t = 1; t <= TradersPlaying(st); ++t) ChargeDebtInterest(st, t);

    con.ApplyReportNormal();
    con.Cls();
    con.Locate(2, 1, false);
    con.PrintRepeat(205, 40);
    con.Locate(4, 1, false);
    con.Print("    **TRADER SUMMARY  YR>");
    con.PrintNumber(st.Year);
    con.Print(" QTR>");
    con.PrintNumber(st.Quarter);
    con.Print("**");
    con.Locate(5, 1, false);
    con.Print(" INV   P/S    ");
    for (int t = 1; t <= kTraders; ++t) {
        if (t > 1) con.Print("    ");
        con.Print(st.TraderInitials(t));
    }
    con.Locate(6, 2, false);
    con.PrintRepeat(205, 3);
    GroupedRule(con, 5);

    HoldingRows(game);
    ControlMarks(game);

    con.Locate(17, 1, false);
    con.PrintRepeat(0, 38);
    PerTrader<float> cash{};
    PerTrader<float> total{};
    for (int t = 1; t <= kTraders; ++t) {
        cash(t) = st.Cash(t);
        total(t) = st.TotalAssets(t);
    }
    con.Locate(18, 1, false);
    con.Print(" CASH    ");
    TraderFigures(con, 18, cash);
    con.Locate(19, 14, false);
    con.PrintRepeat(205, 5);
    GroupedRule(con, 3);
    con.Locate(20, 1, false);
    con.Print(" CASH VAL");
    TraderFigures(con, 20, total);
    con.Locate(21, 1, false);
    con.PrintRepeat(205, 40);

    if (!ended) return Step::ContinueOrSave;
    IraRow(game);
    HoldGameOver(game);
}

void HoldGameOver(Game& game) {
    game.con.Locate(22, 1, false);
    game.con.Print(">>>>>>>>>GAME OVER<<<<<<<<<");
    game.con.Present();
    // Blocks for good: no key is read and no processor time is spent.
    for (;;) game.platform.clock.holdForever();
}

}  // namespace quandril
