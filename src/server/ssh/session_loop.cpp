#include "server/ssh/session_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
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
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    event_ = ssh_event_new();
    ssh_event_add_fd(event_, wake_, POLLIN, SessionLoopWake, this);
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

void SessionLoop::Run() {
    for (;;) {
        std::vector<std::shared_ptr<Connection>> arrived;
        bool stopping = false;
        {
            MutexLock lock(m_);
            arrived.swap(incoming_);
            stopping = stopping_;
        }
        for (auto& c : arrived) {
            c->Begin(event_);
            live_.push_back(std::move(c));
        }
        if (stopping) break;

        // Each connection says what it has to do and when it next needs a look.
        const std::int64_t now = SteadyMs();
        std::int64_t next = now + kIdlePollMs;
        std::erase_if(live_, [&](const std::shared_ptr<Connection>& c) {
            if (c->Step(now)) {
                next = std::min(next, c->NextLookMs());
                return false;
            }
            c->End(event_);
            return true;
        });
        // An error of one session is its own: Step finds it there next time.
        ssh_event_dopoll(event_, static_cast<int>(std::clamp<std::int64_t>(next - now, 0, kIdlePollMs)));
    }
    // The server stops: what is still here leaves its game without a farewell.
    for (auto& c : live_) {
        c->Abandon();
        c->End(event_);
    }
    live_.clear();
}

}  // namespace quandril::server
