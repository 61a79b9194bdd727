#pragma once
// The connections that are in their games, served on one thread: keys in
// and frames out. A connection's own thread does only the key exchange and
// the login, then hands the session over to a loop and ends; a game thus
// costs the server one thread (the game's), not three.
//
// The loop wakes only for the connections whose descriptors are ready (its
// epoll holds each one's socket and wake-up eventfd) or whose time has come
// (its timers, one set for the loop), so that a key costs the same however
// many other connections the loop holds. Each connection keeps its own
// small libssh event, polled without waiting once epoll says it is ready.
#include <libssh/libssh.h>

#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/room/thread_safety.h"

namespace quandril::server {

class Connection;

class SessionLoop {
public:
    SessionLoop();
    // Every connection still here leaves its game and is dropped.
    ~SessionLoop();
    SessionLoop(const SessionLoop&) = delete;
    SessionLoop& operator=(const SessionLoop&) = delete;

    // From a connection's own thread, once it is in its game; the session
    // is polled from the loop's thread only from here on.
    void Adopt(std::shared_ptr<Connection> connection) EXCLUDES(m_);

private:
    // A connection as the loop holds it.
    struct Served {
        std::shared_ptr<Connection> connection;
        ssh_event event = nullptr;  // its session and wake-up descriptor
        int socket = -1;
        bool watched = false;       // its socket is in the epoll
        bool writing = false;       // ... with EPOLLOUT: libssh has bytes the socket has not taken
        std::int64_t dueMs = 0;     // its place among the timers
    };

    void Run();
    void Take(std::shared_ptr<Connection> connection);
    // Does what waits for one connection; false once it is gone.
    bool Serve(Served& s, std::int64_t nowMs);
    void Schedule(Served& s, std::int64_t dueMs);
    void Drop(Served& s);

    Mutex m_;
    std::vector<std::shared_ptr<Connection>> incoming_ GUARDED_BY(m_);
    bool stopping_ GUARDED_BY(m_) = false;
    // Made before the loop's thread starts, freed after it ends.
    int wake_ = -1;   // an eventfd: a connection came in, or the end
    int epoll_ = -1;
    // The loop's thread only.
    std::unordered_map<Connection*, Served> live_;
    std::set<std::pair<std::int64_t, Connection*>> timers_;
    std::thread thread_;
};

// The loops of the server, about one a core. A game's connections all go
// to the same loop, so that one game's members never cross loops; games
// are spread over the loops by their number.
class SessionLoops {
public:
    explicit SessionLoops(int count);
    int Count() const { return static_cast<int>(loops_.size()); }
    void Adopt(int game, std::shared_ptr<Connection> connection);

private:
    std::vector<std::unique_ptr<SessionLoop>> loops_;
};

}  // namespace quandril::server
