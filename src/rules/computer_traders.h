#pragma once
// Computer traders in the state: how a new game names them and how the
// state tells them from people.
#include <string>

#include "rules/game_state.h"

namespace quandril {

inline constexpr int kMostComputerTraders = kMostComputerLevels;

// The last character of a computer trader's name: code page 437's no-break
// space, drawn as a blank and never typed by a person (line entry takes
// codes 31 to 122 only). It keeps a computer trader one across a save and
// a load, with the saved file laid out as ever.
inline constexpr char kComputerMark = '\xff';

// Initials "C1", "C2"... and names "COMPUTER 1 (HARD)"... for the traders
// from first to TraderCount, of the levels of ComputerTraders in order
// (normal where it names none). The level travels in the name, as the mark
// does: "COMPUTER 3 (NORMAL)" and the mark fill the name's 20 characters.
void NameComputerTraders(GameState& st, int first);
bool IsComputerTrader(const GameState& st, int t);
// The level a computer trader's name shows; normal for a name without one
// (a game saved before there were levels).
ComputerLevel ComputerLevelOf(const GameState& st, int t);
// The name without the mark.
std::string PlainName(const GameState& st, int t);

}  // namespace quandril
