#pragma once
// The colours of the text screen's palette that the game names, by their
// numbers (0-7 may be backgrounds, 0-15 foregrounds and borders).
#include <cstdint>

namespace quandril {

enum class PcColour : std::uint8_t {
    Black = 0,
    Blue = 1,
    Green = 2,
    Red = 4,
    White = 7,
    BrightWhite = 15,
};

constexpr int ColourNumber(PcColour colour) { return static_cast<int>(colour); }

}  // namespace quandril
