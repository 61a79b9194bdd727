/*
 * Lays a text out as one row of cells for display beside the game.
 */
#include "platform/portable/surround.h"

namespace quandril {

CellRow TextRow(std::string_view text, int width, std::uint8_t fg, std::uint8_t bg) {
    // A negative width gives an empty row, as zero does.
    CellRow row(static_cast<std::size_t>(width > 0 ? width : 0), Cell{32, fg, bg});
    for (std::size_t i = 0; i < text.size() && i < row.size(); ++i) row[i].ch = static_cast<std::uint8_t>(text[i]);
    return row;
}

}  // namespace quandril
