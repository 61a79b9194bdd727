#pragma once
// The saved-game file as text: every saved field of the game in the one
// number text form, written and read in one fixed order. Pure code: no file,
// no screen, so the simulator and the tests use it directly.
#include <string>

#include "rules/game_state.h"

namespace quandril {

inline constexpr const char* kSaveFileName = "QUANSAVE.DAT";

// The whole file: 339 + 12 x TraderCount lines, each ended by CR LF.
std::string WriteSaveFile(const GameState& st);

// Reads a whole file's text into scratch, touching only the saved fields.
// False when the text is cut short, holds a malformed number or a value out
// of range; problem then says where and what, and scratch is half written
// and must be thrown away. Of repeated sets of investment blocks the last
// complete one wins. Code 26 after the last item, as DOS editors end a
// file, ends the text (a line end may come before or after it).
bool ReadSaveFile(const std::string& text, GameState& scratch, std::string& problem);

}  // namespace quandril
