#include "platform/posix/after_restore.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "core/visible_text.h"

namespace quandril {

namespace {

// Kept ready for the signal handlers, which only write them out.
volatile std::sig_atomic_t g_holding = 0;
char g_note[1024];
std::size_t g_noteLength = 0;
volatile std::sig_atomic_t g_noteReady = 0;
char g_print[8192];
std::size_t g_printLength = 0;
volatile std::sig_atomic_t g_printReady = 0;

}  // namespace

void WriteAllTo(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;  // the terminal is gone; nothing more to do
        }
    }
}

namespace {

volatile std::sig_atomic_t g_stalled = 0;  // a write on the way out gave up

constexpr long kStallMs = 800;

long NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

void WriteUnlessStalled(int fd, std::string_view s) {
    // Without blocking, so that the wait has a limit; the flag is shared with
    // every descriptor of the same open terminal, so it is put back after.
    const int flags = ::fcntl(fd, F_GETFL);
    const bool madeNonBlocking = flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    long stalledSince = -1;
    while (!s.empty()) {
        const ssize_t n = ::write(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(static_cast<std::size_t>(n));
            stalledSince = -1;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && !g_stalled) {
            const long now = NowMs();
            if (stalledSince < 0) stalledSince = now;
            const long left = kStallMs - (now - stalledSince);
            if (left > 0) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, static_cast<int>(left));
                continue;
            }
            g_stalled = 1;
        }
        break;  // gone, or nobody reads it
    }
    if (madeNonBlocking) ::fcntl(fd, F_SETFL, flags);
}

void ExpectReader() { g_stalled = 0; }

void HoldMessages() { g_holding = 1; }

void WriteHeldMessages() {
    g_holding = 0;
    if (g_printReady) {
        g_printReady = 0;
        WriteUnlessStalled(STDOUT_FILENO, std::string_view(g_print, g_printLength));
    }
    if (g_noteReady) {
        g_noteReady = 0;
        WriteUnlessStalled(STDERR_FILENO, std::string_view(g_note, g_noteLength));
    }
}

void SayAfterRestore(std::string_view said) {
    // Made visible now: the signal handlers that may write it cannot.
    const std::string line = VisibleText(said);
    if (!g_holding) {
        WriteVisible(Stream::Error, line + '\n');
        return;
    }
    g_noteReady = 0;
    const std::size_t n = std::min(line.size(), sizeof g_note - 1);
    std::memcpy(g_note, line.data(), n);
    g_note[n] = '\n';
    g_noteLength = n + 1;
    g_noteReady = 1;
}

void PrintAfterRestore(std::string_view text) {
    const std::string visible = VisibleLines(text);
    if (!g_holding) {
        WriteVisible(Stream::Output, visible);
        return;
    }
    g_printReady = 0;
    const std::size_t n = std::min(visible.size(), sizeof g_print);
    std::memcpy(g_print, visible.data(), n);
    g_printLength = n;
    g_printReady = 1;
}

}  // namespace quandril
