/*
 * Starts programs under controlled conditions and measures them from outside. A PtySession forks
 * its program onto a new terminal, collects the output in waitFor, and ends and reaps it in stop,
 * which the destructor calls if nobody has. RunDetached is the variant without a terminal. The
 * free functions read /proc or the CPU clock of a process that must still exist, so they have to
 * be called before stop.
 */
#include "pty_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quandril::bench {

namespace {

// The pointers refer into v's strings, so v must stay alive and unchanged while they are used. The
// closing null is what execve requires.
std::vector<char*> Pointers(std::vector<std::string>& v) {
    std::vector<char*> p;
    for (std::string& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// What every measured program gets, whatever the caller's environment.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LANG=C.UTF-8"};
    if (const char* home = std::getenv("HOME")) env.push_back(std::string("HOME=") + home);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Runs in the forked child and never returns. The first element of argv must be a path, since
// execve does not search PATH. If it fails, _exit leaves with 127 without running the parent's
// exit handlers or flushing its copied stdio buffers.
[[noreturn]] void Exec(std::vector<std::string> argv, std::vector<std::string> env) {
    std::vector<char*> a = Pointers(argv);
    std::vector<char*> e = Pointers(env);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
}

}  // namespace

std::int64_t NowMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env, int rows,
                       int cols) {
    std::vector<std::string> environment = Environment(env);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    // Taken before the fork, so times measured from it include creating the process.
    started_ = NowMicros();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) Exec(argv, environment);
}

PtySession::~PtySession() {
    // The program is stopped before the terminal is closed, because stop still reads from master_.
    if (pid_ > 0) stop(SIGKILL);
    if (master_ >= 0) ::close(master_);
}

bool PtySession::waitFor(const std::string& marker, int timeoutMs) {
    const std::int64_t until = NowMicros() + std::int64_t{timeoutMs} * 1000;
    for (;;) {
        // Searching the collected output rather than the last read finds a marker split over two
        // reads, or one that had already arrived. Moving seen_ past it means that waiting again
        // for the same marker needs a new occurrence; a timeout leaves seen_ alone.
        const std::size_t at = out_.find(marker, seen_);
        if (at != std::string::npos) {
            seen_ = at + marker.size();
            return true;
        }
        const std::int64_t left = (until - NowMicros()) / 1000;
        if (left <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        // A timeout or an interrupting signal goes back to the deadline check above, so signals do
        // not lengthen the wait.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // Nothing more can come: on Linux, reading the master side fails once the program has
        // closed its terminal.
        if (n <= 0) return false;
        out_.append(buf, static_cast<std::size_t>(n));
    }
}

void PtySession::send(const std::string& keys) {
    [[maybe_unused]] const ssize_t n = ::write(master_, keys.data(), keys.size());
}

std::int64_t PtySession::stop(int sig) {
    if (pid_ <= 0) return NowMicros();
    ::kill(pid_, sig);
    // Keep the terminal drained so that the program is never held on output.
    for (;;) {
        int status = 0;
        // Checking without blocking, then polling for 1 ms, lets draining and waiting alternate.
        // The end is therefore noticed up to about a millisecond late. Output read here is thrown
        // away, not added to out_.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 1) > 0) {
            char buf[4096];
            if (::read(master_, buf, sizeof buf) <= 0) {
                ::waitpid(pid_, &status, 0);
                break;
            }
        }
    }
    // The process has been reaped and its number may be reused, so this keeps a second stop, or
    // the destructor, from signalling a stranger.
    pid_ = -1;
    return NowMicros();
}

std::int64_t RunDetached(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<std::string> environment = Environment(env);
    const std::int64_t start = NowMicros();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
        ::setsid();  // no controlling terminal
        Exec(argv, environment);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return NowMicros() - start;
}

long StatusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // Including the colon in the comparison stops a name from matching a longer one. std::stol
        // skips the padding and stops at the unit, so "VmHWM:   5120 kB" gives 5120. The field
        // must be numeric, or std::stol throws.
        if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

std::map<long, long> ContextSwitches(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::map<long, long> threads;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return threads;
    while (dirent* e = ::readdir(d)) {
        // Skips "." and "..", which std::stol below would reject with an exception.
        if (e->d_name[0] == '.') continue;
        std::ifstream in(dir + "/" + e->d_name + "/status");
        long& n = threads[std::stol(e->d_name)];
        for (std::string line; std::getline(in, line);) {
            // Matches both the voluntary and the nonvoluntary line, so n is their sum.
            if (line.find("ctxt_switches:") != std::string::npos) n += std::stol(line.substr(line.find(':') + 1));
        }
    }
    ::closedir(d);
    return threads;
}

// Example: {10: 5, 11: 8} before and {10: 9, 12: 3} after give 4 + 3 = 7, with ended set because
// 11 is gone. The flag is reset on each call, so callers can reuse one variable.
long SwitchesBetween(const std::map<long, long>& before, const std::map<long, long>& after, bool& ended) {
    long n = 0;
    for (const auto& [tid, count] : after) {
        const auto it = before.find(tid);
        n += count - (it == before.end() ? 0 : it->second);
    }
    ended = false;
    for (const auto& [tid, count] : before) ended = ended || after.count(tid) == 0;
    return n;
}

long long CpuNanos(pid_t pid) {
    // The process's CPU clock counts every thread it ever had: summing the
    // live threads loses an ended one's time, so a stretch in which the
    // sound thread ends came out negative.
    clockid_t clock;
    timespec ts{};
    // The first call returns an error number and the second -1, so both are tested against 0.
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &ts) != 0) return -1;
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

bool Maps(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);) {
        if (line.find(name) != std::string::npos) return true;
    }
    return false;
}

// Takes a copy because it sorts. An even count averages the middle two: {4, 1, 3, 2} gives 2.5. An
// empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace quandril::bench
