#pragma once
// The ANSI terminal of a client (an SSH client's pty): the View that draws
// the room's frames, status line and companion panel with a renderer of
// its own, into bytes that wait for the door to send them. Knows nothing
// of how the bytes travel.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/ports.h"
#include "platform/portable/surround.h"
#include "platform/terminal/terminal_renderer.h"
#include "server/room/thread_safety.h"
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
// Whether a terminal of this TERM takes a window title (xterm's OSC 2).
bool TakesTitle(std::string_view term);

class ClientTerminal final : public View {
public:
    explicit ClientTerminal(const TerminalSpec& spec);

    void show(const Frame& frame, const std::string& status, const CompanionPanel* panel) override EXCLUDES(m_);
    void resize(int rows, int cols) override EXCLUDES(m_);
    void bell() override EXCLUDES(m_);
    // The bell for yours; the title where the terminal takes one.
    void turn(const std::string& title, bool yours) override EXCLUDES(m_);
    void farewell(std::string_view line) override EXCLUDES(m_);

    // The door's side. The bytes to send now; empty when nothing waits.
    std::string takeOutput() EXCLUDES(m_);
    // The terminal out of the game's mode, once: before a farewell, or at
    // an end that had none.
    void giveBack() EXCLUDES(m_);

private:
    void trimLocked() REQUIRES(m_);
    void titleLocked() REQUIRES(m_);
    void giveBackLocked() REQUIRES(m_);

    // The room's calls and the door's meet here.
    Mutex m_;
    TerminalRenderer renderer_ GUARDED_BY(m_);
    const bool takesTitle_;  // an xterm-like terminal
    std::string title_ GUARDED_BY(m_);  // the window's title, "" while none was set
    int rows_ GUARDED_BY(m_);
    int cols_ GUARDED_BY(m_);
    std::string out_ GUARDED_BY(m_);
    Surround surround_ GUARDED_BY(m_);  // the status line and the panel the renderer has
    bool haveFrame_ GUARDED_BY(m_) = false;
    bool givenBack_ GUARDED_BY(m_) = false;
    Frame frame_ GUARDED_BY(m_){};
};

inline constexpr std::uint8_t kStatusFore = 0;
inline constexpr std::uint8_t kStatusBack = 7;

// The sequences that take a terminal into the game's mode (alternate screen,
// no autowrap, hidden cursor, bracketed paste) and back.
inline constexpr std::string_view kTerminalEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
inline constexpr std::string_view kTerminalLeave = "\x1b[?2004l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

}  // namespace quandril::server
