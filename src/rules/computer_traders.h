#pragma once
// Computer traders in the state: how a new game names them and how the
// state tells them from people.
#include <string>

#include "rules/game_state.h"

namespace quandril {

inline constexpr int kMostComputerTraders = 3;

// The last character of a computer trader's name: code page 437's no-break
// space, drawn as a blank and never typed by a person (line entry takes
// codes 31 to 122 only). It keeps a computer trader one across a save and
// a load, with the saved file laid out as ever.
inline constexpr char kComputerMark = '\xff';

// Initials "C1", "C2"... and names "COMPUTER 1"... for the traders from
// first to TraderCount.
void NameComputerTraders(GameState& st, int first);
bool IsComputerTrader(const GameState& st, int t);
// The name without the mark.
std::string PlainName(const GameState& st, int t);

}  // namespace quandril
