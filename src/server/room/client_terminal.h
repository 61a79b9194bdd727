#pragma once
// The ANSI terminal of a client (an SSH client's pty): the View that draws
// the room's frames, status line and companion panel with a renderer of
// its own, into bytes that wait for the door to send them. Knows nothing
// of how the bytes travel.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "core/ports.h"
#include "platform/portable/surround.h"
#include "platform/terminal/terminal_renderer.h"
#include "server/room/view.h"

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
// The largest terminal a client may say it has, either way: a size past it
// is taken as this.
inline constexpr int kMostTerminalSide = 1000;

// A side of a terminal a client gave, within 1..kMostTerminalSide.
int TerminalSide(int told);

class ClientTerminal final : public View {
public:
    explicit ClientTerminal(const TerminalSpec& spec);

    void show(const Frame& frame, const std::string& status, const CompanionPanel* panel) override;
    void resize(int rows, int cols) override;
    void bell() override;
    void farewell(std::string_view line) override;

    // The door's side. The bytes to send now; empty when nothing waits.
    std::string takeOutput();
    // The terminal out of the game's mode, once: before a farewell, or at
    // an end that had none.
    void giveBack();

private:
    void trimLocked();
    void giveBackLocked();

    std::mutex m_;
    TerminalRenderer renderer_;
    int rows_, cols_;
    std::string out_;
    Surround surround_;  // the status line and the panel the renderer has
    bool haveFrame_ = false;
    bool givenBack_ = false;
    Frame frame_{};
};

inline constexpr std::uint8_t kStatusFore = 0;
inline constexpr std::uint8_t kStatusBack = 7;

// The sequences that take a terminal into the game's mode (alternate screen,
// no autowrap, hidden cursor, bracketed paste) and back.
inline constexpr std::string_view kTerminalEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
inline constexpr std::string_view kTerminalLeave = "\x1b[?2004l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace quandril::server
