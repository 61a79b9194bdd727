#pragma once
// The same frames through ncurses, for comparison: the bytes its refresh
// writes for each change, on a terminal description of our choosing.
#include <cstddef>
#include <string>
#include <vector>

#include "core/ports.h"

namespace quandril::bench {

// Bytes ncurses writes to present each of frames after the first, on the
// terminal type term (from the terminfo database in TERMINFO, if set).
// Throws std::runtime_error when ncurses cannot start.
std::vector<std::size_t> NcursesBytes(const std::vector<Frame>& frames, const std::string& term, bool trueColour);

}  // namespace quandril::bench
