#pragma once
// The full-screen bar chart of one investment's price history ("BCT").
#include <string>

#include "game/game.h"
#include "statement/turn_entry.h"

namespace quandril {

// How one history value is drawn: full blocks from the baseline up, and
// maybe a half block on top.
struct BarShape {
    int fullBlocks = 0;
    bool halfBlock = false;
};
BarShape ShapeOfBar(float price, float scale);

// Charts the investment with this code and waits for a key (then the
// statement is drawn again); an unknown code is incorrect input.
TurnEntry ShowBarChart(Game& game, const std::string& code);

}  // namespace quandril
