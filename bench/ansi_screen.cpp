/*
 * Replays a terminal's byte stream into a grid of characters, one byte at a time. Feed is a
 * three-state parser: printable bytes go to Put, and a finished control sequence goes to Csi,
 * which reads its numbers through Param. Parser state, numbers and cursor outlive a call, so a
 * sequence may be split between two calls to Feed. The cursor is 1-based, and every move keeps it
 * inside the grid.
 */
#include "ansi_screen.h"

#include <algorithm>

namespace quandril::bench {

// A zero counts as a number left out, so CSI 0 C still moves one column.
int AnsiScreen::Param(int i, int fallback) const { return i < count_ && params_[i] > 0 ? params_[i] : fallback; }

void AnsiScreen::Put(char c) {
    if (row_ >= 1 && row_ <= kRows && col_ >= 1 && col_ <= kCols) frame_.at(row_, col_).ch = static_cast<std::uint8_t>(c);
    // At the right edge the cursor stays on the last column, and further characters overwrite that
    // cell until something moves it.
    col_ = std::min(col_ + 1, kCols);  // no autowrap
}

void AnsiScreen::Csi(char final) {
    if (private_) return;  // modes: the alternate screen, the cursor, paste
    auto clampRow = [](int r) { return std::clamp(r, 1, kRows); };
    auto clampCol = [](int c) { return std::clamp(c, 1, kCols); };
    switch (final) {
        case 'H': row_ = clampRow(Param(0, 1)); col_ = clampCol(Param(1, 1)); break;
        case 'G': col_ = clampCol(Param(0, 1)); break;
        case 'd': row_ = clampRow(Param(0, 1)); break;
        case 'A': row_ = clampRow(row_ - Param(0, 1)); break;
        case 'B': row_ = clampRow(row_ + Param(0, 1)); break;
        case 'C': col_ = clampCol(col_ + Param(0, 1)); break;
        case 'D': col_ = clampCol(col_ - Param(0, 1)); break;
        case 'J': for (Cell& c : frame_.cells) c.ch = ' '; break;
        case 'K': for (int c = col_; c <= kCols; ++c) frame_.at(row_, c).ch = ' '; break;
        // Erasing leaves the cursor where it is. From column 38 of 40, CSI 5 X blanks 38 to 40 and
        // stops at the edge.
        case 'X': for (int c = col_; c < col_ + Param(0, 1) && c <= kCols; ++c) frame_.at(row_, c).ch = ' '; break;
        default: break;  // SGR and the rest change no character
    }
}

void AnsiScreen::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        switch (state_) {
            case State::Text:
                if (c == '\x1b') state_ = State::Escape;
                else if (c == '\r') col_ = 1;
                else if (c == '\n') row_ = std::min(row_ + 1, kRows);
                else if (c == '\b') col_ = std::max(col_ - 1, 1);
                else if (static_cast<unsigned char>(c) >= 0x20) Put(c);
                break;
            case State::Escape:
                if (c == '[') {
                    state_ = State::Csi;
                    count_ = 0;
                    private_ = false;
                    params_[0] = 0;
                } else {
                    state_ = State::Text;
                }
                break;
            case State::Csi:
                if (c == '?') private_ = true;
                else if (c >= '0' && c <= '9') {
                    if (count_ == 0) count_ = 1;
                    if (count_ <= 8) params_[count_ - 1] = params_[count_ - 1] * 10 + (c - '0');
                } else if (c == ';') {
                    // An empty first number still takes a slot: in CSI ;5H the numbers are 0 and
                    // 5, so the row falls back to 1 and the column is 5.
                    if (count_ == 0) count_ = 1;
                    if (count_ < 8) params_[count_++] = 0;
                } else {
                    Csi(c);
                    state_ = State::Text;
                }
                break;
        }
    }
}

}  // namespace quandril::bench
