#pragma once
// The trader's statement: turn set-up, the holdings table, the valuation by
// category with its notices, the footer before every prompt, control marks.
#include "game/game.h"
#include "transactions/turn_entry.h"

namespace quandril {

// The statement's entry points, the steps of a turn. Each names below what
// it changes besides the screen.

// Clears the turn's counters; a broke trader in a game of two or more is
// skipped (End). A lone trader pays the quarter's debt interest here.
TurnEntry StartTurn(Game& game, int t);
// Clears the screen and draws the heading and the holdings table.
void DrawStatement(Game& game, int t);
// The valuation: clears the lot waiver, takes the event chance (a random
// draw every time; an event is shown and changes the cash), stores the
// trader's total assets, and draws the categories, the fee and the notices.
void RefreshStatement(Game& game, int t);
// The fourth quarter's IRA notice and the statement counter, which it
// counts on by one.
void StatementFooter(Game& game, int t);

// Code, price, shares and value of investment k on row k + 3, in the row's colours.
void DrawHoldingRow(Game& game, int t, int k);
// The control marks ControlMark holds, after the stock codes.
void DrawStatementControlMarks(Game& game);

}  // namespace quandril
