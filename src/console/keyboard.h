#pragma once
// Every keyboard entry of the game: line entry on row 24, yes/no answers,
// the press-a-key step and the two-pass pause of the error handlers.
#include "console/console.h"

namespace quandril {

// The text an empty entry returns.
inline constexpr const char* kEmptyEntryMark = "e";

// Edited entry of at most limit characters on row 24; returns the text, or
// kEmptyEntryMark for an empty entry.
std::string ReadLine(Console& con, int limit);

// Waits for one of y, Y, n, N, echoed after "? " on row 24, and returns it.
char AskYesNo(Console& con);

// Discards what was typed while the game was busy, then waits for one key
// and returns it.
int PressAnyKey(Console& con);

// Returns after two changes of the keyboard reading (two key presses when
// nothing is waiting). Blocks instead of polling in a loop.
void WaitKeys(Console& con);

}  // namespace quandril
