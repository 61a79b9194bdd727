#include "server/ssh/session_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "server/room/steady_clock.h"
#include "server/ssh/connection.h"

namespace quandril::server {

namespace {

// The longest the loop sleeps with nothing to do: a bound, not a beat.
constexpr std::int64_t kIdlePollMs = 1000;
// A connection whose socket left the epoll (it hung up) is looked at this
// often until it has said its end.
constexpr std::int64_t kUnwatchedLookMs = 50;
// Ready descriptors taken from the epoll at a time; the rest come next turn.
constexpr int kEventsPerWake = 256;

// An epoll entry says whose descriptor it is: a connection's socket, its
// wake-up descriptor (the pointer with its low bit set), or the loop's own
// wake-up (0). A Connection is aligned wider than one byte.
std::uint64_t SocketTag(Connection* c) { return reinterpret_cast<std::uintptr_t>(c); }
std::uint64_t WakeTag(Connection* c) { return reinterpret_cast<std::uintptr_t>(c) | 1U; }
Connection* Whose(std::uint64_t tag) { return reinterpret_cast<Connection*>(tag & ~std::uint64_t{1}); }

bool Watch(int epoll, int op, int fd, std::uint32_t events, std::uint64_t tag) {
    epoll_event e{};
    e.events = events;
    e.data.u64 = tag;
    return ::epoll_ctl(epoll, op, fd, &e) == 0;
}

}  // namespace

SessionLoop::SessionLoop() {
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (wake_ < 0 || epoll_ < 0 || !Watch(epoll_, EPOLL_CTL_ADD, wake_, EPOLLIN, 0)) {
        const int error = errno;
        if (wake_ >= 0) ::close(wake_);
        if (epoll_ >= 0) ::close(epoll_);
        throw std::system_error(error, std::generic_category(), "a session loop's descriptors");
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
    ::close(epoll_);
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

void SessionLoop::Take(std::shared_ptr<Connection> connection) {
    Connection* c = connection.get();
    Served& s = live_[c];
    s.connection = std::move(connection);
    s.event = ssh_event_new();
    if (!s.event) {
        c->CannotPoll("the session loop has no memory for its event");
    } else {
        c->Begin(s.event);
        s.socket = c->SocketFd();
        s.writing = c->WantsWrite();
        s.watched = Watch(epoll_, EPOLL_CTL_ADD, s.socket, EPOLLIN | (s.writing ? EPOLLOUT : 0U), SocketTag(c));
        const bool woken = s.watched && Watch(epoll_, EPOLL_CTL_ADD, c->WakeFd(), EPOLLIN, WakeTag(c));
        if (!woken) c->CannotPoll(std::string("the session loop cannot watch it: ") + std::strerror(errno));
    }
    s.dueMs = std::numeric_limits<std::int64_t>::min();  // not among the timers yet
    // Its first screen may be waiting already.
    if (!Serve(s, SteadyMs())) live_.erase(c);
}

bool SessionLoop::Serve(Served& s, std::int64_t nowMs) {
    Connection* c = s.connection.get();
    if (!c->Step(nowMs)) {
        Drop(s);
        return false;
    }
    // The socket is watched for writing only while libssh has bytes it has
    // not taken: a socket that can take more is ready all the time.
    const bool writing = c->WantsWrite();
    if (s.watched && writing != s.writing &&
        Watch(epoll_, EPOLL_CTL_MOD, s.socket, EPOLLIN | (writing ? EPOLLOUT : 0U), SocketTag(c)))
        s.writing = writing;
    std::int64_t due = c->NextLookMs();
    if (!s.watched) due = std::min(due, nowMs + kUnwatchedLookMs);
    Schedule(s, due);
    return true;
}

void SessionLoop::Schedule(Served& s, std::int64_t dueMs) {
    Connection* c = s.connection.get();
    if (dueMs == s.dueMs) return;
    timers_.erase({s.dueMs, c});
    s.dueMs = dueMs;
    timers_.insert({dueMs, c});
}

void SessionLoop::Drop(Served& s) {
    Connection* c = s.connection.get();
    timers_.erase({s.dueMs, c});
    if (s.watched) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, s.socket, nullptr);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c->WakeFd(), nullptr);
    }
    if (s.event) {
        c->End(s.event);
        ssh_event_free(s.event);
        s.event = nullptr;
    }
}

void SessionLoop::Run() {
    epoll_event ready[kEventsPerWake];
    for (;;) {
        const std::int64_t before = SteadyMs();
        const std::int64_t next = timers_.empty() ? before + kIdlePollMs : timers_.begin()->first;
        const int wait = static_cast<int>(std::clamp<std::int64_t>(next - before, 0, kIdlePollMs));
        int n = ::epoll_wait(epoll_, ready, kEventsPerWake, wait);
        if (n < 0) n = 0;  // EINTR; nothing else fails on a valid epoll
        const std::int64_t now = SteadyMs();
        bool arrived = false;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t tag = ready[i].data.u64;
            if (tag == 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
                arrived = true;
                continue;
            }
            // A connection gone earlier in this turn has no entry; none
            // comes in before the turn ends, so no address is reused.
            const auto it = live_.find(Whose(tag));
            if (it == live_.end()) continue;
            Served& s = it->second;
            // Its session reads and writes what it can, without waiting.
            ssh_event_dopoll(s.event, 0);
            // A socket that hung up is ready for ever: it leaves the epoll,
            // and the connection says its end from its timer.
            if ((tag & 1U) == 0 && (ready[i].events & (EPOLLHUP | EPOLLERR)) && s.watched) {
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, s.socket, nullptr);
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first->WakeFd(), nullptr);
                s.watched = false;
            }
            if (!Serve(s, now)) live_.erase(it);
        }
        // The connections whose time came: a lone ESC, the end's deadline.
        // Taken first: one that is due again at once waits for the next turn.
        std::vector<Connection*> due;
        for (auto t = timers_.begin(); t != timers_.end() && t->first <= now; ++t) due.push_back(t->second);
        for (Connection* c : due) {
            const auto it = live_.find(c);
            if (it != live_.end() && !Serve(it->second, now)) live_.erase(it);
        }
        if (!arrived) continue;
        std::vector<std::shared_ptr<Connection>> incoming;
        bool stopping = false;
        {
            MutexLock lock(m_);
            incoming.swap(incoming_);
            stopping = stopping_;
        }
        for (auto& c : incoming) Take(std::move(c));
        if (stopping) break;
    }
    // The server stops: what is still here leaves its game without a farewell.
    for (auto& [c, s] : live_) {
        c->Abandon();
        Drop(s);
    }
    live_.clear();
}

SessionLoops::SessionLoops(int count) {
    for (int i = 0; i < std::max(count, 1); ++i) loops_.push_back(std::make_unique<SessionLoop>());
}

void SessionLoops::Adopt(int game, std::shared_ptr<Connection> connection) {
    // Game numbers are handed out one after another: consecutive games
    // land on consecutive loops.
    const auto count = static_cast<unsigned>(loops_.size());
    loops_[static_cast<unsigned>(game) % count]->Adopt(std::move(connection));
}

}  // namespace quandril::server
