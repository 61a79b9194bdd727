#pragma once
// One client's terminal: the frames drawn for it by a renderer of its own,
// the status line below the game, the bytes waiting to be sent, and the
// keys it typed. Knows nothing of how the bytes travel.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports.h"
#include "platform/portable/surround.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_renderer.h"

namespace quandril::server {

// What a client told of its terminal (pty request and environment).
struct TerminalSpec {
    std::string term;
    int rows = kRows;
    int cols = kCols;
    std::string colorterm, lcAll, lcCtype, lang;
};

// Bytes a client may have waiting before the oldest are given up for one
// full redraw: a client that stops reading costs no more memory than this.
inline constexpr std::size_t kMaxPendingOutput = 256 * 1024;
// Bytes of input decoded at a time: a flood is cut into pieces this big,
// so the decoder holds no more than this many keys at once.
inline constexpr std::size_t kInputChunk = 256;
// Keys taken from one piece of input; the rest of a flood is dropped, as
// the game's own type-ahead would be.
inline constexpr std::size_t kMostKeysAtOnce = 64;

class ClientTerminal {
public:
    explicit ClientTerminal(const TerminalSpec& spec);

    // The frame and the status line (shown only where the terminal has a
    // row below the game; "" for none).
    void show(const Frame& frame, const std::string& status);
    // The terminal's new size: everything drawn again.
    void resize(int rows, int cols);
    // The terminal's bell.
    void bell() { out_ += '\a'; }
    // A line of text put where the game was, before the connection ends.
    void farewell(std::string_view line);

    // The keys in the bytes typed, at most kMostKeysAtOnce.
    std::vector<int> keysIn(std::string_view bytes);
    // A lone ESC waited long enough: what the decoder held, as keys.
    std::vector<int> expireKeys();
    bool holdingKeys() const { return decoder_.holding(); }

    // The bytes to send now; empty when nothing waits.
    std::string takeOutput();
    bool hasOutput() const { return !out_.empty(); }

private:
    void trim();

    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    std::string out_;
    std::string status_;  // the status line the renderer has
    bool haveFrame_ = false;
    Frame frame_{};
};

inline constexpr std::uint8_t kStatusFore = 0;
inline constexpr std::uint8_t kStatusBack = 7;

// The sequences that take a terminal into the game's mode (alternate screen,
// no autowrap, hidden cursor, bracketed paste) and back.
inline constexpr std::string_view kTerminalEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
inline constexpr std::string_view kTerminalLeave = "\x1b[?2004l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace quandril::server
