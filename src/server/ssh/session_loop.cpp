#include "server/ssh/session_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <chrono>
#include <cstdint>
#include <limits>

#include "server/room/steady_clock.h"
#include "server/ssh/connection.h"

namespace quandril::server {

namespace {

// The longest the loop sleeps with nothing to do: a bound, not a beat.
constexpr std::int64_t kIdlePollMs = 1000;

}  // namespace

int SessionLoopWake(socket_t, int, void* self) { return static_cast<SessionLoop*>(self)->OnWake(); }

SessionLoop::SessionLoop() {
    // Without its wake-up or its poll the server cannot serve a game: it
    // says why and ends (std::system_error, as a thread that cannot start).
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "the session loop's eventfd");
    event_ = ssh_event_new();
    if (!event_ || ssh_event_add_fd(event_, wake_, POLLIN, SessionLoopWake, this) != SSH_OK) {
        if (event_) ssh_event_free(event_);
        ::close(wake_);
        throw std::system_error(ENOMEM, std::generic_category(), "the session loop's libssh event");
    }
    thread_ = std::thread([this] { Run(); });
}

SessionLoop::~SessionLoop() {
    {
        MutexLock lock(m_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    thread_.join();
    ssh_event_remove_fd(event_, wake_);
    ssh_event_free(event_);
    ::close(wake_);
}

void SessionLoop::Adopt(std::shared_ptr<Connection> connection) {
    {
        MutexLock lock(m_);
        if (!stopping_) incoming_.push_back(std::move(connection));
    }
    if (connection) {
        // Too late for the loop: the connection leaves its game here, so
        // that no room keeps a member whose connection is gone.
        connection->Abandon();
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

int SessionLoop::OnWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    return 0;
}

void SessionLoop::Fired(Connection* connection) { ready_.insert(connection); }

void SessionLoop::TakeArrivals(bool& stopping) {
    std::vector<std::shared_ptr<Connection>> arrived;
    {
        MutexLock lock(m_);
        arrived.swap(incoming_);
        stopping = stopping_;
    }
    for (auto& c : arrived) {
        c->Begin(event_);
        ready_.insert(c.get());
        live_.emplace(c.get(), std::move(c));
    }
}

void SessionLoop::StepOne(Connection* c, std::int64_t now) {
    const auto it = live_.find(c);
    if (it == live_.end()) return;
    if (const auto t = timerOf_.find(c); t != timerOf_.end()) {
        timers_.erase({t->second, c});
        timerOf_.erase(t);
    }
    sending_.erase(c);
    if (!c->Step(now)) {
        c->End(event_);
        ready_.erase(c);
        live_.erase(it);  // the connection may go with it
        return;
    }
    if (c->HasOutput()) sending_.insert(c);
    const std::int64_t next = c->NextLookMs();
    if (next != kNever) {
        timers_.insert({next, c});
        timerOf_[c] = next;
    }
}

void SessionLoop::Run() {
    for (;;) {
        bool stopping = false;
        TakeArrivals(stopping);
        if (stopping) break;

        const std::int64_t now = SteadyMs();
        while (!timers_.empty() && timers_.begin()->first <= now) {
            ready_.insert(timers_.begin()->second);
            timers_.erase(timers_.begin());
        }
        if (now - lastSweepMs_ >= kIdlePollMs) {
            lastSweepMs_ = now;
            for (const auto& [c, held] : live_) ready_.insert(c);
        }
        std::set<Connection*> stepping;
        stepping.swap(ready_);
        stepping.insert(sending_.begin(), sending_.end());
        for (Connection* c : stepping) StepOne(c, now);

        std::int64_t next = lastSweepMs_ + kIdlePollMs;
        if (!timers_.empty()) next = std::min(next, timers_.begin()->first);
        if (!ready_.empty()) next = now;
        // An error of one session is its own: it is found at the sweep, or
        // at once when libssh says a session failed.
        if (ssh_event_dopoll(event_, static_cast<int>(std::clamp<std::int64_t>(next - now, 0, kIdlePollMs))) == SSH_ERROR)
            lastSweepMs_ = 0;
    }
    // The server stops: what is still here leaves its game without a farewell.
    for (auto& [c, held] : live_) {
        c->Abandon();
        c->End(event_);
    }
    live_.clear();
}

}  // namespace quandril::server
