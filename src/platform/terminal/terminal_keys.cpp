#include "platform/terminal/terminal_keys.h"

#include <optional>
#include <string_view>

#include "platform/terminal/posix_clock.h"

namespace quandril {

void TerminalKeys::readAvailable() {
    char buf[256];
    const std::size_t n = terminal_.readInput(buf, sizeof buf);
    if (n == 0) return;
    decoder_.feed(std::string_view(buf, n));
    lastByteMs_ = MonotonicMs();
}

// When what the decoder holds must be settled without more bytes.
std::optional<std::int64_t> TerminalKeys::deadline() const {
    if (decoder_.holding()) return lastByteMs_ + KeyDecoder::kFollowUpMs;
    if (decoder_.pasting()) return lastByteMs_ + kPasteIdleMs;
    return std::nullopt;
}

void TerminalKeys::timeOut() {
    if (decoder_.holding()) {
        decoder_.expire();
    } else {
        decoder_.endPaste();
    }
}

int TerminalKeys::read() {
    for (;;) {
        const int key = decoder_.next();
        if (key != kNoKey) return key;
        if (terminal_.wait(true, deadline()) == PosixTerminal::Wake::Input) {
            readAvailable();
        } else {
            timeOut();
        }
    }
}

// Takes in what the kernel holds (bounded, in case input streams in).
void TerminalKeys::readWaiting() {
    for (int i = 0; i < 8 && terminal_.wait(true, MonotonicMs()) == PosixTerminal::Wake::Input; ++i) {
        readAvailable();
    }
}

int TerminalKeys::poll() {
    readWaiting();
    int key = decoder_.next();
    const auto due = deadline();
    if (key == kNoKey && due && MonotonicMs() >= *due) {
        timeOut();
        key = decoder_.next();
    }
    return key;
}

void TerminalKeys::flush() {
    if (decoder_.pasting()) {
        // The kernel's queue holds the rest of the paste and its end marker:
        // read it through the decoder, which drops it, rather than lose the marker.
        decoder_.reset();
        readWaiting();
        if (decoder_.pasting()) return;  // more is on its way; it is dropped as it comes
    }
    terminal_.discardInput();
    decoder_.reset();
}

}  // namespace quandril
