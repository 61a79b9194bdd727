#pragma once
// Time on the terminal platform: a monotonic clock and waits that sleep in
// the kernel, yet still redraw the screen when a signal asks for it.
#include <cstdint>

#include "core/ports.h"

namespace quandril {

class PosixTerminal;

// Milliseconds of CLOCK_MONOTONIC.
std::int64_t MonotonicMs();

class PosixClock final : public Clock {
public:
    explicit PosixClock(PosixTerminal& terminal) : terminal_(terminal) {}
    std::int64_t nowMs() override { return MonotonicMs(); }
    void sleepUntilMs(std::int64_t when) override;
    [[noreturn]] void holdForever() override;

private:
    PosixTerminal& terminal_;
};

}  // namespace quandril
