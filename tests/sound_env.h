#pragma once
// Test helpers for the audio backends: environment settings that are put
// back afterwards, and what a piece of code writes to a standard stream.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace quandril::sound_test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Everything written to descriptor fd (1 or 2) while fn runs; at most a
// pipe's worth, which is plenty for a bell or a stray message.
template <typename Fn>
std::string Captured(int fd, Fn fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    int p[2];
    if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return "<no pipe>";
    const int saved = ::dup(fd);
    ::dup2(p[1], fd);
    ::close(p[1]);
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved, fd);
    ::close(saved);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(p[0]);
    return out;
}

}  // namespace quandril::sound_test
