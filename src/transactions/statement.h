#pragma once
// The trader's statement: turn set-up, the holdings table, the valuation by
// category with its notices, the footer before every prompt, control marks.
#include "game/game.h"
#include "transactions/turn_entry.h"

namespace quandril {

// Clears the turn's counters; a broke trader in a game of two or more is
// skipped (End). A lone trader pays the quarter's debt interest here.
TurnEntry StartTurn(Game& game, int t);
void DrawStatement(Game& game, int t);
void RefreshStatement(Game& game, int t);
void StatementFooter(Game& game, int t);
// Code, price, shares and value of investment k on row k + 3, in the row's colours.
void DrawHoldingRow(Game& game, int t, int k);
// The "R/O" report: who holds a strict majority (and the minimum) of each
// stock, computed afresh and shown after the codes.
void DrawStatementControlMarks(Game& game);

}  // namespace quandril
