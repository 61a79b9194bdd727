#pragma once
// Cells a display shows outside the 40x25 screen, beside the game: rows to
// its right (level with its first row) and rows below it (from its first
// column). The game's own cells never change for them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/ports.h"

namespace quandril {

using CellRow = std::vector<Cell>;

struct Surround {
    std::vector<CellRow> right;
    std::vector<CellRow> below;
    bool operator==(const Surround&) const = default;
};

// A row of text in one pair of colours, padded with blanks to width (cut
// to it when longer). Text is code page 437, a byte a cell.
CellRow TextRow(std::string_view text, int width, std::uint8_t fg, std::uint8_t bg);

}  // namespace quandril
