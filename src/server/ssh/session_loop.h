#pragma once
// Every connection that is in its game, on one thread: their sessions
// polled together, keys in and frames out. A connection's own thread does
// only the key exchange and the login, then hands the session over here
// and ends; a game thus costs the server one thread (the game's), not three.
// Each turn of the loop steps only the connections whose events fired
// (their libssh callbacks, their wake-ups), those with output still to
// send, and those whose timer is due; the timers (a lone ESC's wait, an
// end's linger) are kept here, in one place. Once a second every
// connection is stepped too: a session libssh saw drop is found then.
#include <libssh/libssh.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <thread>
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
    // On the loop's thread, from a connection's callbacks: it has
    // something to do at the next step.
    void Fired(Connection* connection);

private:
    void Run();
    void TakeArrivals(bool& stopping) EXCLUDES(m_);
    // Steps one connection; drops it when it is done, else keeps its timer.
    void StepOne(Connection* connection, std::int64_t nowMs);
    int OnWake();
    friend int SessionLoopWake(socket_t, int, void*);

    Mutex m_;
    std::vector<std::shared_ptr<Connection>> incoming_ GUARDED_BY(m_);
    bool stopping_ GUARDED_BY(m_) = false;
    // Made before the loop's thread starts, freed after it ends.
    int wake_ = -1;  // an eventfd: a connection came in, or the end
    ssh_event event_ = nullptr;
    // The loop's thread only.
    std::map<Connection*, std::shared_ptr<Connection>> live_;
    std::set<Connection*> ready_;    // their events fired
    std::set<Connection*> sending_;  // output waits for the client's window or the socket
    std::set<std::pair<std::int64_t, Connection*>> timers_;  // when each next needs a look
    std::map<Connection*, std::int64_t> timerOf_;
    std::int64_t lastSweepMs_ = 0;
    std::thread thread_;
};

}  // namespace quandril::server
