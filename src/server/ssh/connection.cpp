#include "server/ssh/connection.h"

#include <libssh/callbacks.h>
#include <libssh/server.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/visible_text.h"
#include "server/room/steady_clock.h"
#include "platform/terminal/terminal_type.h"
#include "server/ssh/host_key.h"

namespace quandril::server {

namespace {

// A client that sends this many requests before its shell is up is not
// one a game needs.
constexpr int kMostSetupMessages = 64;
constexpr std::size_t kMostEnvBytes = 256;
// One write to a client at a time: libssh keeps what the socket has not
// taken yet, and a buffer that has grown to hold a write stays that big.
constexpr std::size_t kMostBytesPerWrite = 8 * 1024;
// How long the end of a session waits for the client to take it in.
constexpr int kLingerMs = 1000;
constexpr int kLingerStepMs = 50;

// libssh 0.10 marks these readers of a request deprecated, for its
// callbacks; but only its messages answer keyboard-interactive, which lets
// in a client without a key. They are read here, in one place.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int PublickeyState(ssh_message m) { return ssh_message_auth_publickey_state(m); }
ssh_key Publickey(ssh_message m) { return ssh_message_auth_pubkey(m); }
const char* PtyTerm(ssh_message m) { return ssh_message_channel_request_pty_term(m); }
int PtyWidth(ssh_message m) { return ssh_message_channel_request_pty_width(m); }
int PtyHeight(ssh_message m) { return ssh_message_channel_request_pty_height(m); }
#pragma GCC diagnostic pop

bool EnvAllowed(const std::string& name) {
    return name == "LANG" || name == "TERM" || name == "COLORTERM" || (name.size() > 3 && name.compare(0, 3, "LC_") == 0);
}

std::string Short(const char* text) {
    std::string s = text ? text : "";
    if (s.size() > 64) s.resize(64);
    return VisibleText(s);
}

int DataCallback(ssh_session, ssh_channel, void* data, uint32_t len, int, void* self) {
    return static_cast<Connection*>(self)->OnData(data, len);
}
int WindowCallback(ssh_session, ssh_channel, int width, int height, int, int, void* self) {
    return static_cast<Connection*>(self)->OnWindowChange(width, height);
}
void EofCallback(ssh_session, ssh_channel, void* self) { static_cast<Connection*>(self)->OnEof(); }
void CloseCallback(ssh_session, ssh_channel, void* self) { static_cast<Connection*>(self)->OnEof(); }
int MessageCallback(ssh_session, ssh_message message, void* self) {
    return static_cast<Connection*>(self)->OnMessage(message);
}
void AgentCallback(ssh_session, ssh_channel, void* self) { static_cast<Connection*>(self)->OnAgentRequest(); }
int WakeCallback(socket_t, int, void* self) { return static_cast<Connection*>(self)->OnWake(); }

// What a refused request asked for, in the log's words: one text for a
// request before the shell and after it.
std::string Refused(ssh_message m, ssh_channel own) {
    switch (ssh_message_type(m)) {
        case SSH_REQUEST_CHANNEL_OPEN:
            return ssh_message_subtype(m) == SSH_CHANNEL_SESSION ? "a channel (a second session)" : "a channel (forwarding)";
        case SSH_REQUEST_CHANNEL:
            if (!own || ssh_message_channel_request_channel(m) != own) return "a request on no channel of its own";
            switch (ssh_message_subtype(m)) {
                case SSH_CHANNEL_REQUEST_EXEC: return "exec of a command";
                case SSH_CHANNEL_REQUEST_SUBSYSTEM: return "subsystem " + Short(ssh_message_channel_request_subsystem(m));
                case SSH_CHANNEL_REQUEST_X11: return "X11 forwarding";
                case SSH_CHANNEL_REQUEST_ENV: return "environment variable " + Short(ssh_message_channel_request_env_name(m));
                default: return "a channel request";
            }
        default:
            return "a global request (forwarding)";
    }
}

}  // namespace

Connection::Connection(ssh_session session, Hub& hub, SessionLoops& loops, LogSink log, int id, std::string peer,
                       int port, std::int64_t loginDeadlineMs, std::atomic<int>& open)
    : session_(session),
      hub_(hub),
      loops_(loops),
      open_(open),
      log_(std::move(log)),
      id_(id),
      peer_(std::move(peer)),
      port_(port),
      deadlineMs_(loginDeadlineMs),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      wakeErrno_(wake_ < 0 ? errno : 0) {
    ++open_;
    MutexLock lock(socketMutex_);
    socket_ = ssh_get_fd(session_);
}

Connection::~Connection() {
    {
        MutexLock lock(socketMutex_);
        socket_ = -1;
    }
    if (channel_) ssh_channel_free(channel_);
    ssh_disconnect(session_);
    ssh_free(session_);
    if (wake_ >= 0) ::close(wake_);
    --open_;
}

void Connection::Log(const std::string& line) const {
    if (log_) log_("connection " + std::to_string(id_) + " (" + peer_ + " port " + std::to_string(port_) + "): " + line);
}

std::string Connection::SessionError() const {
    const std::string error = Short(ssh_get_error(session_));
    return error.empty() ? "no reason given" : error;
}

void Connection::EndsBecause(const std::string& why) {
    MutexLock lock(endMutex_);
    if (endWhy_.empty()) endWhy_ = why;
}

std::string Connection::EndReason() {
    MutexLock lock(endMutex_);
    return endWhy_;
}

void Connection::Watch(std::int64_t nowMs) {
    if (inGame_ || nowMs < deadlineMs_) return;
    cutOff_ = true;
    MutexLock lock(socketMutex_);
    CloseSocketLocked();
}

ConnectionSummary Connection::Summary(std::int64_t nowMs) const {
    ConnectionSummary c{id_, peer_, port_, "logging in", nowMs - lastInputMs_};
    const int game = game_;
    if (admin_) c.doing = "admin";
    else if (const int replay = replay_; replay > 0) c.doing = "replay " + std::to_string(replay);
    else if (game > 0 && seat_ == 0) c.doing = "watching game " + std::to_string(game);
    else if (game > 0) c.doing = "game " + std::to_string(game) + " seat " + std::to_string(seat_);
    return c;
}

void Connection::EndByOperator() {
    Log("ended by the operator");
    // In its game it says its farewell there; before, or at the operator's
    // door, its socket is cut.
    if (inGame_ && !admin_) {
        hangUp("ended by the operator");
        return;
    }
    cutOff_ = true;
    MutexLock lock(socketMutex_);
    CloseSocketLocked();
}

void Connection::CloseSocketLocked() {
    // Shut down, not closed: the number stays ours until libssh closes it.
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

void Connection::outputReady() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void Connection::hangUp(const std::string& why) {
    EndsBecause(why);
    ended_ = true;
    outputReady();
}

void Connection::Run() {
    Log("connected");
    if (wake_ < 0) {
        Log(std::string("dropped: no eventfd for it: ") + std::strerror(wakeErrno_));
        return;
    }
    const bool exchanged = ssh_handle_key_exchange(session_) == SSH_OK;
    if (!exchanged || !Setup()) {
        // The one line that ends it says why: the login time, too many
        // requests, or what libssh saw (the client closed, an error).
        std::string why = EndReason();
        if (cutOff_) why = "cut off: not in its game within the login time";
        else if (why.empty()) why = SessionError();
        Log(std::string(exchanged ? "left before its game: " : "left during the key exchange: ") + why);
        return;
    }
    Play();
}

bool Connection::Setup() {
    while (!shell_) {
        ssh_message message = ssh_message_get(session_);
        if (!message) return false;
        Answer(message);
        ssh_message_free(message);
        if (++setupMessages_ > kMostSetupMessages) {
            EndsBecause("refused: too many requests before its shell");
            return false;
        }
    }
    return true;
}

void Connection::Answer(ssh_message message) {
    switch (ssh_message_type(message)) {
        case SSH_REQUEST_AUTH:
            Auth(message);
            return;
        case SSH_REQUEST_CHANNEL_OPEN:
            if (authenticated_ && !channel_ && ssh_message_subtype(message) == SSH_CHANNEL_SESSION) {
                channel_ = ssh_message_channel_request_open_reply_accept(message);
                if (channel_) {
                    // libssh takes an agent request in itself, answering nothing;
                    // this hears of it. No agent channel is ever opened.
                    callbacks_.userdata = this;
                    callbacks_.channel_auth_agent_req_function = AgentCallback;
                    ssh_callbacks_init(&callbacks_);
                    ssh_set_channel_callbacks(channel_, &callbacks_);
                }
                return;
            }
            Refuse(message);
            return;
        case SSH_REQUEST_CHANNEL:
            ChannelRequest(message);
            return;
        case SSH_REQUEST_SERVICE:
            ssh_message_reply_default(message);
            return;
        default:
            Refuse(message);
            return;
    }
}

void Connection::Auth(ssh_message message) {
    const std::string user = ssh_message_auth_user(message) ? ssh_message_auth_user(message) : "";
    login_ = ParseLogin(user);
    adminAsked_ = user == "admin";
    bool ok = false;
    switch (ssh_message_subtype(message)) {
        case SSH_AUTH_METHOD_NONE:
            // A watcher needs no key, nor a replay's viewer, nor one who will only be told that
            // the code is wrong; a trader is asked for one first, to bind it.
            // The operator's door is asked for a key.
            ok = (login_.ask == Ask::Watch || login_.ask == Ask::Replay || login_.ask == Ask::Unknown) && !adminAsked_;
            break;
        case SSH_AUTH_METHOD_PUBLICKEY: {
            const int state = PublickeyState(message);
            if (state == SSH_PUBLICKEY_STATE_NONE) {
                ssh_message_auth_reply_pk_ok_simple(message);
                return;
            }
            if (state == SSH_PUBLICKEY_STATE_VALID) {
                key_ = Fingerprint(Publickey(message));
                ok = !key_.empty();
            }
            break;
        }
        case SSH_AUTH_METHOD_INTERACTIVE:
            // A client without a key: bound by the code alone, asked nothing.
            ok = true;
            break;
        default:
            break;
    }
    if (!ok) {
        ssh_message_auth_set_methods(message, SSH_AUTH_METHOD_PUBLICKEY | SSH_AUTH_METHOD_INTERACTIVE);
        ssh_message_reply_default(message);
        return;
    }
    authenticated_ = true;
    ssh_message_auth_reply_success(message, 0);
    // The user name is a game's code, or a seat's: the log names it by its
    // role, and the game's number once the client is in.
    const char* role = adminAsked_                  ? "\"admin\""
                       : login_.ask == Ask::Open    ? "\"new\""
                       : login_.ask == Ask::Watch   ? "\"watch\""
                       : login_.ask == Ask::Replay  ? "\"replay\""
                       : login_.ask == Ask::Unknown ? "a name that is no game's"
                       : login_.seat.empty()        ? "\"join\""
                                                    : "\"join\" by a seat's line";
    Log(std::string("logged in as ") + role + (key_.empty() ? " without a key" : " with key " + key_));
}

void Connection::ChannelRequest(ssh_message message) {
    if (!channel_ || ssh_message_channel_request_channel(message) != channel_) {
        Refuse(message);
        return;
    }
    switch (ssh_message_subtype(message)) {
        case SSH_CHANNEL_REQUEST_PTY:
            spec_.term = Short(PtyTerm(message));
            spec_.cols = TerminalSide(PtyWidth(message));
            spec_.rows = TerminalSide(PtyHeight(message));
            pty_ = true;
            ssh_message_channel_request_reply_success(message);
            return;
        case SSH_CHANNEL_REQUEST_ENV: {
            const std::string name = ssh_message_channel_request_env_name(message) ? ssh_message_channel_request_env_name(message) : "";
            const char* raw = ssh_message_channel_request_env_value(message);
            std::string value = raw ? raw : "";
            if (!EnvAllowed(name) || value.size() > kMostEnvBytes) {
                Refuse(message);
                return;
            }
            if (name == "TERM") spec_.term = Short(value.c_str());
            else if (name == "COLORTERM") spec_.colorterm = value;
            else if (name == "LANG") spec_.lang = value;
            else if (name == "LC_ALL") spec_.lcAll = value;
            else if (name == "LC_CTYPE") spec_.lcCtype = value;
            ssh_message_channel_request_reply_success(message);
            return;
        }
        case SSH_CHANNEL_REQUEST_WINDOW_CHANGE:
            spec_.cols = TerminalSide(PtyWidth(message));
            spec_.rows = TerminalSide(PtyHeight(message));
            ssh_message_channel_request_reply_success(message);
            return;
        case SSH_CHANNEL_REQUEST_SHELL:
            shell_ = true;
            ssh_message_channel_request_reply_success(message);
            return;
        default:
            Refuse(message);
            return;
    }
}

void Connection::Refuse(ssh_message message) {
    LogRefused(message);
    ssh_message_reply_default(message);
}

void Connection::LogRefused(ssh_message message) {
    // A kind is the request's type and subtype, and whether it came on the
    // connection's own channel: a few dozen at most.
    const bool own = ssh_message_type(message) == SSH_REQUEST_CHANNEL && channel_ &&
                     ssh_message_channel_request_channel(message) == channel_;
    const int kind = (ssh_message_type(message) * 256 + ssh_message_subtype(message)) * 2 + (own ? 1 : 0);
    const std::string line = refusals_.Line(kind, Refused(message, channel_), SteadyMs());
    if (!line.empty()) Log(line);
}

int Connection::OnMessage(ssh_message message) {
    // After the shell. libssh 0.10 gives a window change to this callback,
    // not to the channel's, when the session has no server callbacks: it
    // is answered here. Every other request is refused.
    if (ssh_message_type(message) == SSH_REQUEST_CHANNEL && channel_ &&
        ssh_message_channel_request_channel(message) == channel_ &&
        ssh_message_subtype(message) == SSH_CHANNEL_REQUEST_WINDOW_CHANGE) {
        OnWindowChange(PtyWidth(message), PtyHeight(message));
        ssh_message_channel_request_reply_success(message);
        return 0;  // answered; libssh frees it
    }
    LogRefused(message);
    return 1;  // libssh answers with a failure
}

int Connection::OnData(const void* data, std::uint32_t length) {
    Look();
    lastInputMs_ = SteadyMs();
    if (input_) input_->Data(std::string_view(static_cast<const char*>(data), length), SteadyMs());
    return static_cast<int>(length);
}

int Connection::OnWindowChange(int cols, int rows) {
    Look();
    if (input_) input_->WindowChange(cols, rows);
    return 0;
}

void Connection::OnEof() {
    Look();
    eof_ = true;
    ended_ = true;
}

void Connection::OnAgentRequest() { Log("refused agent forwarding"); }

int Connection::OnWake() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    Look();
    return 0;
}

bool Connection::SendEnd(int status) {
    const bool sent = ssh_channel_request_send_exit_status(channel_, status) == SSH_OK &&
                      ssh_channel_send_eof(channel_) == SSH_OK && ssh_channel_close(channel_) == SSH_OK;
    if (!sent) Log("the end of the session could not be sent: " + SessionError());
    return sent;
}

void Connection::RefuseClient(const std::string& line) {
    Log("refused: " + line);
    const std::string text = "quandril: " + line + "\r\n";
    if (ssh_channel_write(channel_, text.data(), static_cast<uint32_t>(text.size())) == SSH_ERROR)
        Log("the refusal could not be sent: " + SessionError());
    Close(1);
}

void Connection::Close(int status) {
    if (!SendEnd(status)) return;
    if (ssh_blocking_flush(session_, kLingerMs) == SSH_ERROR) Log("the end could not be sent: " + SessionError());
    // The client hangs up once it has read the end; cutting the line before
    // that would read to it as a dropped connection. What it still sends
    // (its own close) is read and let go.
    int fd = -1;
    {
        MutexLock lock(socketMutex_);
        fd = socket_;
    }
    char discard[512];
    for (int waited = 0; waited < kLingerMs; waited += kLingerStepMs) {
        pollfd hangup{fd, POLLIN, 0};
        if (::poll(&hangup, 1, kLingerStepMs) > 0 && ::read(fd, discard, sizeof discard) <= 0) break;
    }
}

bool Connection::Send() {
    if (pending_.empty() && terminal_) pending_ = terminal_->takeOutput();
    while (!pending_.empty()) {
        // What the socket has not taken yet stays one write: the rest waits
        // here or in the client's terminal, which bounds it.
        if (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) return true;
        const std::uint32_t window = ssh_channel_window_size(channel_);
        if (window == 0) return true;  // the client's window opens again later
        const std::size_t n = std::min<std::size_t>({pending_.size(), window, kMostBytesPerWrite});
        const int written = ssh_channel_write(channel_, pending_.data(), static_cast<uint32_t>(n));
        if (written == SSH_ERROR) {
            EndsBecause("the connection failed: " + SessionError());
            return false;
        }
        pending_.erase(0, static_cast<std::size_t>(written));
        if (pending_.empty() && terminal_) pending_ = terminal_->takeOutput();
    }
    return true;
}

void Connection::Play() {
    if (!fullRefusal_.empty()) {
        RefuseClient(fullRefusal_);
        return;
    }
    if (!pty_) {
        RefuseClient("the game needs a terminal: leave out -T (and any command).");
        return;
    }
    // A terminal that cannot move the cursor would show the game as noise;
    // one that names no type is given the benefit of the doubt.
    if (const std::string why = spec_.term.empty() ? "" : TerminalRefusal(spec_.term.c_str()); !why.empty()) {
        RefuseClient(why + ".");
        return;
    }
    if (adminAsked_) {
        // Any key the door does not list is told what any wrong name is.
        std::string problem;
        const bool listed = adminDoor_ && AdminKeyListed(adminDoor_->keysFile, key_, problem);
        if (!problem.empty()) Log(problem);
        if (!listed) {
            RefuseClient("No game has that code.");
            return;
        }
        inGame_ = true;  // served: the login time no longer applies
        admin_ = true;
        Log("as \"admin\": the operator's door");
        ServeAdmin(channel_, *adminDoor_, [this](const std::string& line) { Log(line); });
        Log("left the operator's door");
        Close(0);
        return;
    }
    terminal_ = std::make_shared<ClientTerminal>(spec_);
    member_ = std::make_shared<Member>(terminal_, *this, key_, peer_);
    if (login_.ask == Ask::Replay) {
        const ReplayEntry entry = hub_.Replay(login_.code, member_, peer_);
        if (!entry.replay) {
            RefuseClient(entry.refusal);
            return;
        }
        room_ = entry.replay;
        replay_ = room_->serial();
        // By its number, never its game's code.
        Log("as \"replay " + std::to_string(room_->serial()) + "\": plays a finished game back");
    } else {
        const Entry entry = hub_.Enter(login_, member_, peer_);
        if (!entry.room) {
            RefuseClient(entry.refusal);
            return;
        }
        room_ = entry.room;
        const std::string number = std::to_string(room_->serial());
        game_ = room_->serial();
        seat_ = entry.seat;
        if (login_.ask == Ask::Watch) Log("as \"watch game " + number + "\": watches game " + number);
        else Log(std::string(login_.ask == Ask::Open ? "as \"new\"" : "as \"join game " + number + "\"") +
                 ": joined game " + number + " at seat " + std::to_string(entry.seat));
    }
    input_ = std::make_unique<ClientInput>(room_, member_);
    inGame_ = true;

    // The callbacks set at the channel's opening, now with the game's.
    callbacks_.channel_data_function = DataCallback;
    callbacks_.channel_eof_function = EofCallback;
    callbacks_.channel_close_function = CloseCallback;
    callbacks_.channel_pty_window_change_function = WindowCallback;
    ssh_set_message_callback(session_, MessageCallback, this);
    // From here on no write may wait for a slow client: the loop serves all.
    ssh_set_blocking(session_, 0);
    // Every member of a game on the same loop.
    loops_.Adopt(room_->serial(), shared_from_this());
}

void Connection::Begin(ssh_event event) {
    // A session the loop cannot poll ends at its first step, saying why.
    if (ssh_event_add_session(event, session_) != SSH_OK) {
        EndsBecause("the session loop cannot poll it: " + SessionError());
        ok_ = false;
    }
    if (ssh_event_add_fd(event, wake_, POLLIN, WakeCallback, this) != SSH_OK) {
        EndsBecause("the session loop cannot poll its wake-up descriptor");
        ok_ = false;
    }
}

void Connection::Look() {
    // The loop's epoll has seen why: it steps this connection next.
    look_ = true;
}

void Connection::CannotPoll(const std::string& why) {
    EndsBecause(why);
    ok_ = false;
}

bool Connection::Connected() const {
    return ssh_is_connected(session_) && !(ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR));
}

bool Connection::Step(std::int64_t nowMs) {
    if (ok_ && !Connected()) {
        EndsBecause(eof_ ? "the client closed the connection" : "the connection dropped: " + SessionError());
        ok_ = false;
    }
    switch (stage_) {
        case Stage::Playing:
            // A lone ESC that waited long enough is a key.
            if (nowMs >= input_->DueMs()) {
                input_->Due(nowMs);
                look_ = true;
            }
            // Output, keys or the end came, or earlier output still waits.
            if (ok_ && (look_ || !pending_.empty())) {
                look_ = false;
                ok_ = Send();
            }
            if (ok_ && !ended_ && ssh_channel_is_open(channel_)) return true;
            LeaveGame(nowMs);
            return stage_ != Stage::Done;
        case Stage::Flushing:
            // The farewell goes out as far as the client's window lets it.
            if (ok_) ok_ = Send();
            if (ok_ && !pending_.empty() && nowMs < closeByMs_) return true;
            if (ok_) ok_ = SendEnd(0);
            stage_ = ok_ ? Stage::Lingering : Stage::Done;
            return stage_ != Stage::Done;
        case Stage::Lingering:
            // The client hangs up once it has read the end; cutting the line
            // before that would read to it as a dropped connection.
            if (ok_ && nowMs < closeByMs_) return true;
            stage_ = Stage::Done;
            return false;
        case Stage::Done:
            return false;
    }
    return false;
}

std::int64_t Connection::NextLookMs() const {
    if (stage_ != Stage::Playing) return closeByMs_;
    // Keys or output that came while it was stepping (libssh may read while
    // it writes) want another step at once.
    return look_ ? 0 : input_->DueMs();
}

void Connection::LeaveGame(std::int64_t nowMs) {
    room_->Leave(member_);
    if (eof_) EndsBecause("the client closed the connection");
    const std::string why = EndReason();
    Log("left " + Where() + ": " + (why.empty() ? "its channel closed" : why));
    if (!ok_ || !ssh_channel_is_open(channel_)) {
        stage_ = Stage::Done;
        return;
    }
    // What waits (a farewell line) goes out, and the terminal is given back.
    if (!eof_) terminal_->giveBack();
    pending_ += terminal_->takeOutput();
    closeByMs_ = nowMs + kLingerMs;
    stage_ = Stage::Flushing;
    Step(nowMs);
}

std::string Connection::Where() const {
    return (replay_ > 0 ? "replay " : "game ") + std::to_string(room_->serial());
}

void Connection::Abandon() {
    if (stage_ == Stage::Playing) {
        room_->Leave(member_);
        Log("left " + Where() + ": the server stops");
    }
    stage_ = Stage::Done;
}

void Connection::End(ssh_event event) {
    ssh_event_remove_fd(event, wake_);
    ssh_event_remove_session(event, session_);
}

}  // namespace quandril::server
