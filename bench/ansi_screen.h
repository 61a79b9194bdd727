#pragma once
// Just enough of a terminal to follow the game renderer's ASCII output (no
// UTF-8 asked for): cursor moves, erasing, text; colours and modes are
// taken and left. What a client of the server sees, as a frame.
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
    int Param(int i, int fallback) const;

    Frame frame_{};
    int row_ = 1, col_ = 1;
    enum class State { Text, Escape, Csi } state_ = State::Text;
    int params_[8] = {};
    int count_ = 0;
    bool private_ = false;
};

}  // namespace quandril::bench
