/*
 * Turns a terminal's output bytes into a grid of character cells. Feed takes one byte at a time
 * through a state machine: printable bytes go to Put, and a finished control sequence goes to Csi
 * with its parameters already collected. Both work on the same cursor, scroll region and
 * pending-wrap flag, and change grid_ through the line feed, scroll and clear helpers. Rows and
 * columns count from 1 throughout. frame and RowText read the result between feeds.
 */
#include "ansi_screen.h"

#include <algorithm>

namespace quandril::bench {

// A new height resets the scroll region to the whole screen and pulls the current and saved cursor
// rows inside it. The grid is always kMostRows high and is not cleared, so a row cut off keeps its
// characters.
void AnsiScreen::SetRows(int rows) {
    rows_ = std::clamp(rows, 1, kMostRows);
    top_ = 1;
    bottom_ = rows_;
    row_ = std::min(row_, rows_);
    savedRow_ = std::min(savedRow_, rows_);
}

// Relies on grid_ being stored row by row, so the game's rows are its first cells. The reference
// is to the one frame_, which the next call overwrites; copy it to compare two moments.
const Frame& AnsiScreen::frame() const {
    std::copy_n(grid_.begin(), frame_.cells.size(), frame_.cells.begin());
    return frame_;
}

std::string AnsiScreen::RowText(int row) const {
    std::string text;
    if (row < 1 || row > kMostRows) return text;
    for (int c = 1; c <= kCols; ++c) text += static_cast<char>(grid_[static_cast<std::size_t>((row - 1) * kCols + (c - 1))].ch);
    return text;
}

// Zero counts as absent, so ESC [ 0 A moves up one row just as ESC [ A does.
int AnsiScreen::Param(int i, int fallback) const { return i < count_ && params_[i] > 0 ? params_[i] : fallback; }

// Columns are limited here, so callers may pass a range that runs past the edge, but the row is
// not checked. Only the character changes; the cell's other contents stay.
void AnsiScreen::ClearRow(int row, int from, int to) {
    for (int c = std::max(from, 1); c <= std::min(to, kCols); ++c) at(row, c).ch = ' ';
}

// Copies from the top down so that each row is read before it is overwritten: for rows 2 to 4, 2
// takes 3, 3 takes 4, and 4 is blanked.
void AnsiScreen::ScrollUp(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
        for (int r = top; r < bottom; ++r)
            for (int c = 1; c <= kCols; ++c) at(r, c) = at(r + 1, c);
        ClearRow(bottom, 1, kCols);
    }
}

void AnsiScreen::ScrollDown(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
        for (int r = bottom; r > top; --r)
            for (int c = 1; c <= kCols; ++c) at(r, c) = at(r - 1, c);
        ClearRow(top, 1, kCols);
    }
}

// Only the region's last row scrolls. A cursor below the region steps down to the last screen row
// and stays there.
void AnsiScreen::LineFeed() {
    if (row_ == bottom_) ScrollUp(top_, bottom_, 1);
    else row_ = std::min(row_ + 1, rows_);
}

void AnsiScreen::ReverseLineFeed() {
    if (row_ == top_) ScrollDown(top_, bottom_, 1);
    else row_ = std::max(row_ - 1, 1);
}

void AnsiScreen::Put(char c) {
    // The wrap is put off until a further character comes, so filling the last column of the
    // bottom row does not scroll by itself.
    if (wrapPending_ && autowrap_) {
        col_ = 1;
        LineFeed();
    }
    wrapPending_ = false;
    at(row_, col_).ch = static_cast<std::uint8_t>(c);
    last_ = c;
    if (col_ == kCols) wrapPending_ = autowrap_;
    else ++col_;
}

void AnsiScreen::PrivateMode(char final) {
    // Only autowrap changes what the screen shows; the alternate screen,
    // the cursor and paste do not.
    if ((final == 'h' || final == 'l') && count_ > 0 && params_[0] == 7) autowrap_ = final == 'h';
}

void AnsiScreen::Csi(char final) {
    if (private_) {
        PrivateMode(final);
        return;
    }
    auto clampRow = [this](int r) { return std::clamp(r, 1, rows_); };
    auto clampCol = [](int c) { return std::clamp(c, 1, kCols); };
    const int n = Param(0, 1);
    wrapPending_ = false;
    switch (final) {
        case 'H':
        case 'f': row_ = clampRow(Param(0, 1)); col_ = clampCol(Param(1, 1)); break;
        case 'G':
        case '`': col_ = clampCol(n); break;
        case 'd': row_ = clampRow(n); break;
        case 'A': row_ = clampRow(row_ - n); break;
        case 'B':
        case 'e': row_ = clampRow(row_ + n); break;
        case 'C':
        case 'a': col_ = clampCol(col_ + n); break;
        case 'D': col_ = clampCol(col_ - n); break;
        case 'E': row_ = clampRow(row_ + n); col_ = 1; break;
        case 'F': row_ = clampRow(row_ - n); col_ = 1; break;
        case 'J': {
            // Read directly because n defaults to 1, which would turn a bare ESC [ J into mode 1.
            const int mode = count_ > 0 ? params_[0] : 0;
            if (mode == 0) {
                ClearRow(row_, col_, kCols);
                for (int r = row_ + 1; r <= rows_; ++r) ClearRow(r, 1, kCols);
            } else if (mode == 1) {
                for (int r = 1; r < row_; ++r) ClearRow(r, 1, kCols);
                ClearRow(row_, 1, col_);
            } else {
                for (int r = 1; r <= rows_; ++r) ClearRow(r, 1, kCols);
            }
            break;
        }
        case 'K': {
            const int mode = count_ > 0 ? params_[0] : 0;
            if (mode == 0) ClearRow(row_, col_, kCols);
            else if (mode == 1) ClearRow(row_, 1, col_);
            else ClearRow(row_, 1, kCols);
            break;
        }
        case 'X': ClearRow(row_, col_, col_ + n - 1); break;
        case '@':
            // Runs from the right so each source cell is read before it is replaced. At column 5
            // with n = 2, column 7 takes 5, and 5 and 6 become blanks.
            for (int c = kCols; c >= col_; --c) at(row_, c).ch = c - n >= col_ ? at(row_, c - n).ch : ' ';
            break;
        case 'P':
            for (int c = col_; c <= kCols; ++c) at(row_, c).ch = c + n <= kCols ? at(row_, c + n).ch : ' ';
            break;
        case 'L':
            // Ignored outside the scroll region; inside it, the cursor's row serves as the top, so
            // rows above stay put.
            if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n);
            break;
        case 'M':
            if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n);
            break;
        case 'S': ScrollUp(top_, bottom_, n); break;
        case 'T': ScrollDown(top_, bottom_, n); break;
        case 'b':
            for (int k = 0; k < n; ++k) Put(last_);
            break;
        case 'r': {
            const int top = clampRow(Param(0, 1)), bottom = clampRow(Param(1, rows_));
            // An empty or one-row region leaves the old one in force, yet the cursor still goes
            // home.
            if (top < bottom) {
                top_ = top;
                bottom_ = bottom;
            }
            row_ = 1;
            col_ = 1;
            break;
        }
        default: break;  // SGR and the rest change no character
    }
}

// The state and parameters outlive the call, so a sequence split between two reads carries on
// where it stopped.
void AnsiScreen::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        switch (state_) {
            case State::Text:
                if (c == '\x1b') state_ = State::Escape;
                else if (c == '\r') {
                    col_ = 1;
                    wrapPending_ = false;
                } else if (c == '\n' || c == '\v' || c == '\f') {
                    LineFeed();
                    // Without this, a line feed after a full row would be followed by a second one
                    // at the next character.
                    wrapPending_ = false;
                } else if (c == '\b') {
                    col_ = std::max(col_ - 1, 1);
                    wrapPending_ = false;
                } else if (c == '\t') {
                    // Stops are at columns 9, 17, 25 and so on: from 8, 7 / 8 * 8 + 9 gives 9;
                    // from 9 it gives 17.
                    col_ = std::min((col_ - 1) / 8 * 8 + 9, kCols);
                } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
                    Put(c);
                }
                break;
            case State::Escape:
                // Set first, so an escape not handled below is dropped after this one byte.
                state_ = State::Text;
                if (c == '[') {
                    state_ = State::Csi;
                    count_ = 0;
                    private_ = false;
                    params_[0] = 0;
                } else if (c == '(' || c == ')' || c == '*' || c == '+') {
                    state_ = State::Charset;
                } else if (c == ']' || c == 'P' || c == '_' || c == '^') {
                    state_ = State::String;
                } else if (c == '7') {
                    savedRow_ = row_;
                    savedCol_ = col_;
                } else if (c == '8') {
                    row_ = savedRow_;
                    col_ = savedCol_;
                    wrapPending_ = false;
                } else if (c == 'M') {
                    ReverseLineFeed();
                } else if (c == 'D') {
                    LineFeed();
                } else if (c == 'E') {
                    col_ = 1;
                    LineFeed();
                } else if (c == 'c') {
                    *this = AnsiScreen();
                }
                break;
            case State::Charset: state_ = State::Text; break;
            case State::String:  // OSC, DCS and the like end at BEL or ST
                if (c == '\a') state_ = State::Text;
                else if (c == '\x1b') state_ = State::StringEscape;
                break;
            case State::StringEscape: state_ = c == '\\' ? State::Text : State::String; break;
            case State::Csi:
                if (c == '?' || c == '>' || c == '=') private_ = true;
                else if (c >= '0' && c <= '9') {
                    if (count_ == 0) count_ = 1;
                    if (count_ <= 8) params_[count_ - 1] = params_[count_ - 1] * 10 + (c - '0');
                } else if (c == ';') {
                    if (count_ == 0) count_ = 1;
                    // Each further parameter is zeroed as it opens, which is why ESC [ clears only
                    // the first. "5;20" leaves 5 and 20 with count_ 2.
                    if (count_ < 8) params_[count_++] = 0;
                } else if (c >= 0x20 && c < 0x40) {
                    // intermediate bytes: wait for the final one
                } else {
                    Csi(c);
                    state_ = State::Text;
                }
                break;
        }
    }
}

}  // namespace quandril::bench
