#pragma once
// The chat line of a network game: the entry a client types a line into
// (on its status line, opened by a key the game never reads), and the
// pace that bounds how often one client may send. Lines are the game's
// cells (code page 437, a byte a cell), never logged and never saved.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace quandril::server {

// Tab opens the entry; the game never reads it.
inline constexpr int kChatKey = 9;
inline constexpr std::size_t kLongestChatLine = 60;
inline constexpr std::size_t kChatLinesAMinute = 10;
// How long a line stays on the status lines once sent.
inline constexpr std::int64_t kChatShownMs = 8 * 1000;
// Lines the panel keeps, newest first.
inline constexpr std::size_t kChatLinesKept = 8;

enum class ChatEdit { Typing, Send, Cancel };

// One key into an open entry: Enter sends, Esc or Tab again cancels,
// Backspace takes the last character back; a control key is written as
// ^X so that it shows; keys past kLongestChatLine characters are dropped.
ChatEdit EditChat(std::string& line, int key);
// One code page 437 character onto a line, as EditChat writes it.
void AppendChat(std::string& line, unsigned char c);

// The times of one client's last lines: at most kChatLinesAMinute in any
// minute.
class ChatPace {
public:
    // Whether a line may be sent at nowMs (steady clock); if so, it counts.
    bool allow(std::int64_t nowMs);

private:
    std::deque<std::int64_t> sent_;
};

}  // namespace quandril::server
