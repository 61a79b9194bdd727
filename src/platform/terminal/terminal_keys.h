#pragma once
// The Keys port on a real terminal: raw bytes from standard input through
// the key decoder. Waiting sleeps in poll(), never spins.
#include <cstdint>

#include "core/ports.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/posix_terminal.h"

namespace quandril {

class TerminalKeys final : public Keys {
public:
    explicit TerminalKeys(PosixTerminal& terminal) : terminal_(terminal) {}
    int read() override;
    int poll() override;
    void flush() override;

private:
    void readAvailable();

    PosixTerminal& terminal_;
    KeyDecoder decoder_;
    std::int64_t lastByteMs_ = 0;
};

}  // namespace quandril
