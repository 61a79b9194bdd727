#pragma once
// A computed minimum of the bytes that bring a terminal from one 40x25 frame
// to the next, to judge a renderer by.
#include <cstddef>

#include "core/ports.h"

namespace quandril::bench {

// The minimum, in UTF-8, for 16 colours or 24-bit colour. The changed
// cells fall into pieces along each row (parted by kept cells); a piece
// costs:
//
//  - glyphs: the bytes of every changed cell that shows a glyph;
//  - blanks: a stretch of blanks on one background (kept blanks within it
//    are free: an erase passes over them) costs the fewer of its changed
//    blanks written as spaces and the shortest erase (EL at the end of the
//    row, otherwise ECH);
//  - the move to it: going through the pieces in reading order, the
//    cheaper of writing through the kept cells before it on the same row
//    and the shortest of the standard moves (CUP, CHA, VPA, CUU/CUD/CUF/
//    CUB, CR, CR LF, BS) from where the last piece ended; the first piece
//    costs no move.
//
// Colours count without regard to order: every foreground and background
// the changed cells need, except the most expensive of each (taken to be
// current already), is a parameter of some SGR; SGRs cost 3 bytes of
// framing each and one separator per further parameter, and there are at
// least as many SGRs as the larger of the two counts. Showing or hiding the
// cursor costs its 6 bytes, and a shown cursor its move from the last piece.
//
// Each row may instead be erased whole first (4 bytes, then drawn onto a
// blank row), and the screen may be erased whole first (4 bytes): the least
// of these counts. Cells compare as the eye sees them: a blank's foreground
// is invisible.
std::size_t MinimumBytes(const Frame& from, const Frame& to, bool trueColour);

}  // namespace quandril::bench
