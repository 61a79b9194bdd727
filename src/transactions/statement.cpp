#include "transactions/statement.h"

#include "core/number_text.h"
#include "core/screen_layout.h"
#include "game/report_colours.h"
#include "rules/special.h"
#include "rules/tax_interest.h"
#include "rules/trader_events.h"
#include "rules/turn.h"
#include "rules/valuation.h"

namespace quandril {

using namespace layout;

namespace {

// A number whose last digit lands in col, with the cursor hidden.
void NumberAt(Console& con, int row, int col, float x) {
    con.Locate(row, col, false);
    con.PrintNumberAt(row, col, x);
}

void TextAt(Console& con, int row, int col, std::string_view text) {
    con.Locate(row, col, false);
    con.Print(text);
}

void ApplyRowColours(Console& con, float annualPct) {
    SelectInvestmentColours(con, annualPct);
    con.ApplyColours();
}

void ApplyWarningColours(Console& con) {
    con.SelectReportMarked(Mark::Loss);
    con.ApplyColours();
}

void SummaryRow(Console& con, int row, std::string_view label, float value, float total) {
    TextAt(con, row, 1, label);
    TextAt(con, row, kCategoryDollarCol, "$");
    NumberAt(con, row, kCategoryValueCol, value);
    // Of a total at or below 0 no share means anything (the divisor is 1
    // there), and its digits would run into the figure: the column stays blank.
    if (total <= 0.0f) return;
    NumberAt(con, row, 26, PercentOfTotal(value, total));
    con.Print("%");
}

// The event's message: a windfall in the gain colour, a loss in the loss colour.
void ShowEvent(Game& game, const TraderEvent& event) {
    Console& con = game.con;
    con.SelectReportMarked(event.windfall ? Mark::Gain : Mark::Loss);
    con.ApplyColours();
    con.PrintAt(kEventRow, 1, game.st.EventText(event.text));
    con.Print(" $");
    con.PrintNumber(event.amount * 1000.0f);
    con.EndLine();
    con.ApplyReportNormal();
}

// Rows 14 to 20: each category's value and share, the sectors in their
// average's colours, and the total.
void ValuationRows(Console& con, const GameState& st, int t, const Valuation& v) {
    struct Row {
        int row;
        const char* label;
        float value;
        bool sector;
        float avgChange;
    };
    const Row rows[] = {
        {14, " STOCKS", v.stocks, true, st.StockAvgChange},
        {15, " REAL ESTATE", v.realEstate, true, st.RealEstateAvgChange},
        {16, " MIN/PMT", v.metals, true, st.MetalsAvgChange},
        {17, " MONEY MKT", v.moneyMarket, false, 0.0f},
        {kCashRow, " CASH", st.Cash(t), false, 0.0f},
    };
    for (const Row& row : rows) {
        con.ApplyReportNormal();
        con.BlankCells(row.row, 1, 29);
        if (row.sector) {
            SelectSectorColours(con, row.avgChange);
            con.ApplyColours();
        }
        SummaryRow(con, row.row, row.label, row.value, v.total);
    }
    con.ApplyReportNormal();
    con.DoubleRule(kTotalRow - 1, kCategoryDollarCol, 8);
    TextAt(con, kTotalRow, 1, " TOTAL");
    con.BlankCells(kTotalRow, kCategoryDollarCol, 9);
    TextAt(con, kTotalRow, kCategoryDollarCol, "$");
    NumberAt(con, kTotalRow, kCategoryValueCol, v.total);
}

// The advice fee and, while a special is offered, its mark.
void FeeAndOffer(Console& con, const GameState& st) {
    TextAt(con, kAdviceLabelRow, kAdviceCol, "F/A");
    TextAt(con, kAdviceFeeRow, kAdviceCol, "$");
    con.PrintNumber(st.AdviceFee * 1000.0f);
    if (SpecialOfferOpen(st)) {
        con.SelectSpecialMarkColours();
        con.ApplyColours();
        TextAt(con, kAdviceLabelRow, kSpecialMarkCol, "*SPE*");
        con.ApplyReportNormal();
    }
}

// The message row: the broke notice, and at the first statement of a new year the
// tax bill over it.
void Notices(Console& con, const GameState& st, int t, float total) {
    if (total <= 0.0f) {
        ApplyWarningColours(con);
        TextAt(con, kMessageRow, 1, "       ***YOU'RE BROKE***              ");
        con.ApplyReportNormal();
    }
    if (st.Year != 1.0f && st.Quarter == 1.0f && st.StatementCount == 0.0f) {
        ApplyWarningColours(con);
        TextAt(con, kMessageRow, 1, ">>>YOU PAID A $");
        con.PrintNumber(st.TaxPaid(t) * 1000.0f);
        con.Print("TAX BILL<<<");
        con.ApplyReportNormal();
    }
}

// Columns of the double rule under the column header; the gaps are code 0.
bool InHeaderRule(int col) {
    return (col >= 2 && col <= 4) || (col >= 7 && col <= 11) || (col >= 14 && col <= 20) ||
           (col >= 23 && col <= 29) || (col >= 32 && col <= 34) || (col >= 37 && col <= 39);
}

}  // namespace

TurnEntry StartTurn(Game& game, int t) {
    GameState& st = game.st;
    ClearTurnCounters(st);
    if (SitsTurnOut(st, t)) return TurnEntry::End;
    // A lone trader's quarter has no trader summary before the last year:
    // its debt interest falls due here.
    if (st.TraderCount == 1) ChargeQuarterInterest(st);
    return TurnEntry::Draw;
}

void DrawHoldingRow(Game& game, int t, int k) {
    Console& con = game.con;
    const GameState& st = game.st;
    const int row = HoldingRow(k);
    ApplyRowColours(con, st.AnnualPct(k));
    // The row is written from the column after the code on: a control mark
    // shown there by "R/O" goes, and so do the old shares and value.
    con.BlankCells(row, kControlMarkCol, kPriceCol - kControlMarkCol + 1);
    con.BlankCells(row, 13, 8);
    con.BlankCells(row, 24, 6);
    TextAt(con, row, kCodeCol, st.InvCode(k));
    NumberAt(con, row, kPriceCol, st.Price(k));
    NumberAt(con, row, kSharesCol, st.Shares(t, k));
    TextAt(con, row, kValueDollarCol, "$");
    NumberAt(con, row, kValueCol, HoldingValue(st, t, k));
    con.ApplyReportNormal();
}

void DrawStatement(Game& game, int t) {
    Console& con = game.con;
    const GameState& st = game.st;
    con.SelectReportNormal();
    con.ApplyColoursWithBorder();
    con.Cls();

    TextAt(con, kHeadingRow, 1, st.TraderName(t).substr(0, 20));
    con.Print("(");
    con.Print(st.TraderInitials(t));
    con.Print(")");
    TextAt(con, kHeadingRow, 27, "YR>");
    con.PrintNumber(st.Year);
    con.Print("QTR>");
    con.Print(NumberText(st.Quarter));

    TextAt(con, 2, 1, " INV   P/S    SHRS     VALUE   NPC  EAP");
    con.Locate(3, 2, false);
    for (int c = 2; c <= 39; ++c) con.PrintChar(InHeaderRule(c) ? Console::kDoubleRuleGlyph : 0);

    for (int k = 1; k <= kInvestments; ++k) {
        DrawHoldingRow(game, t, k);
        ApplyRowColours(con, st.AnnualPct(k));
        NumberAt(con, HoldingRow(k), kChangeCol, st.PctChange(k));
        NumberAt(con, HoldingRow(k), kAnnualCol, st.AnnualPct(k));
        con.ApplyReportNormal();
    }
}

void RefreshStatement(Game& game, int t) {
    GameState& st = game.st;
    ClearLotWaiver(st);
    if (const auto event = RollTraderEvent(st, t, game.random())) {
        ShowEvent(game, *event);
        ApplyTraderEvent(st, t, *event);
    }
    const Valuation v = RevalueTrader(st, t);
    ValuationRows(game.con, st, t, v);
    FeeAndOffer(game.con, st);
    Notices(game.con, st, t, v.total);
}

void StatementFooter(Game& game, int t) {
    Console& con = game.con;
    GameState& st = game.st;
    if (st.Quarter == 4.0f && st.TotalAssets(t) > 0.0f) {
        con.SelectReportMarked(Mark::Gain);
        con.ApplyColours();
        TextAt(con, kEventRow, 1, ">>>IRA= ");
        con.PrintNumber(st.IraShares(t));
        con.Print(" SHRS  VAL= $");
        con.PrintNumber(IraValue(st, t));
        con.Print("<<<");
    }
    con.ApplyReportNormal();
    TextAt(con, kTotalRow, 8, "(");
    con.PrintNumber(st.StatementCount);
    con.Print(")");
    CountStatementShown(st);
}

void DrawStatementControlMarks(Game& game) {
    Console& con = game.con;
    const GameState& st = game.st;
    con.ApplyControlColumnColours();
    for (int j = 1; j <= kStocks; ++j)
        TextAt(con, HoldingRow(j), kControlMarkCol, st.ControlMark(j).substr(st.ControlMark(j).size() - 1));
    con.ApplyReportNormal();
}

}  // namespace quandril
