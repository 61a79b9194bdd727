#include "platform/terminal/posix_clock.h"

#include <time.h>

#include "platform/terminal/posix_terminal.h"

namespace quandril {

std::int64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void PosixClock::sleepUntilMs(std::int64_t when) {
    while (MonotonicMs() < when) terminal_.wait(false, when);
}

void PosixClock::holdForever() {
    // Keys stay unread in the kernel; only signals wake this up: a resize
    // redraws, Ctrl-C, SIGTERM or SIGHUP end the program.
    for (;;) terminal_.wait(false, std::nullopt);
}

}  // namespace quandril
