#include "platform/posix/after_restore.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "core/visible_text.h"
#include "platform/posix/posix_files.h"

namespace quandril {

namespace {

// Kept ready for the signal handlers, which only write them out.
volatile std::sig_atomic_t g_holding = 0;
// The lines for standard error, one after another.
char g_note[4096];
volatile std::sig_atomic_t g_noteLength = 0;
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

HandlerLine& HandlerLine::operator<<(std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof text_ - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    return *this;
}

HandlerLine& HandlerLine::Error(int err) {
    // A table look-up, unlike strerror, which may translate.
    if (const char* text = ::strerrordesc_np(err)) return *this << text;
    char digits[12];
    std::size_t d = sizeof digits;
    auto n = static_cast<unsigned>(err);
    do {
        digits[--d] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && d > 0);
    return *this << "error " << std::string_view(digits + d, sizeof digits - d);
}

void HandlerLine::Say() const { SayVisibleAfterRestore(std::string_view(text_, size_)); }

namespace {
void (*volatile g_atRestore)() = nullptr;
}  // namespace

void AtRestore(void (*finish)()) { g_atRestore = finish; }

void HoldMessages() { g_holding = 1; }

void WriteHeldMessages() {
    if (void (*finish)() = g_atRestore) {
        g_atRestore = nullptr;
        finish();
    }
    g_holding = 0;
    if (g_printReady) {
        g_printReady = 0;
        WriteUnlessStalled(STDOUT_FILENO, std::string_view(g_print, g_printLength));
    }
    if (g_noteLength > 0) {
        const auto n = static_cast<std::size_t>(g_noteLength);
        g_noteLength = 0;
        WriteUnlessStalled(STDERR_FILENO, std::string_view(g_note, n));
    }
}

void SayVisibleAfterRestore(std::string_view line) {
    if (!g_holding) {
        WriteAllTo(STDERR_FILENO, line);
        WriteAllTo(STDERR_FILENO, "\n");
        return;
    }
    // A line that does not fit whole is cut; the lines before it stay.
    const auto at = static_cast<std::size_t>(g_noteLength);
    if (at + 1 >= sizeof g_note) return;
    const std::size_t n = std::min(line.size(), sizeof g_note - 1 - at);
    std::memcpy(g_note + at, line.data(), n);
    g_note[at + n] = '\n';
    g_noteLength = static_cast<std::sig_atomic_t>(at + n + 1);
}

void SayAfterRestore(std::string_view said) {
    // Made visible now: the signal handlers that may write it cannot.
    const std::string line = VisibleText(said);
    if (!g_holding) {
        WriteVisible(Stream::Error, line + '\n');
        return;
    }
    // A handler that adds its own line meanwhile would write over this one.
    const TerminationDeferred held;
    SayVisibleAfterRestore(line);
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
