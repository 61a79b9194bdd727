#pragma once
// One SSH client from the accepted socket to the end: the key exchange,
// its login (the user name says which game), one session channel with a
// pty and a shell and nothing else, then keys in and frames out. Runs on a
// thread of its own; everything it is asked beyond that is refused.
#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "server/room/hub.h"

namespace quandril::server {

class Connection final : public ClientLink, public std::enable_shared_from_this<Connection> {
public:
    // Takes the session; peer is the client's address for the log.
    Connection(ssh_session session, Hub& hub, LogSink log, std::string peer, std::int64_t loginDeadlineMs);
    ~Connection() override;

    void Run();
    // From the server's main thread: a client still not in its game by its
    // deadline is cut off.
    void Watch(std::int64_t nowMs);

    void outputReady() override;
    void hangUp() override;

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
    void Refuse(ssh_message message, const std::string& what);
    void Play();
    bool Send();
    void Say(const std::string& line);
    void Close(int status);
    void Log(const std::string& line) const;
    void CloseSocketLocked();

    ssh_session session_;
    Hub& hub_;
    LogSink log_;
    std::string peer_;
    std::int64_t deadlineMs_;

    std::mutex socketMutex_;  // guards the socket against the watcher
    int socket_ = -1;
    int wake_ = -1;            // an eventfd: output waits, or the end
    std::atomic<bool> ended_{false};
    std::atomic<bool> inGame_{false};

    ssh_channel channel_ = nullptr;
    ssh_channel_callbacks_struct callbacks_{};
    bool authenticated_ = false;
    bool shell_ = false;
    bool eof_ = false;
    Login login_;
    std::string key_;          // the client's public key's fingerprint, "" without one
    TerminalSpec spec_;
    bool pty_ = false;
    std::string pending_;      // taken from the terminal, not yet sent
    std::shared_ptr<Room> room_;
    std::shared_ptr<Member> member_;
    int setupMessages_ = 0;
};

}  // namespace quandril::server
