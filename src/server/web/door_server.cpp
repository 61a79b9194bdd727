/*
 * Serves the page's files over HTTP and the games over WebSockets, from one libwebsockets context
 * run by one thread. Listen opens the port, Serve starts the thread, and Stop drains, joins and
 * frees, in that order. Callback finds the connection's Session and hands the event on: a
 * WebSocket passes FilterSocket, gets its client in Established, must join first in Received, and
 * is sent its view's messages by Writeable. Other threads do not touch the sockets: they queue in
 * a view and wake the service loop, which then asks for a writeable callback on every WebSocket.
 * Sessions and sockets therefore need no lock.
 */
#include "server/web/door_server.h"

#include <libwebsockets.h>

#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "core/visible_text.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/program_files.h"
#include "server/room/admission.h"
#include "server/room/open_per_address.h"
#include "server/room/steady_clock.h"
#include "server/web/browser_client.h"
#include "server/web/browser_lines.h"
#include "server/web/origin.h"
#include "server/web/protocol.h"

namespace quandril::server::web {

namespace {

// The WebSocket's one path; every other is a file or nothing.
constexpr std::string_view kSocketPath = "/door";
// A dead browser (no answer to a ping) is hung up on after this.
constexpr std::uint16_t kPingSeconds = 30;
// Both times count from when the connection was last known to be alive: a browser silent since
// second 0 is pinged at 30 and hung up on at 60, so it has 30 seconds to answer.
constexpr std::uint16_t kHangupSeconds = 60;
// The page's files go out this much at a time.
constexpr std::size_t kHttpChunk = 16 * 1024;
constexpr std::int64_t kHousekeepingUs = 1000 * 1000;

LogSink g_lwsLog;  // libwebsockets' own errors, one sink for the process

// The library ends its lines with a newline, which is cut before VisibleText sees it. The sink is
// empty until Listen sets it, and lines before that are dropped.
void LwsLog(int, const char* line) {
    if (!g_lwsLog || !line) return;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    g_lwsLog("browsers' door: libwebsockets: " + VisibleText(text));
}

}  // namespace

// One connection, on the door's thread: HTTP files, or a WebSocket and its client.
struct Session {
    int id = 0;
    std::string peer;
    // HTTP: the file being sent and how far.
    const PageFile* file = nullptr;
    // Never more than the file's size; HttpWriteable moves it on chunk by chunk.
    std::size_t sent = 0;
    // WebSocket.
    std::shared_ptr<BrowserClient> client;
    // Received checks the length before it appends, so this never grows past kMaxPageMessage; it
    // is emptied once the last fragment is in.
    std::string message;           // the message so far, fragment by fragment
    bool joined = false;
    // On the SteadyMs clock, set when the WebSocket opens; Housekeeping compares it only while the
    // client is in no game.
    std::int64_t loginDeadlineMs = 0;
    bool closing = false;
    std::shared_ptr<void> place;   // its place among its address's connections
};

// All that the door's thread works on. Libwebsockets is given pointers into it (the protocols, the
// retry policy, the timer, the strings of the settings), so it must stay where it is until the
// context is destroyed. Stop writes only the two atomics while the thread runs.
struct WebDoor::State {
    WebDoorSettings s;
    PageFiles files;
    Hub* hub = nullptr;
    DoorAddress origin;
    Admission admission;
    lws_context* context = nullptr;
    lws_vhost* vhost = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    // The port really listened on, which the settings do not tell when they ask for port 0.
    int boundPort = 0;
    int nextId = 0;
    int open = 0;                  // connections at once (the door's thread)
    std::set<lws*> sockets;        // the WebSockets, for a wake to look at
    // Holds an entry for file requests and WebSockets alike, from the connection's start until
    // libwebsockets destroys it; sockets above holds only the WebSockets among them.
    std::map<lws*, std::unique_ptr<Session>> sessions;
    std::atomic<std::int64_t> drainUntilMs{0};  // stopping: farewells may go out until then
    // The housekeeping timer; standard layout, so that libwebsockets can
    // find the state from it.
    struct Tick {
        lws_sorted_usec_list_t sul{};
        State* state = nullptr;
    } tick;
    // The second entry stays all zero: it marks the end of the list for libwebsockets.
    lws_protocols protocols[2]{};
    lws_retry_bo_t retry{};

    State(WebDoorSettings settings, PageFiles f)
        : s(std::move(settings)), files(std::move(f)), admission(s.maxConnections, s.perAddressPerMinute) {}

    // The address a friend opens: http(s)://HOST:PORT/, or the proxy's.
    std::string Address() const {
        // The proxy's address wins, since the port bound here may not be reachable by a friend;
        // then the host name, and the listening address only when no name is set.
        if (!origin.proxied.empty()) return origin.proxied + "/";
        return std::string(origin.tls ? "https" : "http") + "://" + (s.host.empty() ? s.address : s.host) + ":" +
               std::to_string(boundPort) + "/";
    }

    void Log(const Session& session, const std::string& line) const {
        if (s.log) s.log("web " + std::to_string(session.id) + " (" + session.peer + "): " + line);
    }
};

namespace {

// Works because Listen passes the state as the context's user pointer.
WebDoor::State* StateOf(lws* wsi) {
    return static_cast<WebDoor::State*>(lws_context_user(lws_get_context(wsi)));
}

// Gives "" for a header that is absent, longer than 1024 characters or cannot be copied, so
// callers cannot tell these apart. The extra byte is for the NUL that lws_hdr_copy writes, and the
// resize takes it off again.
std::string Header(lws* wsi, lws_token_indexes token) {
    const int length = lws_hdr_total_length(wsi, token);
    if (length <= 0 || length > 1024) return "";
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    if (lws_hdr_copy(wsi, value.data(), length + 1, token) < 0) return "";
    value.resize(static_cast<std::size_t>(length));
    return value;
}

std::string PeerOf(lws* wsi) {
    char name[64] = "";
    const char* peer = lws_get_peer_simple(wsi, name, sizeof name);
    return peer ? VisibleText(peer) : "unknown";
}

// Headers every answer carries: no file of the page is run by another
// site's page, framed, sniffed for another type, or named in a referrer.
bool SecurityHeaders(lws* wsi, const std::string& policy, unsigned char** p, unsigned char* end) {
    // The library returns 0 for success, turned into true here so that the chain below stops at
    // the first header that does not fit.
    const auto add = [&](const char* name, const std::string& value) {
        return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                           reinterpret_cast<const unsigned char*>(value.data()),
                                           static_cast<int>(value.size()), p, end) == 0;
    };
    return add("content-security-policy:", policy) && add("x-content-type-options:", "nosniff") &&
           add("referrer-policy:", "no-referrer") && add("cache-control:", "no-cache") &&
           add("cross-origin-resource-policy:", "same-origin");
}

// The status line and headers; the body follows in HTTP_WRITEABLE.
int Respond(lws* wsi, Session& session, unsigned status, const PageFile* file, bool head) {
    WebDoor::State& st = *StateOf(wsi);
    // Static, because session.file points at the answer's body long after Respond has returned.
    static const PageFile kNotFound{"text/plain; charset=utf-8", "not found\n"};
    static const PageFile kNotAllowed{"text/plain; charset=utf-8", "only GET and HEAD\n"};
    const PageFile& body = file ? *file : status == HTTP_STATUS_NOT_FOUND ? kNotFound : kNotAllowed;
    // Libwebsockets writes into the LWS_PRE bytes before the data it is handed. The policy's
    // length is added because it comes with the page and is not bounded by the 2048.
    std::vector<unsigned char> buffer(LWS_PRE + 2048 + st.files.policy().size());
    unsigned char* start = buffer.data() + LWS_PRE;
    unsigned char* p = start;
    unsigned char* end = buffer.data() + buffer.size() - 1;
    if (lws_add_http_common_headers(wsi, status, body.type.c_str(), body.body.size(), &p, end) ||
        !SecurityHeaders(wsi, st.files.policy(), &p, end) ||
        (status == HTTP_STATUS_METHOD_NOT_ALLOWED &&
         lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>("allow:"),
                                     reinterpret_cast<const unsigned char*>("GET, HEAD"), 9, &p, end)) ||
        lws_finalize_write_http_header(wsi, start, &p, end))
        return 1;
    // HEAD gets the same headers as GET, content length included, but no body, so the transaction
    // ends here. A nonzero result means that the connection cannot be used again, and -1 closes
    // it.
    if (head) return lws_http_transaction_completed(wsi) ? -1 : 0;
    session.file = &body;
    session.sent = 0;
    lws_callback_on_writable(wsi);
    return 0;
}

// The method is told by which URI header is present: with neither GET nor HEAD the answer is 405,
// and a path without a file gives 404.
int HttpRequest(lws* wsi, Session& session, const char* uri) {
    const bool get = lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) > 0;
    const bool head = lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
    if (!get && !head) return Respond(wsi, session, HTTP_STATUS_METHOD_NOT_ALLOWED, nullptr, false);
    const PageFile* file = uri ? StateOf(wsi)->files.Find(uri) : nullptr;
    // The path may hold a game's code: never logged.
    return Respond(wsi, session, file ? HTTP_STATUS_OK : HTTP_STATUS_NOT_FOUND, file, head);
}

// Sends one chunk for each callback and asks for the next, so a large file does not hold up the
// other connections. A body of 40,000 bytes goes out as 16,384, 16,384 and 7,232, the last one
// marked final. An empty body still sends its final write of 0 bytes.
int HttpWriteable(lws* wsi, Session& session) {
    if (!session.file) return 0;
    const std::string& body = session.file->body;
    const std::size_t n = std::min(kHttpChunk, body.size() - session.sent);
    std::vector<unsigned char> buffer(LWS_PRE + n);
    std::copy_n(body.data() + session.sent, n, buffer.data() + LWS_PRE);
    session.sent += n;
    const bool last = session.sent == body.size();
    if (lws_write(wsi, buffer.data() + LWS_PRE, n, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) != static_cast<int>(n))
        return -1;
    if (!last) {
        lws_callback_on_writable(wsi);
        return 0;
    }
    // Cleared before the transaction completes: the connection may stay open for another request,
    // and a stray writeable callback must find nothing to send.
    session.file = nullptr;
    return lws_http_transaction_completed(wsi) ? -1 : 0;
}

// Before the WebSocket opens: its path, and the page's origin.
int FilterSocket(lws* wsi, Session& session) {
    WebDoor::State& st = *StateOf(wsi);
    if (Header(wsi, WSI_TOKEN_GET_URI) != kSocketPath) {
        st.Log(session, "refused a WebSocket at another path");
        return 1;
    }
    // A browser sets this header itself and does not let a page's script change it, so it tells
    // which site's page is asking. Returning nonzero refuses the connection before it becomes a
    // WebSocket.
    const std::string origin = Header(wsi, WSI_TOKEN_ORIGIN);
    if (!OriginAllowed(origin, st.origin)) {
        st.Log(session, "refused a WebSocket from a page of another site (" + VisibleText(origin.substr(0, 80)) + ")");
        return 1;
    }
    return 0;
}

// The client is made before the limits are checked, because a refusal needs its view: it goes out
// as a farewell, after which Writeable closes the socket. The wake captures the context and not
// the socket, since lws_cancel_service may be called from any thread, while asking for a writeable
// callback belongs to the door's.
void Established(lws* wsi, Session& session) {
    WebDoor::State& st = *StateOf(wsi);
    st.sockets.insert(wsi);
    lws_context* context = lws_get_context(wsi);
    session.client = std::make_shared<BrowserClient>(*st.hub, st.s.log,
                                                     "web " + std::to_string(session.id) + " (" + session.peer + ")",
                                                     session.peer, st.Address(),
                                                     [context] { lws_cancel_service(context); });
    session.loginDeadlineMs = SteadyMs() + static_cast<std::int64_t>(st.s.loginSeconds) * 1000;
    // The rate of new sockets from one address bounds the guessing of codes.
    std::string refusal = st.admission.Admit(session.peer, SteadyMs(), 0);
    // A place is taken only by a connection that the rate let in, and the session holds it until
    // it is erased. Without perAddressOpen there is no such limit.
    if (refusal.empty() && st.s.perAddressOpen && !(session.place = st.s.perAddressOpen->Take(session.peer)))
        refusal = st.s.perAddressOpen->Refusal();
    if (!refusal.empty()) {
        st.Log(session, "refused: " + refusal);
        session.client->Refuse(refusal);
    }
    // The view has held its hello since it was made, so there is something to send even before the
    // page speaks.
    lws_callback_on_writable(wsi);
}

// Gathers fragments into one message, decodes it and acts on it. Returning -1 closes the
// connection, which is the answer to anything out of form or order; 0 keeps it open.
int Received(lws* wsi, Session& session, const void* in, std::size_t length) {
    WebDoor::State& st = *StateOf(wsi);
    // Told why not (or saying its farewell): nothing it sends counts.
    if (session.closing || !session.client || session.client->view().closed()) return 0;
    if (!lws_frame_is_binary(wsi)) {
        st.Log(session, "closed: a text message");
        return -1;
    }
    // The sum is checked before the append, so many small fragments cannot add up to more than one
    // message may hold.
    if (session.message.size() + length > kMaxPageMessage) {
        st.Log(session, "closed: a message too long");
        lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
        return -1;
    }
    session.message.append(static_cast<const char*>(in), length);
    if (!lws_is_final_fragment(wsi)) return 0;
    const PageMessage m = DecodePageMessage(session.message);
    session.message.clear();
    if (const auto* bad = std::get_if<Malformed>(&m)) {
        st.Log(session, std::string("closed: ") + bad->why);
        lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
        return -1;
    }
    if (const auto* join = std::get_if<Join>(&m)) {
        if (session.joined) {
            st.Log(session, "closed: a second join");
            return -1;
        }
        // Set whether or not Enter finds a game: a connection gets one try, and another path needs
        // a new connection, which the admission counts again.
        session.joined = true;
        // The same token again: the page before it (a reload, or a line
        // that died without a word) gives its seat up to this one.
        if (join->hasToken) {
            // This must come before Enter, so that the older page has left the seat when this one
            // asks for it. A session without a seat has an empty key and cannot match, as a
            // token's key always has its prefix. Replaced erases nothing from sessions, so the
            // walk over them stays valid.
            const std::string key = SeatKeyOfToken(join->token);
            for (auto& [other, s] : st.sessions)
                if (s.get() != &session && s->client && s->client->SeatKey() == key) {
                    st.Log(*s, "left: its seat was taken up again by web " + std::to_string(session.id));
                    s->client->Replaced();
                }
        }
        session.client->Enter(*join);
        return 0;
    }
    if (!session.joined) {
        st.Log(session, "closed: keys before the join");
        return -1;
    }
    // If Enter was refused, the client has no room and these calls do nothing.
    if (const auto* keys = std::get_if<Keys>(&m)) session.client->Typed(keys->keys);
    else if (const auto* paste = std::get_if<Paste>(&m)) session.client->Pasted(paste->codes);
    else if (const auto* chat = std::get_if<Chat>(&m)) session.client->Chatted(chat->codes);
    return 0;
}

// Sends one message for each callback and asks for another, until the view is empty. An empty view
// means either that it is done, and the socket is closed, or that nothing waits, and the next wake
// brings the door back here. Taking comes before the check for done, so a farewell is sent before
// the close.
int Writeable(lws* wsi, Session& session) {
    if (!session.client) return 0;
    BrowserView& view = session.client->view();
    if (auto m = view.take()) {
        std::vector<unsigned char> buffer(LWS_PRE + m->size());
        std::copy(m->begin(), m->end(), buffer.begin() + LWS_PRE);
        if (lws_write(wsi, buffer.data() + LWS_PRE, m->size(), LWS_WRITE_BINARY) != static_cast<int>(m->size()))
            return -1;
        lws_callback_on_writable(wsi);
        return 0;
    }
    if (view.done()) {
        // The farewell went out: the page closes, or this does.
        session.closing = true;
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        return -1;
    }
    return 0;
}

// Runs once for each client: the reset at the end keeps the destroy callback from doing it again
// after the close callback. The socket leaves the set first, so that no later wake asks for a
// callback on a freed pointer. The log prefers the room's reason, then a view that was finished,
// and otherwise takes it that the browser went away.
void Closed(lws* wsi, Session& session) {
    WebDoor::State& st = *StateOf(wsi);
    st.sockets.erase(wsi);
    if (session.client) {
        const std::string why = session.client->EndReason();
        st.Log(session, "ended: " + (why.empty() ? std::string(session.client->view().done() ? "told why it may not play"
                                                                                             : "the browser closed")
                                                 : why));
        session.client->Leave();
        session.client.reset();
    }
}

// Once a second: a browser not in a game by its time is told so.
void Housekeeping(lws_sorted_usec_list_t* sul) {
    // Steps back from the timer to the Tick around it, whose pointer leads to the state.
    WebDoor::State* st = lws_container_of(sul, WebDoor::State::Tick, sul)->state;
    const std::int64_t now = SteadyMs();
    for (lws* wsi : st->sockets) {
        Session* session = st->sessions.count(wsi) ? st->sessions[wsi].get() : nullptr;
        if (!session || !session->client || session->client->InGame() || now < session->loginDeadlineMs) continue;
        // Refuse is true only the first time, so a browser slow to close is logged once and not
        // every second. It only queues the farewell; Writeable sends it and closes.
        if (session->client->Refuse("the time to join a game is over")) st->Log(*session, "cut off: not in a game within the time to join");
    }
    // The timer fires once for each scheduling and has to be set again.
    lws_sul_schedule(st->context, 0, &st->tick.sul, Housekeeping, kHousekeepingUs);
}

// The one entry from libwebsockets, on whichever thread services or destroys the context. Some
// events carry no socket, or come before the session is made or after it is erased, so both
// pointers may be null. A nonzero return refuses or closes the connection.
int Callback(lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t length) {
    WebDoor::State* st = wsi ? StateOf(wsi) : nullptr;
    Session* session = nullptr;
    if (st) {
        const auto it = st->sessions.find(wsi);
        if (it != st->sessions.end()) session = it->second.get();
    }
    switch (reason) {
    // Comes before the connection has a session, so it only compares: with a limit of 100, the
    // connection that finds 100 open is turned away. The count itself goes up in the next case.
    case LWS_CALLBACK_FILTER_NETWORK_CONNECTION:
        // Every connection counts, files or game, up to the limit.
        if (st && st->open >= st->s.maxConnections) {
            if (st->s.log) st->s.log("browsers' door: refused a connection: too many connections (" +
                                     std::to_string(st->s.maxConnections) + ")");
            return 1;
        }
        return 0;
    case LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED:
        if (st && !session) {
            auto made = std::make_unique<Session>();
            made->id = ++st->nextId;
            made->peer = PeerOf(wsi);
            st->sessions.emplace(wsi, std::move(made));
            ++st->open;
        }
        return 0;
    // The only place where a session is erased and the count goes down, matching the one place
    // where both are made. A client still here did not get its close callback, so it leaves its
    // game first.
    case LWS_CALLBACK_WSI_DESTROY:
        if (st && session) {
            if (session->client) Closed(wsi, *session);
            st->sessions.erase(wsi);
            --st->open;
        }
        return 0;
    case LWS_CALLBACK_HTTP:
        return session ? HttpRequest(wsi, *session, static_cast<const char*>(in)) : -1;
    case LWS_CALLBACK_HTTP_WRITEABLE:
        return session ? HttpWriteable(wsi, *session) : -1;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
        return session ? FilterSocket(wsi, *session) : 1;
    case LWS_CALLBACK_ESTABLISHED:
        if (session) Established(wsi, *session);
        return 0;
    case LWS_CALLBACK_RECEIVE:
        return session ? Received(wsi, *session, in, length) : -1;
    case LWS_CALLBACK_SERVER_WRITEABLE:
        return session ? Writeable(wsi, *session) : -1;
    case LWS_CALLBACK_CLOSED:
        if (session) Closed(wsi, *session);
        return 0;
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        // Another thread queued output (or the door stops): every socket looks.
        if (st) {
            for (lws* socket : st->sockets) lws_callback_on_writable(socket);
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace

WebDoor::WebDoor(WebDoorSettings settings, PageFiles files)
    : state_(std::make_unique<State>(std::move(settings), std::move(files))) {}

WebDoor::~WebDoor() { Stop(); }

// Returns "" on success, or what went wrong. No callback for a browser runs until Serve services
// the context, so the origin can be filled in after the port is known.
std::string WebDoor::Listen() {
    State& st = *state_;
    // Set before the context is made, so that errors in making it (a certificate that cannot be
    // read, say) reach the log.
    g_lwsLog = st.s.log;
    lws_set_log_level(LLL_ERR, LwsLog);

    st.protocols[0].name = "quandril";
    st.protocols[0].callback = Callback;
    st.protocols[0].per_session_data_size = 0;  // sessions are kept by the door
    st.protocols[0].rx_buffer_size = kMaxPageMessage;
    st.protocols[0].tx_packet_size = kMaxServerMessage;
    st.retry.secs_since_valid_ping = kPingSeconds;
    st.retry.secs_since_valid_hangup = kHangupSeconds;

    lws_context_creation_info info{};
    info.iface = st.s.address.c_str();
    info.port = st.s.port;
    info.protocols = st.protocols;
    info.user = &st;
    info.retry_and_idle_policy = &st.retry;
    info.timeout_secs = static_cast<unsigned>(st.s.loginSeconds);
    // An idle HTTP connection is kept 5 seconds for a further request; until then it counts
    // towards maxConnections.
    info.keepalive_timeout = 5;
    // Only HTTP/1.1 is offered in the TLS handshake, because HTTP/2 opens WebSockets in another
    // way than the GET that FilterSocket looks for.
    info.alpn = "http/1.1";
    info.server_string = "quandril-server";
    if (!st.s.certFile.empty()) {
        info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.ssl_cert_filepath = st.s.certFile.c_str();
        info.ssl_private_key_filepath = st.s.keyFile.c_str();
    }
    st.context = lws_create_context(&info);
    if (!st.context) return "cannot listen on " + st.s.address + ":" + std::to_string(st.s.port) +
                            (st.s.certFile.empty() ? "" : " with the certificate " + st.s.certFile + " and key " + st.s.keyFile);
    st.vhost = lws_get_vhost_by_name(st.context, "default");
    st.boundPort = st.vhost ? lws_get_vhost_listen_port(st.vhost) : st.s.port;
    // The context is given up and cleared here, which makes Serve and Stop do nothing afterwards.
    if (st.boundPort <= 0) {
        lws_context_destroy(st.context);
        st.context = nullptr;
        return "cannot listen on " + st.s.address + ":" + std::to_string(st.s.port);
    }
    st.origin.tls = !st.s.certFile.empty();
    st.origin.port = st.boundPort;
    st.origin.hosts = {st.s.address};
    if (!st.s.host.empty() && st.s.host != st.s.address) st.origin.hosts.push_back(st.s.host);
    st.origin.proxied = OriginOf(st.s.publicAddress);
    return "";
}

// Does nothing when Listen has not succeeded or the thread already runs. The hub is kept by
// pointer and must outlive the thread. The hub, the tick and the first timer are set before the
// thread starts, as the context is the thread's alone from then on, apart from the wake.
void WebDoor::Serve(Hub& hub) {
    State& st = *state_;
    if (!st.context || st.thread.joinable()) return;
    st.hub = &hub;
    st.tick.state = &st;
    lws_sul_schedule(st.context, 0, &st.tick.sul, Housekeeping, kHousekeepingUs);
    st.thread = std::thread([&st] {
        for (;;) {
            // Waits for WebSockets only; a file still being sent does not hold up the end. The
            // housekeeping timer brings lws_service back at least about once a second, so the
            // drain's end is noticed even when no socket stirs.
            if (st.stopping.load() && (st.sockets.empty() || SteadyMs() >= st.drainUntilMs)) break;
            if (lws_service(st.context, 0) < 0) break;
        }
    });
}

int WebDoor::port() const { return state_->boundPort; }

std::string WebDoor::Address() const { return state_->Address(); }

void WebDoor::Stop() {
    State& st = *state_;
    if (!st.context) return;
    // Every connection's farewell was queued by the hub's closing; it may
    // take a second to go out.
    st.drainUntilMs = SteadyMs() + 1000;
    // Set after the deadline: the other way round, the thread could see stopping with a deadline
    // of 0 and end before any farewell went out.
    st.stopping = true;
    lws_cancel_service(st.context);
    if (st.thread.joinable()) st.thread.join();
    // Only after the join, since the thread must not be inside lws_service while the context goes.
    // Connections still open are destroyed here, and their callbacks run on the caller's thread
    // and use the state and the hub, so both must still exist.
    lws_context_destroy(st.context);
    st.context = nullptr;
}

// Takes the first data directory whose web/index.html can be read. Returns null with problem set
// on failure; on success problem is "" and the door is listening, but it answers nobody until
// Serve is called.
std::unique_ptr<WebDoor> OpenWebDoor(const WebDoorSettings& settings, std::string& problem) {
    std::string dir;
    for (const std::string& data : LocateProgramFiles(ProgramDirectory()).dataDirs) {
        const std::string web = JoinPath(data, "web");
        if (::access(JoinPath(web, "index.html").c_str(), R_OK) == 0) {
            dir = web;
            break;
        }
    }
    if (dir.empty()) {
        problem = "the browsers' door has no page: no web/index.html beside the program's data";
        return nullptr;
    }
    std::optional<PageFiles> files = PageFiles::Load(dir, problem);
    if (!files) {
        problem = "the browsers' door has no page: " + problem;
        return nullptr;
    }
    auto door = std::make_unique<WebDoor>(settings, std::move(*files));
    problem = door->Listen();
    if (!problem.empty()) {
        problem = "the browsers' door " + problem;
        return nullptr;
    }
    return door;
}

// The returned function keeps its own copies of lines and address, so it may outlive both
// arguments. Each browser line goes on a new line below the text already there, or stands alone
// when there is none; an empty lines function counts as no text.
JoinLinesFor WithBrowserLines(JoinLinesFor lines, const std::string& address) {
    return [lines = std::move(lines), address](const std::string& code) {
        JoinLines both = lines ? lines(code) : JoinLines{};
        const auto below = [](std::string& text, const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
        below(both.join, BrowserLine(address, code, false));
        below(both.watch, BrowserLine(address, code, true));
        return both;
    };
}

}  // namespace quandril::server::web
