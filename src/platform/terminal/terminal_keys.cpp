#include "platform/terminal/terminal_keys.h"

#include <algorithm>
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

void TerminalKeys::takeDecoded(bool duringWait) {
    for (int key = decoder_.next(); key != kNoKey; key = decoder_.next()) queue_.push_back(key);
    if (duringWait) kept_ = queue_.size();
}

int TerminalKeys::handOut() {
    const int key = queue_.front();
    queue_.pop_front();
    if (kept_ > 0) --kept_;
    if (key == kPasteStart) readingPaste_ = true;
    if (key == kPasteEnd) readingPaste_ = false;
    return key;
}

int TerminalKeys::read() {
    if (!queue_.empty()) return handOut();
    while (queue_.empty()) {
        if (terminal_.wait(true, deadline()) == PosixTerminal::Wake::Input) {
            readAvailable();
        } else {
            timeOut();
        }
        takeDecoded(true);
    }
    // Everything that came with the first key, or while the game was waking
    // to it, was typed for this question as well.
    readWaiting();
    takeDecoded(true);
    return handOut();
}

// Takes in what the kernel holds (bounded, in case input streams in).
void TerminalKeys::readWaiting() {
    for (int i = 0; i < 8 && terminal_.wait(true, MonotonicMs()) == PosixTerminal::Wake::Input; ++i) {
        readAvailable();
    }
}

int TerminalKeys::poll() {
    readWaiting();
    takeDecoded(false);
    const auto due = deadline();
    if (queue_.empty() && due && MonotonicMs() >= *due) {
        timeOut();
        takeDecoded(false);
    }
    return queue_.empty() ? kNoKey : handOut();
}

void TerminalKeys::flush() {
    if (readingPaste_) {
        // The rest of the paste the game began to read is at the front.
        const auto end = std::find(queue_.begin(), queue_.end(), kPasteEnd);
        const auto n = end == queue_.end() ? queue_.size() : static_cast<std::size_t>(end - queue_.begin()) + 1;
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        kept_ -= std::min(kept_, n);
        readingPaste_ = false;
    }
    if (decoder_.pasting()) {
        // A paste still coming in goes from its start marker on.
        const auto start = std::find(queue_.rbegin(), queue_.rend(), kPasteStart);
        const auto from = start == queue_.rend() ? queue_.size() : static_cast<std::size_t>(queue_.rend() - start) - 1;
        queue_.resize(from);
        kept_ = std::min(kept_, from);
        // The kernel's queue holds the rest of the paste and its end marker:
        // read it through the decoder, which drops it, rather than lose the marker.
        decoder_.reset();
        readWaiting();
        takeDecoded(false);
        if (decoder_.pasting()) {
            queue_.resize(kept_);
            return;  // more is on its way; it is dropped as it comes
        }
    }
    queue_.resize(kept_);
    terminal_.discardInput();
    decoder_.reset();
}

}  // namespace quandril
