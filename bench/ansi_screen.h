#pragma once
// Enough of an xterm to follow what a client of the game sees, as a frame:
// the game's own renderer (ASCII, no autowrap) and tmux drawing the game in
// a pane (autowrap, scroll regions, inserting and deleting). Colours and
// modes other than autowrap are taken and left. The terminal may have a
// row below the game's (where the server puts its status line), which the
// frame leaves out.
#include <array>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace quandril::bench {

class AnsiScreen {
public:
    static constexpr int kMostRows = kRows + 1;

    void Feed(std::string_view bytes);
    // The terminal's height, kRows or kMostRows, as a window change tells
    // the server.
    void SetRows(int rows);
    // The game's kRows rows.
    const Frame& frame() const;
    // One row's characters, the status line's (kMostRows) too.
    std::string RowText(int row) const;

private:
    void Put(char c);
    void Csi(char final);
    void PrivateMode(char final);
    int Param(int i, int fallback) const;
    void LineFeed();
    void ReverseLineFeed();
    void ScrollUp(int top, int bottom, int n);
    void ScrollDown(int top, int bottom, int n);
    void ClearRow(int row, int from, int to);

    Cell& at(int row, int col) { return grid_[static_cast<std::size_t>((row - 1) * kCols + (col - 1))]; }

    std::array<Cell, kMostRows * kCols> grid_{};
    mutable Frame frame_{};  // the game's rows of grid_, copied when asked for
    int rows_ = kRows;
    int row_ = 1, col_ = 1;
    int savedRow_ = 1, savedCol_ = 1;
    int top_ = 1, bottom_ = kRows;  // the scroll region
    bool autowrap_ = true;
    bool wrapPending_ = false;  // the last column written: the next character wraps
    char last_ = ' ';           // for REP
    enum class State { Text, Escape, Charset, Csi, String, StringEscape } state_ = State::Text;
    int params_[8] = {};
    int count_ = 0;
    bool private_ = false;
};

}  // namespace quandril::bench
