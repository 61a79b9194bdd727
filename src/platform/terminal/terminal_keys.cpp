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

int TerminalKeys::read() {
    for (;;) {
        const int key = decoder_.next();
        if (key != kNoKey) return key;
        std::optional<std::int64_t> deadline;
        if (decoder_.holding()) deadline = lastByteMs_ + KeyDecoder::kFollowUpMs;
        if (terminal_.wait(true, deadline) == PosixTerminal::Wake::Input) {
            readAvailable();
        } else {
            decoder_.expire();
        }
    }
}

int TerminalKeys::poll() {
    // Take in what the kernel holds (bounded, in case input streams in).
    for (int i = 0; i < 8 && terminal_.wait(true, MonotonicMs()) == PosixTerminal::Wake::Input; ++i) {
        readAvailable();
    }
    int key = decoder_.next();
    if (key == kNoKey && decoder_.holding() && MonotonicMs() - lastByteMs_ >= KeyDecoder::kFollowUpMs) {
        decoder_.expire();
        key = decoder_.next();
    }
    return key;
}

void TerminalKeys::flush() {
    terminal_.discardInput();
    decoder_.reset();
}

}  // namespace quandril
