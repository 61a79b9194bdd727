#pragma once
// The first screen of every quarter: the ten investments with their price
// and changes, the three sector averages, and the closing line.
#include "game/game.h"

namespace quandril {

// Row 3's double rule; the cursor is left in column 40 for the heading,
// which the calendar advance precedes.
void DrawBoardTopRule(Game& game);
// Rows 4 to 21 from the cursor on: the quarter's figures as computed by
// ComputeQuarterFigures.
void ShowBigBoard(Game& game);
// "PRESS -C- TO CONTINUE" on row 24 and one key.
void ShowClosingLine(Game& game);

}  // namespace quandril
