#include "platform/terminal/posix_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <csignal>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/visible_text.h"
#include "platform/posix/after_restore.h"
#include "platform/posix/hangup_save.h"
#include "platform/terminal/posix_clock.h"

namespace quandril {

namespace {

// Shared with the signal handlers, so plain globals of async-safe types.
termios g_saved{};
termios g_raw{};
volatile std::sig_atomic_t g_active = 0;  // the program wants raw mode
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_resumed = 0;
int g_pipe[2] = {-1, -1};  // self-pipe: handlers wake up poll()
// Where the terminal's bytes go: once started, a descriptor of its own, so
// that a crash handler reaches the terminal from any thread, also from one
// whose standard output leads elsewhere (the speaker's).
int g_out = STDOUT_FILENO;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previousFault[sizeof kFaultSignals / sizeof kFaultSignals[0]];

// Alternate screen, no autowrap (nothing can scroll), hidden cursor,
// bracketed paste (a pasted text arrives between markers).
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
constexpr std::string_view kLeave = "\x1b[?2004l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Set once the game is over: Ctrl-C then leaves its final screen, no failure.
volatile std::sig_atomic_t g_interruptEndsWell = 0;

void WriteRaw(std::string_view s) { WriteAllTo(g_out, s); }

void Poke() {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}

void PhysicalEnter() {
    ExpectReader();
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_raw);
    WriteRaw(kEnter);
}

// On every way out: a terminal nobody reads does not keep the program.
void PhysicalLeave() {
    WriteUnlessStalled(g_out, kLeave);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

void Install(int sig, void (*handler)(int), int flags = SA_RESTART) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    ::sigaction(sig, &sa, nullptr);
}

// Puts the default action back and lets the signal take it at once.
void RaiseDefault(int sig) {
    Install(sig, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void OnResize(int) {
    const int saved = errno;
    g_resized = 1;
    Poke();
    errno = saved;
}

void OnContinue(int) {
    const int saved = errno;
    // Also after a stop we did not see (SIGSTOP): the shell may have reset the modes.
    if (g_active) PhysicalEnter();
    g_resumed = 1;
    Poke();
    errno = saved;
}

void OnSuspend(int sig) {
    const int saved = errno;
    if (g_active) PhysicalLeave();
    RaiseDefault(sig);  // stops here; OnContinue puts raw mode back
    Install(sig, OnSuspend);
    errno = saved;
}

void OnTerminate(int sig) {
    // The terminal went away or the system asks the program to end: the
    // game as it stood at its last prompt is kept. Ctrl-C is the player's
    // own way out and keeps nothing.
    if (sig == SIGHUP || sig == SIGTERM) WriteHangupSave();
    RestoreTerminalNow();
    if (sig == SIGINT && g_interruptEndsWell) ::_exit(0);
    RaiseDefault(sig);
}

void OnFault(int sig, siginfo_t* info, void*) {
    RestoreTerminalNow();
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) {
        if (kFaultSignals[i] == sig) ::sigaction(sig, &g_previousFault[i], nullptr);
    }
    // A real fault repeats when the handler returns and meets the previous
    // handler (a sanitizer's, say); a sent one must be sent again.
    if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

void InstallHandlers() {
    Install(SIGWINCH, OnResize);
    Install(SIGCONT, OnContinue);
    Install(SIGTSTP, OnSuspend);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old{};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // nohup and friends keep their say
        // One at a time: a SIGTERM does not break into a hangup's save.
        struct sigaction sa{};
        sa.sa_handler = OnTerminate;
        sigemptyset(&sa.sa_mask);
        for (int other : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&sa.sa_mask, other);
        ::sigaction(sig, &sa, nullptr);
    }
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i) {
        struct sigaction sa{};
        sa.sa_sigaction = OnFault;
        sigemptyset(&sa.sa_mask);
        // SA_RESETHAND is the sign bit of the int field on Linux.
        sa.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND);
        ::sigaction(kFaultSignals[i], &sa, &g_previousFault[i]);
    }
}

termios RawFrom(const termios& cooked) {
    termios t = cooked;
    // Bytes as typed: no line editing, echo, CR translation or flow control.
    // ISIG stays so Ctrl-C and Ctrl-Z remain signals.
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | INPCK | BRKINT);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

void DrainPipe() {
    char buf[64];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace

void RestoreTerminalNow() {
    if (!g_active) return;
    g_active = 0;
    PhysicalLeave();
    WriteHeldMessages();
}

void InterruptEndsWell() { g_interruptEndsWell = 1; }

void PosixTerminal::start() {
    if (started_) return;
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &g_saved) != 0) {
        throw std::runtime_error("standard input is not a terminal");
    }
    g_raw = RawFrom(g_saved);
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    if (g_out == STDOUT_FILENO) {
        const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (out >= 0) g_out = out;
    }
    InstallHandlers();
    started_ = true;
    g_active = 1;
    HoldMessages();
    PhysicalEnter();
}

void PosixTerminal::restore() { RestoreTerminalNow(); }

TerminalSize PosixTerminal::size() const {
    winsize ws{};
    if ((::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 || ::ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) &&
        ws.ws_row > 0 && ws.ws_col > 0) {
        return {ws.ws_row, ws.ws_col};
    }
    return {};
}

void PosixTerminal::write(std::string_view bytes) { WriteRaw(bytes); }

TerminalEvents PosixTerminal::takeEvents() {
    TerminalEvents ev;
    // Cleared before the size is queried, so a resize that comes meanwhile
    // is seen next time rather than lost.
    if (g_resized) {
        g_resized = 0;
        ev.resized = true;
    }
    if (g_resumed) {
        g_resumed = 0;
        ev.resumed = true;
    }
    return ev;
}

PosixTerminal::Wake PosixTerminal::wait(bool watchInput, std::optional<std::int64_t> deadlineMs) {
    for (;;) {
        if (handler_) {
            const TerminalEvents ev = takeEvents();
            if (ev.resized || ev.resumed) handler_(ev);
        }
        pollfd fds[2] = {{g_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int timeout = -1;
        if (deadlineMs) {
            const std::int64_t left = *deadlineMs - MonotonicMs();
            timeout = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
        }
        const int r = ::poll(fds, watchInput ? 2 : 1, timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (fds[0].revents & POLLIN) DrainPipe();
        if (watchInput && fds[1].revents != 0) return Wake::Input;
        if (r == 0 && deadlineMs && MonotonicMs() >= *deadlineMs) return Wake::Deadline;
    }
}

std::size_t PosixTerminal::readInput(char* buffer, std::size_t size) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n > 0) return discarding_ ? 0 : static_cast<std::size_t>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    lost();
}

void PosixTerminal::discardInput() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

void PosixTerminal::lost() {
    // The hangup's own signal comes too, now or in a moment: it must not
    // end the program halfway through the save.
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
    ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    WriteHangupSave();
    RestoreTerminalNow();
    RaiseDefault(SIGHUP);
    ::_exit(128 + SIGHUP);
}

}  // namespace quandril
