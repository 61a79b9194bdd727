#include "cycle/trader_summary.h"

#include "core/number_text.h"
#include "core/screen_layout.h"
#include "game/report_colours.h"
#include "rules/investments.h"
#include "rules/valuation.h"

namespace quandril {

using namespace layout;

namespace {

// Trader t's column: the figures of traders 1 to 3 end there with a blank
// after; trader 4's number text ends in column 39.
int TraderColumn(int t) { return kSummaryTraderCol[static_cast<std::size_t>(t - 1)]; }

void PrintLastColumn(Console& con, int row, float x) {
    const std::string text = NumberText(x);
    con.Locate(row, TraderColumn(kTraders) - static_cast<int>(text.size()) + 1, false);
    con.Print(text);
}

// A row of four trader figures, the fourth without its trailing blank.
void TraderFigures(Console& con, int row, const PerTrader<float>& figures) {
    for (int t = 1; t < kTraders; ++t) con.PrintNumberAt(row, TraderColumn(t), figures(t));
    PrintLastColumn(con, row, figures(kTraders));
}

// A double rule in groups of five, with two blank cells between groups.
void GroupedRule(Console& con, int groups) {
    for (int g = 0; g < groups; ++g) {
        con.PrintRepeat(0, 2);
        con.PrintRepeat(Console::kDoubleRuleGlyph, 5);
    }
}

void HoldingRows(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    const int traders = st.TraderCount;
    for (int k = 1; k <= kInvestments; ++k) {
        PerTrader<float> holding{};
        for (int t = 1; t <= traders; ++t) holding(t) = HoldingValue(st, t, k);
        SelectInvestmentColours(con, st.AnnualPct(k));
        con.ApplyColours();
        const int row = BoardRow(k);
        con.PrintAt(row, kCodeCol, st.InvCode(k));
        con.PrintNumberAt(row, kPriceCol, st.Price(k));
        TraderFigures(con, row, holding);
    }
}

// The control marks the quarter's dividend set, beside the stock codes.
void SummaryControlColumn(Game& game) {
    Console& con = game.con;
    con.ApplyControlColumnColours();
    for (int j = 1; j <= kStocks; ++j) {
        const std::string& mark = game.st.ControlMark(j);
        con.Locate(BoardRow(j), kControlMarkCol, false);
        con.PrintChar(mark.empty() ? ' ' : static_cast<std::uint8_t>(mark.back()));
    }
    con.ApplyReportNormal();
}

void IraRow(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    PerTrader<float> ira{};
    for (int t = 1; t <= st.TraderCount; ++t) ira(t) = IraValue(st, t);
    con.PrintAt(17, 1, " IRA");
    con.PrintNumberAt(17, kPriceCol, st.Price(kMoneyMarket));
    for (int t = 1; t <= kTraders; ++t) con.PrintNumberAt(17, TraderColumn(t), ira(t));
    con.EndLine();
}

// Rows 2 to 6: the rule, the heading with the date, the column heads with
// every trader's initials and the rule under them.
void Heading(Console& con, const GameState& st) {
    con.DoubleRule(2, 1, 40);
    con.PrintAt(4, 1, "    **TRADER SUMMARY  YR>");
    con.PrintNumber(st.Year);
    con.Print(" QTR>");
    con.PrintNumber(st.Quarter);
    con.Print("**");
    con.PrintAt(5, 1, " INV   P/S    ");
    for (int t = 1; t <= kTraders; ++t) {
        if (t > 1) con.Print("    ");
        con.Print(st.TraderInitials(t));
    }
    con.DoubleRule(6, 2, 3);
    GroupedRule(con, 5);
}

// Rows 17 to 21: an empty row, every trader's cash, a rule, the totals and
// the closing rule.
void Totals(Console& con, const GameState& st) {
    con.Locate(17, 1, false);
    con.PrintRepeat(0, 38);
    PerTrader<float> cash{};
    PerTrader<float> total{};
    for (int t = 1; t <= kTraders; ++t) {
        cash(t) = st.Cash(t);
        total(t) = st.TotalAssets(t);
    }
    con.PrintAt(kSummaryCashRow, 1, " CASH    ");
    TraderFigures(con, kSummaryCashRow, cash);
    con.DoubleRule(19, 14, 5);
    GroupedRule(con, 3);
    con.PrintAt(kSummaryTotalRow, 1, " CASH VAL");
    TraderFigures(con, kSummaryTotalRow, total);
    con.DoubleRule(21, 1, 40);
}

}  // namespace

void ShowTraderSummary(Game& game) {
    Console& con = game.con;
    con.ApplyReportNormal();
    con.Cls();
    Heading(con, game.st);
    HoldingRows(game);
    SummaryControlColumn(game);
    Totals(con, game.st);
}

Step FinalSummary(Game& game) {
    RevalueHoldingByHolding(game.st);
    ShowTraderSummary(game);
    IraRow(game);
    HoldGameOver(game);
}

void HoldGameOver(Game& game) {
    game.con.PrintAt(kEventRow, 1, ">>>>>>>>>GAME OVER<<<<<<<<<");
    game.con.Present();
    // Blocks for good: no key is read and no processor time is spent.
    for (;;) game.platform.clock.holdForever();
}

}  // namespace quandril
