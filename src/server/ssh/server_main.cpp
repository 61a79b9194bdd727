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
#include <vector>

#include "core/visible_text.h"
#include "platform/posix/score_file.h"
#include "server/room/descriptor_budget.h"
#include "server/room/hub.h"
#include "server/room/admission.h"
#include "server/room/steady_clock.h"
#include "server/room/store_listing.h"
#include "server/ssh/connection.h"
#include "server/ssh/host_key.h"
#include "server/ssh/join_lines.h"
#include "server/ssh/server_log.h"
#include "server/ssh/server_options.h"
#include "server/ssh/session_loop.h"

namespace {

using namespace quandril;
using namespace quandril::server;

// A connection's thread needs little stack, and lives only until its
// client is in a game: the session loop serves it from there on.
constexpr std::size_t kConnectionStack = 256 * 1024;
constexpr int kHousekeepingMs = 1000;
// glibc gives each new thread a heap of its own, up to eight per core, and
// each keeps what it once held. A few shared ones serve game threads that
// mostly wait.
constexpr int kMallocArenas = 4;

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

int Fail(const std::string& message) {
    WriteVisible(Stream::Error, "quandril-server: " + message + "\n");
    return 1;
}

bool MakeDirs(const std::string& path) {
    std::string part;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st {};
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

std::string PeerOf(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "unknown";
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
    return text;
}

struct Running {
    Mutex m;
    std::vector<std::weak_ptr<Connection>> connections GUARDED_BY(m);
    std::atomic<int> open{0};  // connections alive, on their own thread or in the loop
};

// The connection's thread lives until it is in its game (or told why not).
void StartConnection(std::shared_ptr<Connection> connection) {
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
    if (rc != 0) delete start;
}

int Serve(const ServerOptions& o) {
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
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDADDR, o.address.c_str());
    const unsigned int port = static_cast<unsigned int>(o.port);
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDPORT, &port);
    // The bind owns the key from here on and frees it with itself.
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, host.key);
    host.key = nullptr;
    // Never read ~/.ssh or /etc/ssh: the server has its own files.
    bool noConfig = false;
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_PROCESS_CONFIG, &noConfig);
    if (ssh_bind_listen(bind) != SSH_OK) {
        const std::string why = ssh_get_error(bind);
        ssh_bind_free(bind);
        return Fail("cannot listen on " + o.address + ":" + std::to_string(o.port) + ": " + why);
    }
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
    HubSettings hs;
    hs.maxGames = budget.games;
    hs.idleMs = static_cast<std::int64_t>(o.idleMinutes) * 60 * 1000;
    hs.joinLines = SshJoinLines(o.host, shown.port);
    hs.seed = o.seed;
    hs.speed = o.speed;
    hs.keepDays = o.keepDays;
    hs.log = LogLine;
    Hub hub(hs, store, &scores);
    Admission admission(budget.connections, o.perAddressPerMinute);
    AcceptBackoff backoff;
    NearLimitNote near;
    Running running;
    // After the hub: its connections leave their games before the hub goes.
    SessionLoop loop;

    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return Fail("no pipe for signals");
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::int64_t lastHousekeeping = SteadyMs();
    std::int64_t listenerRestsUntil = 0;  // after a failed accept
    std::int64_t closedLoggedMs = 0;
    int closedUnlogged = 0;
    for (;;) {
        const std::int64_t before = SteadyMs();
        const bool resting = before < listenerRestsUntil;
        pollfd fds[2] = {{resting ? -1 : ssh_bind_get_fd(bind), POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, resting ? static_cast<int>(std::min<std::int64_t>(listenerRestsUntil - before, kHousekeepingMs)) : kHousekeepingMs);
        if (n < 0 && errno != EINTR) break;
        if (fds[1].revents) break;
        const std::int64_t now = SteadyMs();
        if (n > 0 && (fds[0].revents & POLLIN)) {
            ssh_session session = ssh_new();
            if (ssh_bind_accept(bind, session) != SSH_OK) {
                const auto step = backoff.Failed(now, ssh_get_error(bind));
                ssh_free(session);
                if (!step.line.empty()) LogLine(step.line);
                listenerRestsUntil = now + step.restMs;
            } else {
                backoff.Succeeded();
                // Keys and frames are small and want to go at once, as
                // sshd does for a session with a terminal: without this the
                // login and the first screen each wait out a delayed ACK.
                const int one = 1;
                ::setsockopt(ssh_get_fd(session), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                const std::string peer = PeerOf(ssh_get_fd(session));
                const Placement place = Place(budget, running.open);
                const std::string refusal = place == Placement::Admit ? admission.Admit(peer, now, running.open) : "";
                if (place == Placement::Close || !refusal.empty()) {
                    // Closed at once: logged once a second at most, for a
                    // flood of them would flood the log.
                    if (refusal.empty() && now - closedLoggedMs < 1000) {
                        ++closedUnlogged;
                    } else {
                        LogLine(peer + ": refused: " + (refusal.empty() ? FullText(budget) + " Closed at once" : refusal) +
                                (closedUnlogged > 0 ? " (and " + std::to_string(closedUnlogged) + " more closed since the last line)" : ""));
                        if (refusal.empty()) {
                            closedLoggedMs = now;
                            closedUnlogged = 0;
                        }
                    }
                    ssh_disconnect(session);
                    ssh_free(session);
                } else {
                    auto connection = std::make_shared<Connection>(
                        session, hub, loop, LogLine, peer, now + static_cast<std::int64_t>(o.loginSeconds) * 1000, running.open);
                    if (place == Placement::Refuse) connection->RefuseAtShell(FullText(budget));
                    else if (const std::string line = near.Note(budget, running.open); !line.empty()) LogLine(line);
                    {
                        MutexLock lock(running.m);
                        running.connections.push_back(connection);
                    }
                    StartConnection(std::move(connection));
                }
            }
        }
        if (now - lastHousekeeping >= kHousekeepingMs) {
            lastHousekeeping = now;
            hub.Housekeeping(now);
            MutexLock lock(running.m);
            std::erase_if(running.connections, [&](const std::weak_ptr<Connection>& w) {
                auto c = w.lock();
                if (c) c->Watch(now);
                return !c;
            });
        }
    }
    LogLine("stopping: every game waits in the store at its last quarter");
    hub.CloseAll("the server stops; your game waits at its last quarter.");
    // The connections say their farewells, and wait a second at most for
    // their clients to hang up, before the process ends.
    for (int i = 0; i < 30 && running.open > 0; ++i) ::usleep(50 * 1000);
    // A connection still unwinding would outlive the hub it uses.
    if (running.open > 0) std::_Exit(0);
    ssh_bind_free(bind);
    return 0;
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
        WriteVisible(Stream::Output, FormatStoredGames(Store(base + "/games").List(), base + "/games"));
        return 0;
    }
    if (::geteuid() == 0 && !o.allowRoot)
        return Fail("refusing to run as root: a game server needs no privileges, and a fault in it would have them all. "
                    "Run it as an ordinary user, or give --allow-root.");
    mallopt(M_ARENA_MAX, kMallocArenas);
    ssh_init();
    const int status = Serve(o);
    ssh_finalize();
    return status;
}
