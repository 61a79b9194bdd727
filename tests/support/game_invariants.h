#pragma once
// What holds of a game at every key, whatever was typed, loaded or failed:
// shared by the monkey test and the fuzz targets, so it needs no test
// framework.
#include <string>

#include "rules/game_state.h"

namespace quandril::test {

// Empty when all holds; otherwise what does not. For the playing traders:
// cash and total assets are numbers, shares and IRA shares are never
// negative, initials and names no longer than the entry takes; the year is
// one of the game's 1-16 (once start-up has set the calendar).
std::string BrokenInvariant(const GameState& st);

}  // namespace quandril::test
