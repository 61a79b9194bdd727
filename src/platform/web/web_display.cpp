/*
 * Flattens character cells into three bytes each, code, foreground and background, and passes them
 * to the page. A WebDisplay sends the glyph table once on construction, then keeps a copy of its
 * last frame to compare with the next. PresentPanel keeps no such state and sends on every call.
 */
#include <array>

#include "platform/portable/cp437.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"

namespace quandril {

WebDisplay::WebDisplay() {
    std::array<std::uint32_t, 256> glyphs{};
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        glyphs[code] = static_cast<std::uint32_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    }
    quandril_host_glyphs(glyphs.data());
}

void WebDisplay::present(const Frame& frame) {
    // The console presents before every poll as well: skip frames the page
    // already has.
    if (havePresented_ && frame == presented_) return;
    presented_ = frame;
    // Without this flag a first frame equal to a default Frame would never be sent.
    havePresented_ = true;

    std::array<std::uint8_t, kRows * kCols * 3> bytes{};
    std::size_t i = 0;
    for (const Cell& cell : frame.cells) {
        bytes[i++] = cell.ch;
        bytes[i++] = cell.fg;
        bytes[i++] = cell.bg;
    }
    quandril_host_present(bytes.data(), kRows * kCols, frame.border, frame.cursorRow, frame.cursorCol,
                          frame.cursorVisible ? 1 : 0);
}

void PresentPanel(const std::vector<CellRow>& rows, int cols) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(rows.size() * static_cast<std::size_t>(cols) * 3);
    for (const CellRow& row : rows) {
        for (int col = 0; col < cols; ++col) {
            // Rows may be shorter or longer than cols: with cols 5, a row of 3 cells gains two
            // default ones, and a row of 7 loses its last two. The page thus gets exactly rows x
            // cols cells.
            const Cell cell = col < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(col)] : Cell{};
            bytes.insert(bytes.end(), {cell.ch, cell.fg, cell.bg});
        }
    }
    quandril_host_panel(bytes.data(), static_cast<int>(rows.size()), cols);
}

}  // namespace quandril
