#pragma once
// Enough of an xterm to follow what a client of the game sees, as a frame:
// the game's own renderer (ASCII, no autowrap) and tmux drawing the game in
// a pane (autowrap, scroll regions, inserting and deleting). Colours and
// modes other than autowrap are taken and left.
#include <string_view>

#include "core/ports.h"

namespace quandril::bench {

class AnsiScreen {
public:
    void Feed(std::string_view bytes);
    const Frame& frame() const { return frame_; }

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

    Frame frame_{};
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
