// The game server under load: GAMES games at once on loopback, each with
// two SSH clients that play by keys as the simulator's bots do, at the pace
// of people (2 keys a second a game unless told otherwise). Reports the time
// from a key sent to the first bytes of the frame it brought (median, 99th
// percentile, max), the time from connecting to the first screen, the
// server's memory per game (PSS) and its processor time per game-hour, and
// checks the final totals of every game that ended against the same seed
// played headless.
//
//   quandril_server_load [OPTIONS] SERVER DATA [GAMES [SEED]]
//     --keys-per-second X  keys a game types a second (2; 0: as fast as the
//                          screens come, as bots)
//     --seconds S          play S seconds once every game is open (by default every
//                          game is played to its end)
//     --sshd CONFIG        SERVER is OpenSSH's sshd, started with CONFIG,
//                          whose ForceCommand puts both players of a game
//                          into one tmux session of the game (see
//                          sshd_compare.sh)
//     --identity FILE      the clients' private key (for --sshd)
//     --browser            the second client of each game comes in by the
//                          browsers' door (a WebSocket client) instead of ssh
//     --mix S              every S seconds of play, each client at rest sends a
//                          chat line (Tab, text, Enter; a chat message from a
//                          browser), and an ssh client a window change too
//                          (40x25 to 40x26 and back), one at a time in its
//                          game's key slot
//
// It starts SERVER itself on a free loopback port, with its files in a
// folder of its own under $TMPDIR, and stops it and removes the folder at
// the end, on an error and on SIGINT or SIGTERM.
#include <fcntl.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ansi_screen.h"
#include "computer/computer_player.h"
#include "computer/screen.h"
#include "process_tree.h"
#include "sim/bots.h"
#include "server/web/protocol.h"
#include "sim/game_runner.h"
#include "web_socket_client.h"

using namespace quandril;
using namespace quandril::computer;

namespace {

constexpr const char* kBot = "trend";
// No byte for this long: the screen is at rest and the game waits.
constexpr int kQuietMs = 40;
// How long a client with nothing to type waits for bytes at a time.
constexpr int kIdleMs = 500;
// A key that brings no frame in this long was not the game's: think again.
constexpr int kNoAnswerMs = 3000;
// A game played to its end at the slowest pace ends well within this.
constexpr int kGameLimitS = 4 * 3600;
constexpr int kMostGames = 2000;

// A steady clock, so that setting the system time during a run can't bend a latency.
std::int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Settings {
    std::string server, data, sshdConfig, identity;
    int games = 100;
    std::uint64_t seed = 1000;
    double keysPerSecond = 2;
    int seconds = 0;  // 0: to the end
    bool browser = false;
    int mixSeconds = 0;  // 0: no chat lines or window changes
    bool sshd() const { return !sshdConfig.empty(); }
};

struct Shared {
    std::mutex m;
    std::vector<std::int64_t> latencies;     // microseconds, every door's
    std::vector<std::int64_t> sshLatencies;  // the same, by door
    std::vector<std::int64_t> webLatencies;
    std::vector<std::int64_t> connects;      // microseconds
    long resizes = 0, chats = 0, heard = 0;
};

struct Ports {
    int ssh = 0, web = 0;
};

struct GamePair {
    std::mutex m;
    std::condition_variable cv;
    std::string code;           // the opener's way in is known: the friend may come
    bool joined = false;        // the friend sees the game
    std::vector<float> totals;  // read by the opener from the final summary
    std::string failure;
    bool stopped = false;       // still playing when the time was up
    std::int64_t startUs = 0, endUs = 0;
    std::atomic<std::int64_t> nextKeyUs{0};  // the game's pace: when its next key may go
    std::atomic<int> turnSeat{1};            // who typed the last command (tmux: whose transfer it is)
};

// One client: connects, plays its seat by the bot's answers, and leaves at
// the final summary or when the time is up.
class Client {
public:
    Client(const Settings& s, Ports ports, int game, int seat, GamePair& pair, Shared& shared, const std::atomic<std::int64_t>& stopUs)
        : s_(s), port_(ports.ssh), webPort_(ports.web), game_(game), seat_(seat), web_(s.browser && seat > 1),
          player_(sim::MakeBot(kBot, seat, GameSeed() * 4 + static_cast<std::uint64_t>(seat - 1) + 0x5eed)),
          pair_(pair), shared_(shared), stopUs_(stopUs) {}

    void Run() {
        std::string why = Play();
        {
            std::lock_guard lock(pair_.m);
            if (why == kStopped) {
                pair_.stopped = true;
                if (pair_.endUs == 0) pair_.endUs = NowUs();
            } else if (!why.empty() && pair_.failure.empty()) {
                pair_.failure = "seat " + std::to_string(seat_) + ": " + why;
            }
            pair_.cv.notify_all();
        }
        if (channel_) ssh_channel_free(channel_);
        if (session_) {
            ssh_disconnect(session_);
            ssh_free(session_);
        }
        std::lock_guard lock(shared_.m);
        shared_.latencies.insert(shared_.latencies.end(), latencies_.begin(), latencies_.end());
        auto& door = web_ ? shared_.webLatencies : shared_.sshLatencies;
        door.insert(door.end(), latencies_.begin(), latencies_.end());
        shared_.resizes += resizes_;
        shared_.chats += chats_;
        shared_.heard += heard_;
        if (connectedUs_ > 0) shared_.connects.push_back(connectedUs_);
    }

    static constexpr const char* kStopped = "(stopped)";

private:
    std::uint64_t GameSeed() const { return s_.seed + static_cast<std::uint64_t>(game_); }

    // The browsers' door: the page's WebSocket, then the join by the code.
    std::string ConnectWeb() {
        const std::string origin = "http://127.0.0.1:" + std::to_string(webPort_);
        connectStartUs_ = NowUs();
        if (std::string why = ws_.Open(webPort_, "/door", origin); !why.empty()) return "browsers' door: " + why;
        if (!ws_.Send(server::web::EncodeJoin(pair_.code, nullptr))) return "browsers' door: the join could not be sent";
        return "";
    }

    std::string Connect() {
        if (web_) return ConnectWeb();
        session_ = ssh_new();
        const unsigned int port = static_cast<unsigned int>(port_);
        bool no = false;
        const std::string user = s_.sshd() ? "root" : seat_ == 1 ? "new" : pair_.code;
        ssh_options_set(session_, SSH_OPTIONS_HOST, "127.0.0.1");
        ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
        // sshd logs in the user it runs as; the game's own server reads
        // the name as what the client asks for.
        if (s_.sshd()) ssh_options_set(session_, SSH_OPTIONS_USER, nullptr);
        else ssh_options_set(session_, SSH_OPTIONS_USER, user.c_str());
        ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
        // As OpenSSH's client does for a session with a terminal.
        int nodelay = 1;
        ssh_options_set(session_, SSH_OPTIONS_NODELAY, &nodelay);
        ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
        ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
        connectStartUs_ = NowUs();
        if (ssh_connect(session_) != SSH_OK) return std::string("connect: ") + ssh_get_error(session_);
        ssh_key key = nullptr;
        if (s_.sshd()) {
            if (ssh_pki_import_privkey_file(s_.identity.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK)
                return "cannot read the key " + s_.identity;
        } else {
            ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key);
        }
        const int auth = ssh_userauth_publickey(session_, nullptr, key);
        ssh_key_free(key);
        if (auth != SSH_AUTH_SUCCESS) return std::string("no login: ") + ssh_get_error(session_);
        channel_ = ssh_channel_new(session_);
        if (ssh_channel_open_session(channel_) != SSH_OK || ssh_channel_request_pty_size(channel_, "xterm", kCols, kRows) != SSH_OK)
            return std::string("no terminal: ") + ssh_get_error(session_);
        // sshd's ForceCommand reads which game from the command asked for.
        const std::string which = std::to_string(game_) + " " + std::to_string(GameSeed());
        if ((s_.sshd() ? ssh_channel_request_exec(channel_, which.c_str()) : ssh_channel_request_shell(channel_)) != SSH_OK)
            return std::string("no shell: ") + ssh_get_error(session_);
        return "";
    }

    void Arrived() {
        const std::int64_t now = NowUs();
        if (connectStartUs_ != 0) {
            connectedUs_ = now - connectStartUs_;
            connectStartUs_ = 0;
        }
        if (sentUs_ != 0) {
            latencies_.push_back(now - sentUs_);
            sentUs_ = 0;
        }
    }

    // A browser's messages within ms: the cells change its frame; the
    // status line, the panel, the bell and the seat are not the game's
    // screen. A farewell ends it.
    bool TakeWeb(int ms, bool& got) {
        got = false;
        const std::int64_t until = NowUs() + std::int64_t{ms} * 1000;
        std::string message;
        for (;;) {
            const std::int64_t left = (until - NowUs()) / 1000;
            const auto r = ws_.Receive(static_cast<int>(std::max<std::int64_t>(left, 0)), message);
            if (r == bench::WebSocketClient::Got::Closed) return false;
            if (r == bench::WebSocketClient::Got::Nothing) return true;
            if (message.empty()) continue;
            const auto kind = static_cast<server::web::ServerKind>(message[0]);
            if (kind == server::web::ServerKind::Farewell) return false;
            if (kind == server::web::ServerKind::Status) Heard(message.substr(1));
            if (kind != server::web::ServerKind::Cells) continue;
            if (!server::web::ApplyCells(message, webFrame_)) {
                badMessage_ = true;
                return false;
            }
            got = true;
            Arrived();
            return true;
        }
    }

    // Reads what comes within ms; false at the end of the connection.
    bool Take(int ms, bool& got) {
        if (web_) return TakeWeb(ms, got);
        char buf[16384];
        got = false;
        const int n = ssh_channel_read_timeout(channel_, buf, sizeof buf, 0, std::max(ms, 1));
        if (n < 0 || (n == 0 && ssh_channel_is_eof(channel_))) return false;
        if (n > 0) {
            got = true;
            Arrived();
            screen_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
            if (rows_ == bench::AnsiScreen::kMostRows) Heard(screen_.RowText(rows_));
        }
        return true;
    }

    void Send(char key) {
        sentUs_ = NowUs();
        if (web_) ws_.Send(server::web::EncodeKeys(std::string_view(&key, 1)));
        else ssh_channel_write(channel_, &key, 1);
    }

    // The other seat's chat line on this client's status line, counted once.
    void Heard(const std::string& status) {
        const std::string other = "SEAT " + std::to_string(3 - seat_) + " SAYS ";
        const auto at = status.find(other);
        if (at == std::string::npos) return;
        const std::string line = status.substr(at, status.find_first_not_of("0123456789", at + other.size()) - at);
        if (line == lastHeard_) return;
        lastHeard_ = line;
        ++heard_;
    }

    const Frame& Shown() const { return web_ ? webFrame_ : screen_.frame(); }

    // A chat line, and from ssh a window change: what friends do beside
    // the game's keys. No key is in flight, so what they bring back is
    // timed as no key's.
    void Mix() {
        const std::string text = "GAME " + std::to_string(game_) + " SEAT " + std::to_string(seat_) + " SAYS " + std::to_string(chats_);
        if (web_) {
            ws_.Send(server::web::EncodeChat(text));
        } else {
            rows_ = rows_ == kRows ? bench::AnsiScreen::kMostRows : kRows;
            screen_.SetRows(rows_);
            ssh_channel_change_pty_size(channel_, kCols, rows_);
            ++resizes_;
            const std::string keys = "\t" + text + "\r";
            ssh_channel_write(channel_, keys.data(), static_cast<std::uint32_t>(keys.size()));
        }
        ++chats_;
        nextMixUs_ += std::int64_t{s_.mixSeconds} * 1000000;
    }

    // The game's next key slot, taken if it is due; else how long until it
    // is (ms, at least 1).
    int TakeSlot() {
        if (s_.keysPerSecond <= 0) return 0;
        const std::int64_t step = static_cast<std::int64_t>(1e6 / s_.keysPerSecond);
        for (;;) {
            const std::int64_t now = NowUs();
            std::int64_t due = pair_.nextKeyUs.load();
            if (now < due) return static_cast<int>(std::max<std::int64_t>((due - now) / 1000, 1));
            if (pair_.nextKeyUs.compare_exchange_weak(due, now + step)) return 0;
        }
    }

    std::string Play() {
        if (seat_ > 1) {
            std::unique_lock lock(pair_.m);
            pair_.cv.wait(lock, [&] { return !pair_.code.empty() || !pair_.failure.empty(); });
            if (!pair_.failure.empty()) return "";
        }
        if (std::string why = Connect(); !why.empty()) return why;
        const std::int64_t limit = NowUs() + std::int64_t{kGameLimitS} * 1000000;
        std::string pending;  // the rest of an answer, a key at a time
        std::int64_t lastSent = 0;
        bool changed = false;   // bytes came since the screen was last read
        bool seen = false;      // the first screen came
        // Each client's first mix at its own time within the first period.
        if (s_.mixSeconds > 0)
            nextMixUs_ = NowUs() + std::int64_t{s_.mixSeconds} * 1000000 * ((game_ * 2 + seat_) % 7 + 1) / 8;
        while (NowUs() < std::min(limit, stopUs_.load())) {
            int wait = changed ? kQuietMs : kIdleMs;
            int slotIn = 0;
            if (s_.mixSeconds > 0 && inGame_ && pending.empty() && sentUs_ == 0 && !changed && NowUs() >= nextMixUs_) {
                // Woken when the slot is due, as the typing client is: else
                // a client that types takes every slot first.
                slotIn = TakeSlot();
                if (slotIn == 0) {
                    Mix();
                    continue;
                }
                wait = std::min(wait, slotIn);
            }
            if (!pending.empty() && sentUs_ == 0 && !changed) {
                slotIn = TakeSlot();
                if (slotIn == 0) {
                    Send(pending.front());
                    pending.erase(0, 1);
                    lastSent = NowUs();
                    continue;
                }
                wait = std::min(wait, slotIn);
            }
            if (sentUs_ != 0) wait = std::min<int>(wait, static_cast<int>(std::max<std::int64_t>((lastSent + kNoAnswerMs * 1000 - NowUs()) / 1000, 1)));
            bool got = false;
            if (!Take(wait, got)) return badMessage_ ? "a cells message the page could not read" : "the connection ended before the game";
            if (got) {
                changed = true;
                if (!seen) {
                    seen = true;
                    FirstScreen();
                }
                continue;
            }
            if (sentUs_ != 0 && NowUs() - lastSent >= kNoAnswerMs * 1000) {
                sentUs_ = 0;  // dropped: not the game's key; think again
                pending.clear();
                changed = true;
            }
            if (!changed || sentUs_ != 0) continue;
            changed = false;
            const ScreenText screen(Shown());
            if (!s_.sshd() && seat_ == 1 && Lobby(screen)) continue;
            if (!inGame_ && screen.Dump().find("GAME CODE: ") == std::string::npos) inGame_ = true;
            if (FinalShown(screen)) return Finished(screen);
            if (pending.empty()) pending = Answer(screen);
        }
        return NowUs() >= stopUs_.load() ? kStopped : "the game did not end in time";
    }

    // The tmux session is up: the friend may attach to it, and once the
    // friend sees it the opener answers its questions.
    void FirstScreen() {
        if (!s_.sshd()) return;
        std::lock_guard lock(pair_.m);
        if (seat_ == 1) {
            pair_.code = "up";
            pair_.startUs = NowUs();
        } else {
            pair_.joined = true;
        }
        pair_.cv.notify_all();
    }

    bool FriendIn() {
        std::lock_guard lock(pair_.m);
        return pair_.joined;
    }

    // Both signs are required, the two totals and the words, before a client leaves.
    bool FinalShown(const ScreenText& s) { return ReadFinalTotals(s, 2).has_value() && s.Dump().find("GAME OVER") != std::string::npos; }

    // Seat 2 just leaves; the opener alone records the end time and the totals, so they are
    // written once per game.
    std::string Finished(const ScreenText& screen) {
        if (seat_ != 1) return "";
        auto totals = ReadFinalTotals(screen, 2);
        std::lock_guard lock(pair_.m);
        pair_.endUs = NowUs();
        if (!totals) return "a final screen without totals:\n" + screen.Dump();
        pair_.totals = *totals;
        pair_.cv.notify_all();
        return "";
    }

    // The opener's lobby: publish the code, start once the friend is in.
    bool Lobby(const ScreenText& screen) {
        // False when no code is on the screen, and Play goes on to the game's prompts. While the
        // code shows, the answer is true and Play only keeps reading.
        const std::string dump = screen.Dump();
        const auto at = dump.find("GAME CODE: ");
        if (at == std::string::npos) return false;
        {
            std::lock_guard lock(pair_.m);
            if (pair_.code.empty()) {
                // The label is 11 characters long and the code is the 6 after it. The lobby is
                // read many times, but only the first sight sets the code and starts the game's
                // clock.
                pair_.code = dump.substr(at + 11, 6);
                pair_.startUs = NowUs();
                pair_.cv.notify_all();
            }
        }
        // The friend's line in the list means that both seats are taken. The started_ flag keeps a
        // lobby that is still showing from getting a second S.
        if (dump.find("2  TRADER 2") != std::string::npos && !started_) {
            started_ = true;
            Send('S');
        }
        return true;
    }

    // What this seat types at the prompt on the screen, as the simulator's
    // bots answer; "" when the prompt is another's.
    std::string Answer(const ScreenText& screen) {
        const PromptAt at = Classify(screen);
        auto line = [](std::string text) { return text + '\r'; };
        auto plain = [&](Prompt p) -> std::string {
            const auto answer = PlainAnswer(p);
            if (!answer) return "";
            return answer->enter ? line(answer->keys) : answer->keys;
        };
        switch (at.prompt) {
            // The game's own questions at the start come only in a tmux
            // session (the game server's lobby answers them): the opener's,
            // once the friend sees the game.
            case Prompt::ColourQuestion:
            case Prompt::ContinuationQuestion:
                return seat_ == 1 && FriendIn() ? "n" : "";
            case Prompt::TraderCount:
                return seat_ == 1 && FriendIn() ? line("2") : "";
            case Prompt::Initials:
                return at.trader == seat_ ? line(std::string("T").append(std::to_string(seat_))) : "";
            case Prompt::Name:
                return at.trader == seat_ ? line(std::string(kBot) + " " + std::to_string(seat_)) : "";
            case Prompt::Transaction: {
                if (StatementInitials(screen) != std::string("T").append(std::to_string(seat_))) return "";
                const auto answer = player_.AnswerTo(screen, at.prompt);
                if (!answer) return "";
                pair_.turnSeat = seat_;
                return answer->enter ? line(answer->keys) : answer->keys;
            }
            case Prompt::PressToContinue:
            case Prompt::ContinueOrSave:
                return seat_ == 1 ? plain(at.prompt) : "";
            case Prompt::TransferWho:
            case Prompt::TransferAmount:
                // The trader's own: the game's server drops a key of the
                // wrong seat, but in tmux every key reaches the game.
                if (s_.sshd() && pair_.turnSeat != seat_) return "";
                return plain(at.prompt);
            default:
                return "";
        }
    }

    const Settings& s_;
    int port_, webPort_;
    int game_;
    int seat_;
    bool web_;  // comes in by the browsers' door
    ComputerPlayer player_;
    GamePair& pair_;
    Shared& shared_;
    const std::atomic<std::int64_t>& stopUs_;  // set once every game is open
    ssh_session session_ = nullptr;
    ssh_channel channel_ = nullptr;
    bench::AnsiScreen screen_;
    bench::WebSocketClient ws_;
    Frame webFrame_{};
    bool badMessage_ = false;
    bool inGame_ = false;  // past the lobby: chat lines and window changes may come
    int rows_ = kRows;
    std::int64_t nextMixUs_ = 0;
    long resizes_ = 0, chats_ = 0, heard_ = 0;
    std::string lastHeard_;
    std::int64_t sentUs_ = 0;
    std::int64_t connectStartUs_ = 0, connectedUs_ = 0;
    bool started_ = false;
    std::vector<std::int64_t> latencies_;
};

// The scratch folder and the server in it, gone whatever way the bench
// ends: at the end of main, on an error, or on a signal (see SignalWatcher).
struct Scratch {
    std::string dir;
    std::atomic<pid_t> server{0};

    ~Scratch() { Clear(); }
    void Clear() {
        StopServer();
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
            dir.clear();
        }
    }
    // The server and everything it started (sshd's sessions, tmux and the
    // games), reaped: their processor time then counts as this process's
    // children's.
    void StopServer() {
        const pid_t pid = server.exchange(0);
        if (pid <= 0) return;
        // Again until none is left: sshd or tmux may fork meanwhile.
        for (int round = 0; round < 100; ++round) {
            const auto left = bench::Descendants(::getpid());
            if (left.empty()) break;
            for (const pid_t p : left) ::kill(p, SIGKILL);
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            ::usleep(10000);
        }
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
};

Scratch* g_scratch = nullptr;

// SIGINT and SIGTERM end the bench by this thread, so that its folder and
// its server go too.
void SignalWatcher(sigset_t set) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) return;
    std::fprintf(stderr, "stopped by signal %d\n", sig);
    if (g_scratch) g_scratch->Clear();
    std::_Exit(130);
}

std::string MakeScratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quandril-load-XXXXXX";
    if (!::mkdtemp(dir.data())) return "";
    return dir;
}

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// Starts the server with its log in the scratch folder; its ports (ssh 0
// when it did not start, web 0 unless --browser).
Ports StartServer(const Settings& s, Scratch& scratch, const sigset_t& blocked) {
    const std::string log = scratch.dir + "/server.log";
    const int sshdPort = s.sshd() ? FreePort() : 0;
    const pid_t pid = fork();
    if (pid == 0) {
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (logFd < 0 || ::dup2(logFd, STDERR_FILENO) < 0) _exit(126);
        if (s.sshd()) {
            const std::string listen = "ListenAddress=127.0.0.1:" + std::to_string(sshdPort);
            execl(s.server.c_str(), s.server.c_str(), "-D", "-e", "-f", s.sshdConfig.c_str(), "-o", listen.c_str(), nullptr);
        } else {
            setenv("XDG_DATA_HOME", scratch.dir.c_str(), 1);
            const std::string n = std::to_string(s.games), c = std::to_string(2 * s.games + 8), a = std::to_string(4 * s.games + 8);
            const std::string seed = std::to_string(s.seed);
            // The browsers' door on a free port, or none: the default
            // 8080 may be another's.
            const char* web = s.browser ? "127.0.0.1:0" : "off";
            execl(s.server.c_str(), s.server.c_str(), "--allow-root", "--listen", "127.0.0.1:0", "--web", web, "--speed", "0", "--seed",
                  seed.c_str(), "--max-games", n.c_str(), "--max-connections", c.c_str(), "--per-address", a.c_str(),
                  "--per-address-open", a.c_str(), nullptr);
        }
        _exit(127);
    }
    if (pid < 0) return {};
    scratch.server = pid;
    int port = 0, webPort = 0;
    for (int i = 0; i < 200 && (port == 0 || (s.browser && webPort == 0)); ++i) {
        usleep(50000);
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            scratch.server = 0;
            break;
        }
        if (s.sshd()) {
            if (Answers(sshdPort)) port = sshdPort;
            continue;
        }
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            if (auto at = line.find("listening on 127.0.0.1:"); at != std::string::npos) port = std::atoi(line.c_str() + at + 23);
            const std::string door = "browsers' door at http://127.0.0.1:";
            if (auto at = line.find(door); at != std::string::npos) webPort = std::atoi(line.c_str() + at + door.size());
        }
    }
    if (s.browser && webPort == 0) port = 0;
    if (port == 0) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "the server did not start%s; its log:\n%s\n", s.browser ? " with a browsers' door" : "", text.c_str());
    }
    return {port, webPort};
}

// What the server is made of now: the game's server is one process; sshd
// is every process below this one (this process is their subreaper, so
// tmux's servers, which leave their parents, count too).
std::vector<pid_t> ServerProcesses(const Settings& s, pid_t server) {
    if (!s.sshd()) return {server};
    return bench::Descendants(::getpid());
}

double ChildrenCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

std::optional<Settings> Parse(int argc, char** argv) {
    Settings s;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--keys-per-second" && more) s.keysPerSecond = std::atof(argv[++i]);
        else if (a == "--seconds" && more) s.seconds = std::atoi(argv[++i]);
        else if (a == "--sshd" && more) s.sshdConfig = argv[++i];
        else if (a == "--identity" && more) s.identity = argv[++i];
        else if (a == "--browser") s.browser = true;
        else if (a == "--mix" && more) s.mixSeconds = std::atoi(argv[++i]);
        else if (a.rfind("--", 0) == 0) return std::nullopt;
        else rest.push_back(a);
    }
    if (rest.size() < 2 || rest.size() > 4) return std::nullopt;
    s.server = rest[0];
    std::ifstream dataIn(rest[1], std::ios::binary);
    s.data.assign((std::istreambuf_iterator<char>(dataIn)), std::istreambuf_iterator<char>());
    if (rest.size() > 2) s.games = std::atoi(rest[2].c_str());
    if (rest.size() > 3) s.seed = std::strtoull(rest[3].c_str(), nullptr, 10);
    if (s.data.empty() || s.games < 1 || s.games > kMostGames || s.keysPerSecond < 0 || s.keysPerSecond > 1000 || s.seconds < 0 ||
        s.seconds > 24 * 3600 || (s.sshd() && s.identity.empty()) ||
        s.mixSeconds < 0 || s.mixSeconds > 3600 || (s.sshd() && (s.browser || s.mixSeconds > 0)))
        return std::nullopt;
    return s;
}

double At(std::vector<std::int64_t>& v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return static_cast<double>(v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))]) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = Parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s [--keys-per-second X] [--seconds S] [--browser] [--mix S] [--sshd CONFIG --identity KEY] SERVER DATA [GAMES [SEED]]\n"
                     "  (DATA the reference data file; GAMES 1-%d)\n",
                     argv[0], kMostGames);
        return 2;
    }
    const Settings& s = *parsed;

    // Two sockets a game here, and the server's own: the soft limit up to
    // the hard one.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Processes that leave their parent (tmux's server) become ours.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    Scratch scratch;
    scratch.dir = MakeScratch();
    if (scratch.dir.empty()) {
        std::fprintf(stderr, "no scratch folder in %s: %s\n", std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp", std::strerror(errno));
        return 1;
    }
    g_scratch = &scratch;
    // Not even a fault of the bench leaves sshd, tmux and the games behind.
    std::set_terminate([] {
        if (g_scratch) g_scratch->Clear();
        std::abort();
    });
    std::thread(SignalWatcher, blocked).detach();

    const Ports ports = StartServer(s, scratch, blocked);
    if (ports.ssh == 0) return 1;  // scratch's destructor stops it and removes the folder
    const pid_t pid = scratch.server;
    usleep(200000);
    const long baseKb = bench::PssKb(ServerProcesses(s, pid));
    double baseCpu = ChildrenCpuSeconds();
    for (const pid_t p : ServerProcesses(s, pid)) baseCpu += bench::CpuSeconds(p);

    ssh_init();
    Shared shared;
    std::vector<GamePair> pairs(static_cast<std::size_t>(s.games));
    std::vector<std::thread> threads;
    std::atomic<long> peakKb{baseKb};
    std::atomic<bool> done{false};
    std::mutex doneM;
    std::condition_variable doneCv;
    std::thread sampler([&] {
        // Reading every process's smaps costs: sample less often the
        // longer a sample takes.
        while (!done) {
            const std::int64_t t0 = NowUs();
            peakKb = std::max(peakKb.load(), bench::PssKb(ServerProcesses(s, pid)));
            const std::int64_t waitMs = std::max<std::int64_t>(200, (NowUs() - t0) * 4 / 1000);
            std::unique_lock lock(doneM);
            doneCv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return done.load(); });
        }
    });
    const std::int64_t startUs = NowUs();
    // Every game plays SECONDS once all are open.
    std::atomic<std::int64_t> stopUs{INT64_MAX};
    // Games open one after the other, so that the i-th opened plays seed + i
    // on the game's server (sshd's are told their seed), and so that each
    // connection's set-up is timed alone on both.
    for (int g = 0; g < s.games; ++g) {
        GamePair& pair = pairs[static_cast<std::size_t>(g)];
        threads.emplace_back([&, g] { Client(s, ports, g, 1, pair, shared, stopUs).Run(); });
        {
            std::unique_lock lock(pair.m);
            pair.cv.wait(lock, [&] { return !pair.code.empty() || !pair.failure.empty(); });
        }
        threads.emplace_back([&, g] { Client(s, ports, g, 2, pair, shared, stopUs).Run(); });
    }
    if (s.seconds > 0) stopUs = NowUs() + std::int64_t{s.seconds} * 1000000;
    const double openSeconds = static_cast<double>(NowUs() - startUs) / 1e6;
    for (auto& t : threads) t.join();
    {
        std::lock_guard lock(doneM);
        done = true;
    }
    doneCv.notify_all();
    sampler.join();
    scratch.StopServer();
    const double cpu = ChildrenCpuSeconds() - baseCpu;
    ssh_finalize();

    int same = 0, failed = 0, ended = 0, stopped = 0;
    double gameSeconds = 0;
    for (int g = 0; g < s.games; ++g) {
        GamePair& pair = pairs[static_cast<std::size_t>(g)];
        if (!pair.failure.empty()) {
            ++failed;
            std::fprintf(stderr, "game %d: %s\n", g, pair.failure.c_str());
            continue;
        }
        if (pair.startUs == 0) continue;  // never opened: its failure is counted above
        gameSeconds += static_cast<double>(pair.endUs - pair.startUs) / 1e6;
        if (pair.totals.empty()) {
            if (pair.stopped) ++stopped;
            else {
                ++failed;
                std::fprintf(stderr, "game %d: no final totals\n", g);
            }
            continue;
        }
        ++ended;
        sim::GameSetup setup;
        setup.data = s.data;
        setup.bots = {kBot, kBot};
        setup.seed = s.seed + static_cast<std::uint64_t>(g);
        const sim::GameResult headless = sim::PlayGame(setup);
        if (headless.totals == pair.totals) ++same;
        else std::fprintf(stderr, "game %d: totals differ from the headless game of seed %llu\n", g,
                          static_cast<unsigned long long>(setup.seed));
    }
    const char* target = s.sshd() ? "sshd+tmux" : "quandril-server";
    const double gameHours = gameSeconds / 3600.0;
    const double perGameKb = static_cast<double>(peakKb.load() - baseKb) / s.games;
    const double cpuPerHour = gameHours > 0 ? cpu / gameHours : 0.0;
    const std::size_t keys = shared.latencies.size();
    const double median = At(shared.latencies, 0.5), p99 = At(shared.latencies, 0.99), max = At(shared.latencies, 1.0);
    const double connectMedian = At(shared.connects, 0.5), connectP99 = At(shared.connects, 0.99);
    const double sshP99 = At(shared.sshLatencies, 0.99), webP99 = At(shared.webLatencies, 0.99);
    std::printf("%s: games %d (opened in %.1f s), ended %d, final totals as headless %d, still playing at the time limit %d, failed %d\n",
                target, s.games, openSeconds, ended, same, stopped, failed);
    std::printf("pace: %.1f keys a second a game; key to frame: %zu keys, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                s.keysPerSecond, keys, median, p99, max);
    if (s.browser)
        std::printf("by door: ssh %zu keys, median %.2f ms, p99 %.2f ms, max %.2f ms; browsers' %zu keys, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    shared.sshLatencies.size(), At(shared.sshLatencies, 0.5), sshP99, At(shared.sshLatencies, 1.0),
                    shared.webLatencies.size(), At(shared.webLatencies, 0.5), webP99, At(shared.webLatencies, 1.0));
    if (s.mixSeconds > 0)
        std::printf("mixed in: %ld window changes, %ld chat lines sent, %ld seen on the other client's status line\n", shared.resizes,
                    shared.chats, shared.heard);
    std::printf("connect to first screen: median %.1f ms, p99 %.1f ms\n", connectMedian, connectP99);
    std::printf("server memory (PSS): %ld KB before, %ld KB at the peak, %.0f KB per game\n", baseKb, peakKb.load(), perGameKb);
    std::printf("server processor time: %.2f s for %.2f game-hours played: %.1f s per game-hour, %.3f ms per key\n", cpu,
                gameHours, cpuPerHour, keys > 0 ? cpu * 1000.0 / static_cast<double>(keys) : 0.0);
    // One line for scripts (sshd_compare.sh).
    std::printf("result target=%s games=%d keys=%zu median_ms=%.3f p99_ms=%.3f max_ms=%.3f connect_median_ms=%.1f "
                "connect_p99_ms=%.1f pss_kb_per_game=%.0f cpu_s_per_game_hour=%.2f failed=%d differ=%d ssh_p99_ms=%.3f web_p99_ms=%.3f "
                "resizes=%ld chats=%ld heard=%ld\n",
                target, s.games, keys, median, p99, max, connectMedian, connectP99, perGameKb, cpuPerHour, failed, ended - same,
                sshP99, webP99, shared.resizes, shared.chats, shared.heard);
    return failed == 0 && same == ended ? 0 : 1;
}
