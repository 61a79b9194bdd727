#include "platform/posix/after_restore.h"

#include <errno.h>
#include <poll.h>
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

void HoldMessages() { g_holding = 1; }

void WriteHeldMessages() {
    g_holding = 0;
    if (g_printReady) {
        g_printReady = 0;
        WriteAllTo(STDOUT_FILENO, std::string_view(g_print, g_printLength));
    }
    if (g_noteReady) {
        g_noteReady = 0;
        WriteAllTo(STDERR_FILENO, std::string_view(g_note, g_noteLength));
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
