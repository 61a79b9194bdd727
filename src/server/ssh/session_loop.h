#pragma once
// Every connection that is in its game, on one thread: their sessions
// polled together, keys in and frames out. A connection's own thread does
// only the key exchange and the login, then hands the session over here
// and ends; a game thus costs the server one thread (the game's), not three.
#include <libssh/libssh.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    void Adopt(std::shared_ptr<Connection> connection);

private:
    void Run();
    int OnWake();
    friend int SessionLoopWake(socket_t, int, void*);

    std::mutex m_;
    std::vector<std::shared_ptr<Connection>> incoming_;
    bool stopping_ = false;
    int wake_ = -1;  // an eventfd: a connection came in, or the end
    ssh_event event_ = nullptr;
    std::vector<std::shared_ptr<Connection>> live_;  // the loop's thread only
    std::thread thread_;
};

}  // namespace quandril::server
