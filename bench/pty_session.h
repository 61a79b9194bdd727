#pragma once
// A program under measurement on a pseudo-terminal of its own, and what
// /proc says about it. For the start-up and idle benchmarks.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quandril::bench {

std::int64_t NowMicros();  // monotonic

class PtySession {
public:
    // Starts argv on a new rows x cols terminal with the given environment
    // additions (NAME=value) on top of a small fixed environment.
    PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env, int rows = 25,
               int cols = 40);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads output until it contains marker after what was already seen,
    // or the timeout passes. Returns whether the marker came.
    bool waitFor(const std::string& marker, int timeoutMs);
    void send(const std::string& keys);
    // Sends sig and waits for the program to end; returns when it did (µs).
    std::int64_t stop(int sig);

    pid_t pid() const { return pid_; }
    std::int64_t startedMicros() const { return started_; }
    const std::string& output() const { return out_; }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::int64_t started_ = 0;
    std::string out_;
    std::size_t seen_ = 0;
};

// Runs argv with standard input, output and error on /dev/null and waits
// for it; returns the wall time from fork to its end in µs.
std::int64_t RunDetached(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A field of /proc/<pid>/status in kB or as a number ("VmHWM", "Threads").
long StatusField(pid_t pid, const std::string& name);
// Context switches (voluntary and not) of each thread of the process.
std::map<long, long> ContextSwitches(pid_t pid);
// The switches between two looks: each thread's growth, all of a new
// thread's. Sets ended when a thread went away meanwhile (its last
// switches are then unknown).
long SwitchesBetween(const std::map<long, long>& before, const std::map<long, long>& after, bool& ended);
// CPU time of the whole process so far, in nanoseconds, the threads that
// have ended included; -1 when it cannot be read.
long long CpuNanos(pid_t pid);
// Whether the process has a file whose path contains name mapped.
bool Maps(pid_t pid, const std::string& name);

double Median(std::vector<double> v);

}  // namespace quandril::bench
