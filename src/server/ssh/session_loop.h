#pragma once
// Every connection that is in its game, on one thread: their sessions
// polled together, keys in and frames out. A connection's own thread does
// only the key exchange and the login, then hands the session over here
// and ends; a game thus costs the server one thread (the game's), not three.
#include <libssh/libssh.h>

#include <memory>
#include <thread>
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
    void Run();
    int OnWake();
    friend int SessionLoopWake(socket_t, int, void*);

    Mutex m_;
    std::vector<std::shared_ptr<Connection>> incoming_ GUARDED_BY(m_);
    bool stopping_ GUARDED_BY(m_) = false;
    // Made before the loop's thread starts, freed after it ends.
    int wake_ = -1;  // an eventfd: a connection came in, or the end
    ssh_event event_ = nullptr;
    // The loop's thread only.
    std::vector<std::shared_ptr<Connection>> live_;
    std::thread thread_;
};

}  // namespace quandril::server
