#pragma once
// One SSH client from the accepted socket to the end: the key exchange,
// its login (the user name says which game), one session channel with a
// pty and a shell and nothing else, then keys in and frames out. The first
// part runs on a thread of its own, the rest in its game's session loop;
// everything it is asked beyond that is refused.
#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/room/client_input.h"
#include "server/room/client_terminal.h"
#include "server/room/hub.h"
#include "server/room/thread_safety.h"
#include "server/room/steady_clock.h"
#include "server/ssh/admin_door.h"
#include "server/ssh/refusal_log.h"
#include "server/ssh/session_loop.h"

namespace quandril::server {

class Connection final : public ClientLink, public std::enable_shared_from_this<Connection> {
public:
    // Takes the session; id is its number in the log, peer and port the
    // client's address and port; open counts the connections alive, this
    // one among them until it is gone.
    Connection(ssh_session session, Hub& hub, SessionLoops& loops, LogSink log, int id, std::string peer, int port,
               std::int64_t loginDeadlineMs, std::atomic<int>& open);
    ~Connection() override;

    // On the connection's own thread: up to its game, which it is then in,
    // handed to the loop; or told why not and ended.
    void Run();

    // On the loop's thread, once adopted. Step does what waits and says
    // whether the connection goes on; NextLookMs is when it next needs a
    // look even if nothing happens; Abandon leaves the game at once.
    void Begin(ssh_event event);
    bool Step(std::int64_t nowMs);
    std::int64_t NextLookMs() const;
    void Abandon();
    void End(ssh_event event);
    // For the loop's epoll: the descriptors it waits on, and whether libssh
    // has bytes the socket has not taken yet. CannotPoll ends it at its
    // next step, saying why.
    int SocketFd() const { return ssh_get_fd(session_); }
    int WakeFd() const { return wake_; }
    bool WantsWrite() const { return (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) != 0; }
    void CannotPoll(const std::string& why);
    // From the server's main thread: a client still not in its game by its
    // deadline is cut off.
    void Watch(std::int64_t nowMs);
    // Before Run: the server is full; the client is told why at its shell.
    void RefuseAtShell(std::string why) { fullRefusal_ = std::move(why); }
    // Its place among its address's connections, held while it lives.
    void HoldPlace(std::shared_ptr<void> place) { place_ = std::move(place); }
    // Before Run: "admin" with a key the door lists opens it.
    void OpenAdminDoor(const AdminDoor* door) { adminDoor_ = door; }
    // From any thread, for the operator's door: what it is doing, and its end.
    ConnectionSummary Summary(std::int64_t nowMs) const;
    void EndByOperator() EXCLUDES(socketMutex_, endMutex_);
    int id() const { return id_; }

    void outputReady() override;
    void hangUp(const std::string& why) override EXCLUDES(endMutex_);

    // libssh's callbacks (C functions with this as their data).
    int OnData(const void* data, std::uint32_t length);
    int OnWindowChange(int cols, int rows);
    void OnEof();
    int OnMessage(ssh_message message);
    int OnWake();
    void OnAgentRequest();

private:
    bool Setup();
    void Answer(ssh_message message);
    void Auth(ssh_message message);
    void ChannelRequest(ssh_message message);
    void Refuse(ssh_message message);
    void LogRefused(ssh_message message);
    void Play();
    bool Send();
    // Before the loop: one line, then the end.
    void RefuseClient(const std::string& line);
    // The end of the session as the client reads it: exit status, EOF, close.
    bool SendEnd(int status);
    void Close(int status);
    // Why the connection ends, the first reason given; "" while none is.
    void EndsBecause(const std::string& why) EXCLUDES(endMutex_);
    std::string EndReason() EXCLUDES(endMutex_);
    std::string SessionError() const;
    void LeaveGame(std::int64_t nowMs);
    // "game 12", "replay 3": what it is in, by number, for the log.
    std::string Where() const;
    bool Connected() const;
    // Something happened: the loop steps this connection next.
    void Look();
    void Log(const std::string& line) const;
    void CloseSocketLocked() REQUIRES(socketMutex_);

    ssh_session session_;
    Hub& hub_;
    SessionLoops& loops_;
    std::atomic<int>& open_;
    const LogSink log_;
    const int id_;
    const std::string peer_;
    const int port_;
    std::string fullRefusal_;  // set by the listener before Run, read only by the connection's thread after
    std::shared_ptr<void> place_;  // set before Run, then only released with the connection
    const AdminDoor* adminDoor_ = nullptr;  // set before Run
    // What the operator's door shows of it, from any thread.
    std::atomic<int> game_{0};
    std::atomic<int> seat_{0};
    std::atomic<int> replay_{0};  // the replay it watches, by its number
    std::atomic<bool> admin_{false};
    std::atomic<std::int64_t> lastInputMs_{SteadyMs()};
    const std::int64_t deadlineMs_;

    // The watcher (the main thread) may cut the socket off while libssh
    // uses it; the number is given up under this lock before libssh closes it.
    Mutex socketMutex_;
    int socket_ GUARDED_BY(socketMutex_) = -1;
    const int wake_;           // an eventfd: output waits, or the end
    const int wakeErrno_;      // why there is none
    std::atomic<bool> ended_{false};
    std::atomic<bool> inGame_{false};
    std::atomic<bool> cutOff_{false};  // the watcher cut it off at the login time
    Mutex endMutex_;
    std::string endWhy_ GUARDED_BY(endMutex_);

    // Everything below is the connection's own thread's until Play hands
    // it to the loop, and the loop's thread's from then on: one at a time.
    ssh_channel channel_ = nullptr;
    ssh_channel_callbacks_struct callbacks_{};
    bool authenticated_ = false;
    bool adminAsked_ = false;  // the user name was "admin"
    bool shell_ = false;
    bool eof_ = false;
    Login login_;
    std::string key_;          // the client's public key's fingerprint, "" without one
    TerminalSpec spec_;
    bool pty_ = false;
    std::string pending_;      // taken from the terminal, not yet sent
    std::shared_ptr<ClientTerminal> terminal_;  // the member's view
    std::shared_ptr<Table> room_;  // its game's room, or its replay
    std::shared_ptr<Member> member_;
    int setupMessages_ = 0;
    RefusalLog refusals_;

    // In the loop (its thread only).
    enum class Stage { Playing, Flushing, Lingering, Done };
    Stage stage_ = Stage::Playing;
    bool look_ = true;                 // something happened: output, keys, the end
    bool ok_ = true;                   // the session still works
    std::unique_ptr<ClientInput> input_;  // from its game on
    std::int64_t closeByMs_ = 0;       // the end's farewell is given up after this
};

}  // namespace quandril::server
