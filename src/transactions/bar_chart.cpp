#include "transactions/bar_chart.h"

#include <algorithm>
#include <cmath>

#include "console/keyboard.h"
#include "core/number_text.h"
#include "core/screen_layout.h"
#include "rules/investments.h"

namespace quandril {

namespace {

constexpr int kChartRows = 19;  // the tallest bar reaches row 3
constexpr int kBaseline = 22;
constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kHalfBlock = 220;

// A label ends in column 4 and keeps only the last four characters of its number text.
void Label(Console& con, int row, float value) {
    std::string text = NumberText(value);
    if (text.size() > 4) text = text.substr(text.size() - 4);
    con.Locate(row, 5 - static_cast<int>(text.size()), false);
    con.Print(text);
}

void DrawBar(Console& con, int col, const BarShape& bar) {
    for (int r = 1; r <= bar.fullBlocks; ++r) {
        con.Locate(kBaseline - r, col, false);
        con.PrintChar(kFullBlock);
    }
    if (bar.halfBlock) {
        con.Locate(kBaseline - 1 - bar.fullBlocks, col, false);
        con.PrintChar(kHalfBlock);
    }
}

// One column a history slot from column 6, each bar in its slot's colour.
void DrawBars(Console& con, const GameState& st, int k, float scale) {
    for (int s = 1; s <= kHistorySlots; ++s) {
        const int col = s + 5;
        con.Locate(kBaseline, col, false);
        con.Print(" ");
        con.ApplyBarColour(static_cast<int>(st.ChartColour(s)));
        DrawBar(con, col, ShapeOfBar(st.PriceHistory(k, s), scale));
    }
}

// The top and its three quarters, half and quarter, on the rows they mark.
void ScaleLabels(Console& con, float top) {
    con.ApplyChartScaleColours();
    Label(con, 3, top);
    Label(con, 8, std::floor(top * 0.75f));
    Label(con, 13, std::floor(top * 0.5f));
    Label(con, 18, std::floor(top * 0.25f));
}

}  // namespace

BarShape ShapeOfBar(float price, float scale) {
    const float height = price / scale;
    BarShape shape;
    // Rounded at a quarter: the top three quarters of a row count as a full
    // block, the middle half as a half block.
    shape.fullBlocks = static_cast<int>(std::floor(height + 0.25f));
    const float fraction = height - std::floor(height);
    shape.halfBlock = fraction > 0.25f && fraction < 0.75f;
    return shape;
}

void ShowBarChart(Game& game, int k) {
    Console& con = game.con;
    const GameState& st = game.st;

    float top = 19.0f;
    for (int s = 1; s <= kHistorySlots; ++s) top = std::max(top, st.PriceHistory(k, s));
    const float scale = top / static_cast<float>(kChartRows);

    con.ApplyChartColours();
    con.Cls();
    con.Locate(1, 1, false);
    con.Print("     BAR CHART FOR ");
    con.Print(st.InvCode(k));
    con.Print("  (");
    con.Print(st.InvType(k));
    con.Print(")");

    DrawBars(con, st, k, scale);
    ScaleLabels(con, top);

    con.Locate(layout::kEntryRow, 9, false);
    con.Print("PRESS -C- TO CONTINUE");
    PressAnyKey(con);

    con.SelectReportNormal();
    con.ApplyColoursWithBorder();
}

Outcome BarChartCommand(Game& game, int, const Command& command) {
    const int k = FindInvestment(game.st, command.chartCode);
    if (k == 0) return IncorrectInput();
    ShowBarChart(game, k);
    return GoOn(TurnEntry::Draw);
}

}  // namespace quandril
