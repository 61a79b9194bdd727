#pragma once
// The trader's statement: turn set-up, the holdings table, the valuation by
// category with its notices, the footer before every prompt, control marks.
#include "game/game.h"
#include "statement/turn_entry.h"

namespace quandril {

// One valuation of trader t, thousands of dollars. Each category rounds the
// sum of its exact products once, so it need not equal the sum of its rows.
struct Valuation {
    float stocks = 0;
    float realEstate = 0;
    float metals = 0;
    float moneyMarket = 0;
    float total = 0;  // cash plus the four categories
};
Valuation ValueHoldings(const GameState& st, int t);
float HoldingValue(const GameState& st, int t, int k);
// What trader t's IRA would pay out now, thousands of dollars (rounded down).
float IraValue(const GameState& st, int t);
// INT(part x 100 / total), with 1 as the divisor for a total not above 0.
float PercentOfTotal(float part, float total);

// Clears the turn's counters; a broke trader in a game of two or more is
// skipped (End). A lone trader pays the quarter's debt interest here.
TurnEntry StartTurn(Game& game, int t);
void DrawStatement(Game& game, int t);
void RefreshStatement(Game& game, int t);
void StatementFooter(Game& game, int t);
// Code, price, shares and value of investment k on row k + 3, in the row's colours.
void DrawHoldingRow(Game& game, int t, int k);
// Who holds a strict majority (and the minimum) of each stock, shown after the codes.
void DrawStatementControlMarks(Game& game);

}  // namespace quandril
