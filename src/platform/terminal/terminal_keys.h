#pragma once
// The Keys port on a real terminal: raw bytes from standard input through
// the key decoder. Waiting sleeps in poll(), never spins.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "core/ports.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/posix_terminal.h"

namespace quandril {

class TerminalKeys final : public Keys {
public:
    // A paste whose end marker does not come in this time ends by itself,
    // so that typing is never lost to a broken paste.
    static constexpr std::int64_t kPasteIdleMs = 1000;

    explicit TerminalKeys(PosixTerminal& terminal) : terminal_(terminal) {}
    int read() override;
    int poll() override;
    void flush() override;

private:
    void readAvailable();
    void readWaiting();
    std::optional<std::int64_t> deadline() const;
    void timeOut();
    // Moves what the decoder made into the queue; duringWait marks the keys
    // a waiting read took in, which flush keeps.
    void takeDecoded(bool duringWait);
    int handOut();

    PosixTerminal& terminal_;
    KeyDecoder decoder_;
    std::int64_t lastByteMs_ = 0;
    // Decoded keys not read yet. The first kept_ of them arrived while a
    // read waited: a wait starts only with the queue empty, so they are
    // always at its front.
    std::deque<int> queue_;
    std::size_t kept_ = 0;
    bool readingPaste_ = false;  // the game has read a paste's start, not its end
};

}  // namespace quandril
