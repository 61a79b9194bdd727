#pragma once
// What the program says once the terminal is itself again: a message
// written while the game's screen is up would be lost under it, so it is
// held until the terminal is restored, however the program ends.
#include <cstddef>
#include <string_view>

namespace quandril {

// A line for standard error that must not be lost under the game's screen:
// written when the terminal is restored, however the program ends (at once
// when the terminal is not in use), made visible as every message is. Keeps
// every line given, in order, up to 4 KiB.
void SayAfterRestore(std::string_view line);
// The same for a signal handler, of a line already visible.
// Async-signal-safe.
void SayVisibleAfterRestore(std::string_view line);

// A text for standard output once the terminal is restored, however the
// program ends (at once when the terminal is not in use), before the line
// for standard error; made visible as every message is, and cut to 8 KiB.
// Keeps the last text given.
void PrintAfterRestore(std::string_view text);

// A line built without the heap, for the signal handlers: texts, then the
// system's English text for an errno, said as SayVisibleAfterRestore says
// a line (cut at 1 KiB). Async-signal-safe.
class HandlerLine {
public:
    HandlerLine& operator<<(std::string_view text);
    HandlerLine& Error(int err);
    void Say() const;

private:
    char text_[1024];
    std::size_t size_ = 0;
};

// What the restore does first, before the held messages are written (a
// cast's last event, say): one function, async-signal-safe itself; nullptr
// for nothing.
void AtRestore(void (*finish)());

// The terminal's side. While held, the two above keep what they are given;
// WriteHeldMessages ends the hold and writes what was kept, text first,
// unless stalled.
// Both are async-signal-safe, for the signal and crash handlers.
void HoldMessages();
void WriteHeldMessages();

// Writes all of s to fd, waiting while it is full; gives up when fd is gone.
// Async-signal-safe.
void WriteAllTo(int fd, std::string_view s);

// For the way out: writes s to fd as WriteAllTo does, but gives up once fd
// has taken nothing for 0.8 s, and then waits on no fd
// again until ExpectReader: a terminal that nobody reads any more never
// holds up the end of the program. Async-signal-safe.
void WriteUnlessStalled(int fd, std::string_view s);
// Someone reads the terminal again (the program took it back).
void ExpectReader();

}  // namespace quandril
