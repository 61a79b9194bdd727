// quandril-server: games of Quandril served over SSH to friends who need
// nothing but an ssh client.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "core/visible_text.h"
#include "platform/posix/score_file.h"
#include "server/room/descriptor_budget.h"
#include "server/room/hub.h"
#include "server/room/admission.h"
#include "server/room/open_per_address.h"
#include "server/room/steady_clock.h"
#include "server/room/store_listing.h"
#include "server/ssh/connection.h"
#include "server/ssh/host_key.h"
#include "server/ssh/join_lines.h"
#include "server/ssh/repeated_refusals.h"
#include "server/ssh/server_log.h"
#include "server/ssh/server_options.h"
#include "server/ssh/session_loop.h"
#if QUANDRIL_HAVE_WEB_DOOR
#include "server/web/door_server.h"
#endif

namespace {

using namespace quandril;
using namespace quandril::server;

// A connection's thread needs little stack, and lives only until its
// client is in a game: its game's session loop serves it from there on.
constexpr std::size_t kConnectionStack = 256 * 1024;
// Serves twice: as the poll timeout, so that a quiet server still wakes, and as the least gap
// between two housekeeping rounds.
constexpr int kHousekeepingMs = 1000;
// glibc gives each new thread a heap of its own, up to eight per core, and
// each keeps what it once held. A few shared ones serve game threads that
// mostly wait.
constexpr int kMallocArenas = 4;

// Carries a signal into the main loop: the handler writes to end 1, and Serve polls end 0 beside
// the listening socket.
int g_signalPipe[2] = {-1, -1};

// Does nothing but write, which is allowed inside a signal handler. The pipe is non-blocking, so a
// full one cannot hang the handler, and a lost byte does not matter: one waiting byte is enough to
// end the loop.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Returns the exit status for a failure, so that callers can write return Fail(...).
int Fail(const std::string& message) {
    WriteVisible(Stream::Error, "quandril-server: " + message + "\n");
    return 1;
}

// Makes each directory along the path in turn, private to the user. For "/a/b" the leading slash
// is skipped, "/a" is made at i = 2 and "/a/b" at i = 4, the end of the string. One that exists
// already is no failure.
bool MakeDirs(const std::string& path) {
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st {};
    // EEXIST is also what mkdir says when a plain file has the name, so the end result is checked
    // here. stat follows links, so a link to a directory will do.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ServerDirectory() {
    // systemd's StateDirectory= for the service, else the user's data home.
    const char* state = std::getenv("STATE_DIRECTORY");
    if (state && *state == '/' && !std::strchr(state, ':')) return state;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/quandril/server";
    if (home && *home == '/') return std::string(home) + "/.local/share/quandril/server";
    return "";
}

// Games ending at the same moment take turns at the table.
class ServerScores final : public ScoreKeeper {
public:
    explicit ServerScores(std::string path) : file_(std::move(path)) {}
    std::string Record(const std::vector<ScoreEntry>& results) override EXCLUDES(m_) {
        MutexLock lock(m_);
        return file_.Record(results);
    }
    std::optional<std::vector<ScoreEntry>> Read(std::string& problem) EXCLUDES(m_) {
        MutexLock lock(m_);
        return file_.Read(problem);
    }

private:
    Mutex m_;
    ScoreFile file_ GUARDED_BY(m_);
};

// The client's address and port.
struct Peer {
    std::string address = "unknown";
    int port = 0;
};

Peer PeerOf(int fd) {
    Peer peer;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return peer;
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
        peer.port = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
        peer.port = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    }
    peer.address = text;
    return peer;
}

// The log's name of a connection: its number, address and port.
std::string ConnectionName(int id, const Peer& peer) {
    return "connection " + std::to_string(id) + " (" + peer.address + " port " + std::to_string(peer.port) + ")";
}

struct Running {
    Mutex m;
    std::vector<std::weak_ptr<Connection>> connections GUARDED_BY(m);
    std::atomic<int> open{0};  // connections alive, on their own thread or in a loop
};

// The connection's thread lives until it is in its game (or told why not).
// "" when it started, else why not (the connection is then dropped).
std::string StartConnection(std::shared_ptr<Connection> connection) {
    auto* start = new std::shared_ptr<Connection>(std::move(connection));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kConnectionStack);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            std::unique_ptr<std::shared_ptr<Connection>> c(static_cast<std::shared_ptr<Connection>*>(arg));
            (*c)->Run();
            return nullptr;
        },
        start);
    pthread_attr_destroy(&attr);
    if (rc == 0) return "";
    delete start;
    return std::strerror(rc);
}

// The server once it listens: the accept step, the housekeeping step once
// a second, and the drain at the end.
class Listener {
public:
    Listener(const ServerOptions& o, ssh_bind bind, const DescriptorBudget& budget, Hub& hub, SessionLoops& loops,
             Running& running, OpenPerAddress& perAddress, const AdminDoor& admin)
        : o_(o), bind_(bind), budget_(budget), hub_(hub), loops_(loops), running_(running), perAddress_(perAddress),
          admin_(admin),
          admission_(budget.connections, o.perAddressPerMinute), lastHousekeeping_(SteadyMs()) {}

    // Until a signal, or a failure that leaves the server unable to go
    // on; the server's exit status.
    int Run() {
        for (;;) {
            const std::int64_t before = SteadyMs();
            const bool resting = before < restsUntil_;
            pollfd fds[2] = {{resting ? -1 : ssh_bind_get_fd(bind_), POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
            const int wait = resting ? static_cast<int>(std::min<std::int64_t>(restsUntil_ - before, kHousekeepingMs))
                                     : kHousekeepingMs;
            const int n = ::poll(fds, 2, wait);
            if (n < 0 && errno != EINTR) {
                LogLine(std::string("the listener cannot wait for connections: poll: ") + std::strerror(errno));
                return Drain(1);
            }
            if (n > 0 && fds[1].revents) return Drain(0);
            const std::int64_t now = SteadyMs();
            if (n > 0 && (fds[0].revents & POLLIN)) Accept(now);
            if (now - lastHousekeeping_ >= kHousekeepingMs) Housekeeping(now);
        }
    }

private:
    void Accept(std::int64_t now) {
        ssh_session session = ssh_new();
        if (!session) {
            LogLine("a connection cannot be taken: libssh has no memory for its session");
            restsUntil_ = now + kHousekeepingMs;
            return;
        }
        if (ssh_bind_accept(bind_, session) != SSH_OK) {
            const auto step = backoff_.Failed(now, ssh_get_error(bind_));
            ssh_free(session);
            if (!step.line.empty()) LogLine(step.line);
            restsUntil_ = now + step.restMs;
            return;
        }
        backoff_.Succeeded();
        // Keys and frames are small and want to go at once, as sshd does
        // for a session with a terminal: without this the login and the
        // first screen each wait out a delayed ACK.
        const int one = 1;
        if (::setsockopt(ssh_get_fd(session), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
            LogLine(std::string("TCP_NODELAY cannot be set: ") + std::strerror(errno));
        const int id = ++lastId_;
        const Peer peer = PeerOf(ssh_get_fd(session));
        const Placement place = Place(budget_, running_.open);
        std::shared_ptr<void> held = perAddress_.Take(peer.address);
        if (!held) {
            CloseAtOnce(session, id, peer,
                        "too many connections open from one address (" + std::to_string(perAddress_.Most()) + ")",
                        perAddress_.Refusal(), now);
            return;
        }
        if (place == Placement::Close) {
            CloseAtOnce(session, id, peer, FullText(budget_) + " Closed at once", FullText(budget_), now);
            return;
        }
        const std::string refusal = place == Placement::Admit ? admission_.Admit(peer.address, now, running_.open) : "";
        if (!refusal.empty()) {
            const bool rate = refusal.rfind("too many new connections", 0) == 0;
            CloseAtOnce(session, id, peer, refusal,
                        rate ? "Too many new connections from your address: try again in a minute." : FullText(budget_), now);
            return;
        }
        auto connection = std::make_shared<Connection>(session, hub_, loops_, LogLine, id, peer.address, peer.port,
                                                       now + static_cast<std::int64_t>(o_.loginSeconds) * 1000,
                                                       running_.open);
        connection->HoldPlace(std::move(held));
        connection->OpenAdminDoor(&admin_);
        if (place == Placement::Refuse) connection->RefuseAtShell(FullText(budget_));
        else if (const std::string line = near_.Note(budget_, running_.open); !line.empty()) LogLine(line);
        {
            MutexLock lock(running_.m);
            running_.connections.push_back(connection);
        }
        if (const std::string why = StartConnection(std::move(connection)); !why.empty())
            LogLine(ConnectionName(id, peer) + ": dropped: its thread cannot start: " + why);
    }

    // Refused before its key exchange. The client is told in a line before
    // the server's version line, which SSH allows (OpenSSH shows it); the
    // log has the first of each address and kind, then a sum a minute.
    void CloseAtOnce(ssh_session session, int id, const Peer& peer, const std::string& why, const std::string& told,
                     std::int64_t now) {
        if (refusals_.Note(peer.address, why, now)) LogLine(ConnectionName(id, peer) + ": refused: " + why);
        const std::string line = "quandril: " + told + "\r\n";
        [[maybe_unused]] const ssize_t n =
            ::send(ssh_get_fd(session), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        ssh_disconnect(session);
        ssh_free(session);
    }

    void Housekeeping(std::int64_t now) {
        lastHousekeeping_ = now;
        hub_.Housekeeping(now);
        for (const std::string& line : refusals_.Sums(now)) LogLine(line);
        MutexLock lock(running_.m);
        std::erase_if(running_.connections, [&](const std::weak_ptr<Connection>& w) {
            auto c = w.lock();
            if (c) c->Watch(now);
            return !c;
        });
    }

    // Every game closed, with the line that says which wait in the store;
    // the connections say their farewells and wait a second at most for
    // their clients to hang up.
    int Drain(int status) {
        LogLine(hub_.CloseAll());
        for (int i = 0; i < 30 && running_.open > 0; ++i) ::usleep(50 * 1000);
        // A connection still unwinding would outlive the hub it uses.
        if (running_.open > 0) std::_Exit(status);
        ssh_bind_free(bind_);
        return status;
    }

    const ServerOptions& o_;
    ssh_bind bind_;
    const DescriptorBudget& budget_;
    Hub& hub_;
    SessionLoops& loops_;
    Running& running_;
    OpenPerAddress& perAddress_;
    const AdminDoor& admin_;
    Admission admission_;
    RepeatedRefusals refusals_;
    AcceptBackoff backoff_;
    NearLimitNote near_;
    std::int64_t lastHousekeeping_;
    std::int64_t restsUntil_ = 0;  // the listener rests after a failed accept
    int lastId_ = 0;
};

int Serve(const ServerOptions& o) {
    LogLine(std::string("quandril-server ") + QUANDRIL_VERSION + " starting; " + OptionsLine(o));
    // One address's connections, both doors' together.
    OpenPerAddress perAddress(o.perAddressOpen);
    // The hard limit is the server's to use: the budget is made from it.
    const FileLimit files = RaiseFileLimit();
    LogLine(FileLimitLine(files));
    const DescriptorBudget budget = BudgetFor(files.soft, o.maxConnections, o.maxGames);
    if (budget.connections == 0)
        return Fail("a descriptor limit of " + std::to_string(files.soft) + " leaves no room for a game: it needs " +
                    std::to_string(LeastDescriptorLimit()) + " at least (ulimit -n)");
    LogLine(BudgetLine(budget, o.maxConnections, o.maxGames));
    const std::string base = ServerDirectory();
    if (base.empty()) return Fail("no place for the server's files: neither XDG_DATA_HOME nor HOME is set");
    if (!MakeDirs(base + "/games")) return Fail(base + "/games: cannot be made: " + std::strerror(errno));

    HostKey host = LoadOrCreateHostKey(base + "/host_ed25519");
    if (!host.key) return Fail(host.error);
    LogLine(std::string(host.created ? "made the host key " : "host key ") + host.fingerprint);

    ssh_bind bind = ssh_bind_new();
    if (!bind) return Fail("libssh has no memory for the listener");
    const unsigned int port = static_cast<unsigned int>(o.port);
    // Never read ~/.ssh or /etc/ssh: the server has its own files.
    bool noConfig = false;
    // The bind owns the key from here on and frees it with itself.
    const bool set = ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDADDR, o.address.c_str()) == SSH_OK &&
                     ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDPORT, &port) == SSH_OK &&
                     ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, host.key) == SSH_OK &&
                     ssh_bind_options_set(bind, SSH_BIND_OPTIONS_PROCESS_CONFIG, &noConfig) == SSH_OK &&
                     // The version line names the program, not the library's exact version.
                     ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BANNER, "quandril-server") == SSH_OK;
    host.key = nullptr;
    if (!set) {
        const std::string why = ssh_get_error(bind);
        ssh_bind_free(bind);
        return Fail("the listener's options cannot be set: " + why);
    }
    if (ssh_bind_listen(bind) != SSH_OK) {
        const std::string why = ssh_get_error(bind);
        ssh_bind_free(bind);
        return Fail("cannot listen on " + o.address + ":" + std::to_string(o.port) + ": " + why);
    }
    // libssh listens with a backlog of 10: past that, a burst of clients
    // connecting at once have their SYNs dropped and wait out a second's
    // retransmit each.
    if (::listen(ssh_bind_get_fd(bind), SOMAXCONN) != 0)
        LogLine(std::string("the listen backlog stays at libssh's: ") + std::strerror(errno));
    // Port 0 takes any free port; the log says which.
    ServerOptions shown = o;
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    if (::getsockname(ssh_bind_get_fd(bind), reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0) {
        if (bound.ss_family == AF_INET) shown.port = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        if (bound.ss_family == AF_INET6) shown.port = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    }
    LogLine("listening on " + o.address + ":" + std::to_string(shown.port));

    Store store(base + "/games");
    ServerScores scores(base + "/scores");
    for (const std::string& line : store.Tidy(std::time(nullptr), o.keepDays)) LogLine(line);
    {
        std::string problem;
        const auto table = scores.Read(problem);
        for (const std::string& line : store.RecordPending(scores, table)) LogLine(line);
    }
#if QUANDRIL_HAVE_WEB_DOOR
    // The browsers' door. The one asked for must open; the default one may
    // find its port taken, and the server goes on with SSH alone.
    std::unique_ptr<web::WebDoor> door;
    if (o.web) {
        std::string problem;
        // As many connections as the SSH door, within the descriptor budget.
        door = web::OpenWebDoor({o.webAddress, o.webPort, o.host, o.webCert, o.webKey, o.webUrl, budget.connections,
                                 o.perAddressPerMinute, o.loginSeconds, LogLine, &perAddress},
                                problem);
        if (!door && o.webAsked) return Fail(problem);
        LogLine(door ? "browsers' door at " + door->Address() : problem + " (--web moves it, --web off closes it)");
    }
#else
    if (o.web) LogLine("no browsers' door: this quandril-server was built without libwebsockets");
#endif
    HubSettings hs;
    hs.maxGames = budget.games;
    hs.idleMs = static_cast<std::int64_t>(o.idleMinutes) * 60 * 1000;
    hs.lobbyMs = static_cast<std::int64_t>(o.lobbyMinutes * 60 * 1000 + 0.5);
    hs.emptyMs = static_cast<std::int64_t>(o.emptyMinutes * 60 * 1000 + 0.5);
    hs.joinLines = SshJoinLines(o.host, shown.port);
#if QUANDRIL_HAVE_WEB_DOOR
    if (door) hs.joinLines = web::WithBrowserLines(hs.joinLines, door->Address());
#endif
    hs.seed = o.seed;
    hs.speed = o.speed;
    hs.keepDays = o.keepDays;
    hs.places = [&scores](const std::vector<ScoreEntry>& results) {
        FamePlaces fame;
        std::string problem;
        const auto table = scores.Read(problem);
        if (!table) fame.notEntered = "the table cannot be read (" + problem + ")";
        else
            for (const ScoreEntry& result : results) fame.place.push_back(PlaceOf(*table, result));
        return fame;
    };
    hs.standInMs = static_cast<std::int64_t>(o.standInMinutes) * 60 * 1000;
    hs.log = LogLine;
    Hub hub(hs, store, &scores);
    Running running;
    // The operator's door: keys listed in admin_keys, read at each login.
    AdminDoor admin;
    admin.keysFile = base + "/admin_keys";
    admin.version = QUANDRIL_VERSION;
    admin.hub = &hub;
    admin.connections = [&running](std::int64_t nowMs) {
        std::vector<ConnectionSummary> list;
        MutexLock lock(running.m);
        for (const auto& w : running.connections)
            if (const auto c = w.lock()) list.push_back(c->Summary(nowMs));
        return list;
    };
    admin.endConnection = [&running](int id) {
        std::shared_ptr<Connection> found;
        {
            MutexLock lock(running.m);
            for (const auto& w : running.connections)
                if (const auto c = w.lock(); c && c->id() == id) found = c;
        }
        if (found) found->EndByOperator();
        return found != nullptr;
    };
    // After the hub: its connections leave their games before the hub goes.
    SessionLoops loops(o.loops > 0 ? o.loops : DefaultLoops());
    LogLine("session loops: " + std::to_string(loops.Count()));
#if QUANDRIL_HAVE_WEB_DOOR
    if (door) door->Serve(hub);
#endif

    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ssh_bind_free(bind);
        return Fail(std::string("no pipe for signals: ") + std::strerror(errno));
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    const int status = Listener(o, bind, budget, hub, loops, running, perAddress, admin).Run();
#if QUANDRIL_HAVE_WEB_DOOR
    // The hub's closing said every browser's farewell; they go out now.
    if (door) door->Stop();
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedServerOptions parsed = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        WriteVisible(Stream::Error, "quandril-server: " + parsed.error + "\n\n" + ServerUsage());
        return 2;
    }
    const ServerOptions& o = *parsed.options;
    if (o.help) {
        WriteVisible(Stream::Output, ServerUsage());
        return 0;
    }
    if (o.version) {
        WriteVisible(Stream::Output, std::string("quandril-server ") + QUANDRIL_VERSION + "\n");
        return 0;
    }
    if (o.scores) {
        const std::string base = ServerDirectory();
        if (base.empty()) return Fail("no place for the server's files: neither XDG_DATA_HOME nor HOME is set");
        std::string problem;
        const auto table = ScoreFile(base + "/scores").Read(problem);
        if (!table) return Fail(problem);
        WriteVisible(Stream::Output, PrintedScores(*table));
        return 0;
    }
    if (o.games) {
        const std::string base = ServerDirectory();
        if (base.empty()) return Fail("no place for the server's files: neither XDG_DATA_HOME nor HOME is set");
        const std::string games = base + "/games";
        // A store this user may not read is no empty store.
        if (::access(games.c_str(), R_OK | X_OK) != 0 && errno != ENOENT)
            return Fail(games + ": cannot be read: " + std::strerror(errno));
        WriteVisible(Stream::Output, FormatStoredGames(Store(games).List(), games));
        return 0;
    }
    if (::geteuid() == 0 && !o.allowRoot)
        return Fail("refusing to run as root: a game server needs no privileges, and a fault in it would have them all. "
                    "Run it as an ordinary user, or give --allow-root.");
    mallopt(M_ARENA_MAX, kMallocArenas);
    if (ssh_init() != SSH_OK) return Fail("libssh cannot start (ssh_init)");
    int status = 1;
    try {
        status = Serve(o);
    } catch (const std::system_error& e) {
        // A thread of the server's own (a session loop's) that cannot start.
        status = Fail(std::string("cannot go on: ") + e.what());
    }
    ssh_finalize();
    return status;
}
