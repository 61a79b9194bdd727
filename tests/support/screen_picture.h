#pragma once
// Whole screens as pictures: a frame compared with the 25 rows of text and
// the 25 rows of colour marks written in a test, with a picture diff on
// failure.
//
// A picture is a text of 25 lines, one per screen row. Each line holds a row
// between two bars, "|" + 40 cells + "|"; blanks before the first bar are
// indentation, anything after the second bar is a note for the reader.
// Blank lines before the first row and after the last are ignored.
//
// Text pictures (UTF-8): every cell shows its code page 437 glyph, so box
// drawing, blocks and tape glyphs read as they look on the screen (205 as
// U+2550 '═', 196 as '─', 219 as '█', 220 as '▄', 221 '▌', 222 '▐' ...).
// Code 0, which the screen shows as a blank, is written as '◦' (U+25E6, a
// glyph of no code) so that it is told apart from a blank of code 32.
//
// Colour pictures (ASCII): every cell is one mark of a key that names a
// foreground and background pair. A blank cell (code 0, 32 or 255) shows
// only its background: it takes the first mark of the key with that
// background, whatever its foreground. A drawn cell that no mark fits shows
// as '?' (which a colour picture never holds) and the failure lists its
// colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports.h"

namespace quandril::test {

// The mark that stands for character code 0 in a text picture.
inline constexpr std::string_view kCodeZeroMark = "\u25E6";

struct ColourMark {
    char mark;
    std::uint8_t fg;
    std::uint8_t bg;
};
using ColourKey = std::vector<ColourMark>;

// Whether the frame shows exactly this text picture; on failure the message
// is a side-by-side diff with the differing rows and columns marked, and the
// actual screen as a picture to paste (also when the picture cannot be read,
// so a new picture starts as an empty one).
::testing::AssertionResult ShowsPicture(const Frame& frame, std::string_view picture);
// The same for the colours of every cell.
::testing::AssertionResult ShowsColours(const Frame& frame, const ColourKey& key, std::string_view colours);

}  // namespace quandril::test
