#pragma once
// The controlling terminal: raw input with signals kept, the alternate
// screen, and the signal handling that leaves the terminal usable on every
// way out and redraws after a resize or a resume.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace quandril {

struct TerminalSize {
    int rows = 25;
    int cols = 40;
};

// What the signals reported since the last look.
struct TerminalEvents {
    bool resized = false;  // SIGWINCH: query the size, redraw
    bool resumed = false;  // SIGCONT: the screen and modes were lost
};

// One per program: signal handlers share its state.
class PosixTerminal {
public:
    PosixTerminal() = default;
    ~PosixTerminal() { restore(); }
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    // Raw mode, alternate screen, hidden cursor, signal handlers.
    // Throws std::runtime_error when standard input is no terminal.
    void start();
    // The modes found at start again; safe to call any number of times.
    void restore();

    TerminalSize size() const;
    void write(std::string_view bytes);

    TerminalEvents takeEvents();
    // Called from wait() when signals reported something.
    void setEventHandler(std::function<void(const TerminalEvents&)> handler) { handler_ = std::move(handler); }

    enum class Wake { Input, Deadline };
    // Sleeps until standard input has bytes (when watchInput), or the
    // monotonic deadline in ms passes (never without one). Never spins.
    Wake wait(bool watchInput, std::optional<std::int64_t> deadlineMs);

    // Reads what standard input has after wait() said Input; 0 when a
    // signal interrupted or input is being discarded. A hung-up terminal
    // ends the program.
    std::size_t readInput(char* buffer, std::size_t size);
    // Discards the kernel's queue of unread input.
    void discardInput();
    // While on, whatever is typed is read and thrown away.
    void setDiscarding(bool on) { discarding_ = on; }

    // The terminal went away: restore what can be restored and end as SIGHUP would.
    [[noreturn]] static void lost();

private:
    std::function<void(const TerminalEvents&)> handler_;
    bool started_ = false;
    bool discarding_ = false;
};

// Restores the terminal if the program has it in raw mode. Async-signal-safe,
// for the terminate handler and crash paths. What the program said meanwhile
// (platform/posix/after_restore.h) follows.
void RestoreTerminalNow();

// From now on Ctrl-C ends the program with status 0, the terminal restored
// and what was held for after it written: the game is over, and leaving its
// final screen is no failure.
void InterruptEndsWell();

}  // namespace quandril
