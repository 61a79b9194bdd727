#pragma once
// The full-screen bar chart of one investment's price history ("BCT").
#include "game/game.h"
#include "transactions/command.h"
#include "transactions/outcome.h"

namespace quandril {

// How one history value is drawn: full blocks from the baseline up, and
// maybe a half block on top.
struct BarShape {
    int fullBlocks = 0;
    bool halfBlock = false;
};
BarShape ShapeOfBar(float price, float scale);

// Charts investment k and waits for a key.
void ShowBarChart(Game& game, int k);
// Charts the investment named by the command's last three characters (then
// the statement is drawn again); an unknown code is incorrect input.
Outcome BarChartCommand(Game& game, int t, const Command& command);

}  // namespace quandril
