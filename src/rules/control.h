#pragma once
// Control of a stock: a trader holding at least the stock's control minimum
// and more than (or as much as) all the other traders together.
#include "rules/game_state.h"

namespace quandril {

// The game knows two tests. The "R/O" report names a trader only for a
// strict majority; the quarter's dividend is paid on an equal share too.
enum class ControlTest {
    StrictMajority,  // the "R/O" control report
    AtLeastHalf,     // the control dividend at the end of the quarter
};

bool Controls(const GameState& st, int t, int j, ControlTest test);

// The control marks of the "R/O" report, computed afresh: each stock is
// marked with the last trader (in order) who controls it strictly.
void MarkStrictControl(GameState& st);

// Five percent of a controlling holding's value into cash (thousands),
// and that trader's control mark. The marks are cleared before.
void PayControlDividends(GameState& st);

}  // namespace quandril
