// The game server under load: GAMES games at once on loopback, each with
// two SSH clients that play by keys as the simulator's bots do, to the end.
// Reports the time from a key sent to the first bytes of the frame it
// brought (median and 99th percentile), the server's memory per game and
// its processor time per game-hour, and checks every game's final totals
// against the same seed played headless.
//
//   quandril_server_load SERVER DATA [GAMES [SEED]]
//
// It starts SERVER itself on a free port with a data directory of its own
// and stops it at the end.
#include <fcntl.h>
#include <libssh/libssh.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ansi_screen.h"
#include "computer/computer_player.h"
#include "computer/screen.h"
#include "sim/bots.h"
#include "sim/game_runner.h"

using namespace quandril;
using namespace quandril::computer;

namespace {

// Plays both seats here and both seats of the headless game; the totals can only be compared while
// the two agree.
constexpr const char* kBot = "trend";
// No byte for this long: the screen is at rest and the game waits.
constexpr int kQuietMs = 40;
// A key that brings no frame in this long was not the game's: think again.
constexpr int kNoAnswerMs = 3000;
// Counted for each client from the moment it is connected, so the friend's wait for the code is
// not part of it.
constexpr int kGameLimitS = 600;

// A steady clock, so that setting the system time during a run can't bend a latency.
std::int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each client adds its own samples once, under m, as it leaves. The main thread reads them after
// joining all clients and so takes no lock.
struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::int64_t> latencies;  // microseconds
};

// What the two clients of a game and the main thread tell each other. The opener sets code once,
// which lets the friend join and the main thread open the next game. Setting failure wakes the
// same waiters, so whoever waits on cv has to test both.
struct GamePair {
    std::mutex m;
    std::condition_variable cv;
    std::string code;
    std::vector<float> totals;  // read by the opener from the final summary
    std::string failure;
    std::int64_t startUs = 0, endUs = 0;
};

// One client: connects, plays its seat by the bot's answers, and leaves at
// the final summary.
class Client {
public:
    // Four bot seeds are set aside per game, so neighbouring games never share one: seed 1000
    // gives 4000 + 0x5eed = 28301 for seat 1 and 28302 for seat 2, and seed 1001 starts at 28305.
    Client(int port, int seat, std::uint64_t seed, GamePair& pair, Shared& shared)
        : port_(port), seat_(seat), player_(sim::MakeBot(kBot, seat, seed * 4 + static_cast<std::uint64_t>(seat - 1) + 0x5eed)),
          pair_(pair), shared_(shared) {}

    // Plays, then cleans up and hands over the samples, however the game went. An empty result
    // from Play means there is nothing to report, either because the game ended or because the
    // other seat has already said what failed.
    void Run() {
        std::string why = Play();
        if (!why.empty()) {
            std::lock_guard lock(pair_.m);
            // The first failure stays, since the other client often fails only as a consequence of
            // it.
            if (pair_.failure.empty()) pair_.failure = "seat " + std::to_string(seat_) + ": " + why;
            pair_.cv.notify_all();
        }
        // The channel belongs to the session and has to go first. Both are still null when Play
        // gave up before connecting.
        if (channel_) ssh_channel_free(channel_);
        if (session_) {
            ssh_disconnect(session_);
            ssh_free(session_);
        }
        std::lock_guard lock(shared_.m);
        shared_.latencies.insert(shared_.latencies.end(), latencies_.begin(), latencies_.end());
    }

private:
    // Returns "" once a shell is open, or what went wrong. The user name carries the request:
    // "new" opens a game, a game code joins one. Whatever was made before a failure stays in the
    // members for Run to free.
    std::string Connect(const std::string& user) {
        session_ = ssh_new();
        const char* host = "127.0.0.1";
        const unsigned int port = static_cast<unsigned int>(port_);
        bool no = false;
        ssh_options_set(session_, SSH_OPTIONS_HOST, host);
        ssh_options_set(session_, SSH_OPTIONS_PORT, &port);
        ssh_options_set(session_, SSH_OPTIONS_USER, user.c_str());
        // Together with the two /dev/null files below, this keeps the user's own SSH settings out
        // of the measurement. It must be set before ssh_connect, which would otherwise read the
        // configuration files.
        ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
        ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
        ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
        if (ssh_connect(session_) != SSH_OK) return std::string("connect: ") + ssh_get_error(session_);
        ssh_key key = nullptr;
        // Each client logs in with a new key of its own. Ed25519 keys have one size, so the length
        // argument is 0.
        ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key);
        const int auth = ssh_userauth_publickey(session_, nullptr, key);
        ssh_key_free(key);
        if (auth != SSH_AUTH_SUCCESS) return "no login";
        channel_ = ssh_channel_new(session_);
        // The order is fixed by the protocol: the session channel, then the terminal, then the
        // shell. The first refusal skips the rest.
        if (ssh_channel_open_session(channel_) != SSH_OK || ssh_channel_request_pty_size(channel_, "xterm", kCols, kRows) != SSH_OK ||
            ssh_channel_request_shell(channel_) != SSH_OK)
            return "no shell";
        return "";
    }

    // Reads what comes within ms; false at the end of the connection.
    bool Take(int ms, bool& got) {
        char buf[16384];
        got = false;
        const int n = ssh_channel_read_timeout(channel_, buf, sizeof buf, 0, ms);
        // Zero bytes alone is only a timeout, which returns true with got false; it takes
        // end-of-file as well to mean that the connection is over.
        if (n < 0 || (n == 0 && ssh_channel_is_eof(channel_))) return false;
        if (n > 0) {
            got = true;
            // Only the first bytes after a key stop its clock; later pieces of the same frame find
            // sentUs_ at 0. The zero also tells Play that the key was answered.
            if (sentUs_ != 0) {
                latencies_.push_back(NowUs() - sentUs_);
                sentUs_ = 0;
            }
            screen_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        }
        return true;
    }

    void Send(char key) {
        // Taken before the write, so the time spent sending counts as latency.
        sentUs_ = NowUs();
        ssh_channel_write(channel_, &key, 1);
    }

    // Reads until the screen is at rest, decides what it shows, and sends at most one key before
    // reading again. Returns "" when this seat is done, otherwise the reason it stopped.
    std::string Play() {
        std::string code;
        if (seat_ > 1) {
            std::unique_lock lock(pair_.m);
            // Waits for a failure too, or the friend would hang forever when the opener never gets
            // a code.
            pair_.cv.wait(lock, [&] { return !pair_.code.empty() || !pair_.failure.empty(); });
            if (!pair_.failure.empty()) return "";
            code = pair_.code;
        }
        if (std::string why = Connect(seat_ == 1 ? "new" : code); !why.empty()) return why;
        const std::int64_t limit = NowUs() + std::int64_t{kGameLimitS} * 1000000;
        std::string pending;  // the rest of an answer, a key at a time
        std::int64_t lastSent = 0;
        while (NowUs() < limit) {
            bool got = false;
            if (!Take(kQuietMs, got)) return "the connection ended before the game";
            // More may follow at once, and a half-drawn screen could be taken for another prompt,
            // so nothing is decided until a read stays quiet.
            if (got) continue;
            const ScreenText screen(screen_.frame());
            if (seat_ == 1 && Lobby(screen)) continue;
            if (FinalShown(screen)) return Finished(screen);
            // Quiet but still unanswered: up to 3000 * 1000 microseconds after the key, keep
            // reading instead of typing over it.
            if (sentUs_ != 0 && NowUs() - lastSent < kNoAnswerMs * 1000) continue;  // its frame is on the way
            if (sentUs_ != 0) {
                sentUs_ = 0;  // dropped: not the game's key
                // The rest of the answer was meant for a prompt that did not take its first key,
                // so the next answer is made afresh from the screen.
                pending.clear();
            }
            // An answer of two characters and Enter takes three rounds, each waiting for the frame
            // of the key before. The bot is asked again only when all of it has gone.
            if (pending.empty()) pending = Answer(screen);
            if (pending.empty()) continue;
            Send(pending.front());
            pending.erase(0, 1);
            lastSent = NowUs();
        }
        return "the game did not end in time";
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
        switch (at.prompt) {
            case Prompt::Initials:
                // T1 and T2 are more than names: the transaction prompt below recognises its own
                // trader by these initials.
                return at.trader == seat_ ? line("T" + std::to_string(seat_)) : "";
            case Prompt::Name:
                return at.trader == seat_ ? line(std::string(kBot) + " " + std::to_string(seat_)) : "";
            case Prompt::Transaction: {
                // The statement on the screen tells whose turn it is. The bot is never shown the
                // other trader's, so it answers only for its own seat.
                if (StatementInitials(screen) != "T" + std::to_string(seat_)) return "";
                const auto answer = player_.AnswerTo(screen, at.prompt);
                if (!answer) return "";
                return answer->enter ? line(answer->keys) : answer->keys;
            }
            case Prompt::PressToContinue:
            case Prompt::ContinueOrSave:
            case Prompt::TransferWho:
            case Prompt::TransferAmount: {
                // The opener's, but for a transfer, which is the trader's own:
                // a key of the wrong seat is dropped by the server.
                if (seat_ != 1 && (at.prompt == Prompt::PressToContinue || at.prompt == Prompt::ContinueOrSave)) return "";
                const auto answer = PlainAnswer(at.prompt);
                if (!answer) return "";
                return answer->enter ? line(answer->keys) : answer->keys;
            }
            default:
                return "";
        }
    }

    int port_;
    int seat_;
    ComputerPlayer player_;
    // This and the next live in main, which joins every client thread before they go.
    GamePair& pair_;
    Shared& shared_;
    ssh_session session_ = nullptr;
    ssh_channel channel_ = nullptr;
    bench::AnsiScreen screen_;
    // When the key now waiting for its frame was sent; 0 when none is.
    std::int64_t sentUs_ = 0;
    bool started_ = false;
    std::vector<std::int64_t> latencies_;
};

// Finds key as a whole word, so it must include the colon: "VmRSS: 51200 kB" gives 51200 for
// "VmRSS:". Returns -1 when the file or the key is not there.
long ProcField(pid_t pid, const std::string& file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string word;
    while (in >> word)
        if (word == key) {
            long v = 0;
            in >> v;
            return v;
        }
    return -1;
}

// User and system time together. The process must still exist, so main asks before it kills the
// server.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces, so
    // counting starts after the last one, at field 3. Fields 14 and 15 are clock ticks: 250 + 50
    // at 100 a second make 3 seconds.
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SERVER DATA [GAMES [SEED]]\n", argv[0]);
        return 2;
    }
    const std::string server = argv[1];
    std::ifstream dataIn(argv[2], std::ios::binary);
    // Used for the headless games at the end; the server is not given this path.
    const std::string data((std::istreambuf_iterator<char>(dataIn)), std::istreambuf_iterator<char>());
    const int games = argc > 3 ? std::atoi(argv[3]) : 100;
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1000;
    if (data.empty() || games < 1 || games > 500) {
        std::fprintf(stderr, "no reference data, or GAMES not 1-500\n");
        return 2;
    }

    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char dir[] = "/tmp/quandril-load-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string log = std::string(dir) + "/server.log";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_HOME", dir, 1);
        // Every client comes from one address, so all limits grow with the games, with 8 to spare:
        // 100 games allow 208 connections and 408 per address.
        const std::string n = std::to_string(games), c = std::to_string(2 * games + 8), a = std::to_string(4 * games + 8);
        const std::string s = std::to_string(seed);
        // The server's stderr goes to a file because the parent learns the port from it. The child
        // leaves by _exit so that it does not run the parent's exit handlers.
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (logFd < 0 || ::dup2(logFd, STDERR_FILENO) < 0) _exit(126);
        execl(server.c_str(), server.c_str(), "--allow-root", "--listen", "127.0.0.1:0", "--speed", "0", "--seed", s.c_str(),
              "--max-games", n.c_str(), "--max-connections", c.c_str(), "--per-address", a.c_str(), nullptr);
        _exit(127);
    }
    int port = 0;
    // Looks 100 times, 50 ms apart, so a server that says nothing is given up after about 5
    // seconds.
    for (int i = 0; i < 100 && port == 0; ++i) {
        usleep(50000);
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line))
            if (auto at = line.find("listening on 127.0.0.1:"); at != std::string::npos) port = std::atoi(line.c_str() + at + 23);
    }
    if (port == 0) {
        std::fprintf(stderr, "the server did not start (see %s)\n", log.c_str());
        kill(pid, SIGKILL);
        return 1;
    }
    // Lets the start-up settle, so that the three figures below describe an idle server and can be
    // taken off the later ones.
    usleep(200000);
    const long baseKb = ProcField(pid, "status", "VmRSS:");
    // The server's own pages, without the shared libraries' code it maps.
    const long baseAnonKb = ProcField(pid, "status", "RssAnon:");
    const double baseCpu = CpuSeconds(pid);

    ssh_init();
    Shared shared;
    // Sized once and never grown: a GamePair holds a mutex and can't move, and the threads keep
    // references into the vector.
    std::vector<GamePair> pairs(static_cast<std::size_t>(games));
    std::vector<std::thread> threads;
    std::atomic<long> peakKb{baseKb}, peakAnonKb{baseAnonKb};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            // Only this thread writes the peaks, so a separate load and store lose nothing. A
            // failed reading of -1 never wins against the maximum.
            peakKb = std::max(peakKb.load(), ProcField(pid, "status", "VmRSS:"));
            peakAnonKb = std::max(peakAnonKb.load(), ProcField(pid, "status", "RssAnon:"));
            usleep(100000);
        }
    });
    // Games open one after the other, so that the i-th opened plays seed + i.
    for (int g = 0; g < games; ++g) {
        GamePair& pair = pairs[static_cast<std::size_t>(g)];
        threads.emplace_back([&, g] { Client(port, 1, seed + static_cast<std::uint64_t>(g), pair, shared).Run(); });
        {
            std::unique_lock lock(pair.m);
            // The server got only the first seed, so the next opener may not log in before this
            // one has its code. A failed opener also ends the wait.
            pair.cv.wait(lock, [&] { return !pair.code.empty() || !pair.failure.empty(); });
        }
        threads.emplace_back([&, g] { Client(port, 2, seed + static_cast<std::uint64_t>(g), pair, shared).Run(); });
    }
    for (auto& t : threads) t.join();
    // The sampler runs until the last client is gone, and the processor time is read before the
    // kill, while the server's /proc entry is still there.
    done = true;
    sampler.join();
    const double cpu = CpuSeconds(pid) - baseCpu;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ssh_finalize();

    int same = 0, failed = 0;
    double gameSeconds = 0;
    for (int g = 0; g < games; ++g) {
        GamePair& pair = pairs[static_cast<std::size_t>(g)];
        if (!pair.failure.empty() || pair.totals.empty()) {
            ++failed;
            std::fprintf(stderr, "game %d: %s\n", g, pair.failure.empty() ? "no final totals" : pair.failure.c_str());
            continue;
        }
        // From the opener's first sight of the code to the final summary, summed over games: 100
        // games side by side for 90 seconds count as 2.5 hours.
        gameSeconds += static_cast<double>(pair.endUs - pair.startUs) / 1e6;
        sim::GameSetup setup;
        setup.data = data;
        setup.bots = {kBot, kBot};
        setup.seed = seed + static_cast<std::uint64_t>(g);
        const sim::GameResult headless = sim::PlayGame(setup);
        // Exact equality on purpose: both runs have the same seed and bots, so any difference at
        // all counts.
        if (headless.totals == pair.totals) ++same;
        else std::fprintf(stderr, "game %d: totals differ from the headless game of seed %llu\n", g,
                          static_cast<unsigned long long>(setup.seed));
    }
    auto& l = shared.latencies;
    std::sort(l.begin(), l.end());
    // Needs the sorted list. The position is rounded down: of 200 samples, 0.99 * 199 = 197.01
    // picks index 197. Microseconds become milliseconds.
    auto at = [&](double q) { return l.empty() ? 0.0 : static_cast<double>(l[static_cast<std::size_t>(q * static_cast<double>(l.size() - 1))]) / 1000.0; };
    std::printf("games %d, ended %d, final totals as headless %d\n", games, games - failed, same);
    std::printf("key to frame: %zu keys, median %.2f ms, p99 %.2f ms, max %.2f ms\n", l.size(), at(0.5), at(0.99), at(1.0));
    std::printf("server memory: %ld KB before, %ld KB at the peak, %.0f KB per game\n", baseKb, peakKb.load(),
                static_cast<double>(peakKb.load() - baseKb) / games);
    std::printf("  of it its own (RssAnon): %ld KB before, %ld KB at the peak, %.0f KB per game\n", baseAnonKb,
                peakAnonKb.load(), static_cast<double>(peakAnonKb.load() - baseAnonKb) / games);
    std::printf("server processor time: %.2f s for %.2f game-hours played: %.1f s per game-hour\n", cpu,
                gameSeconds / 3600.0, gameSeconds > 0 ? cpu / (gameSeconds / 3600.0) : 0.0);
    std::error_code ignored;
    // The log goes with the directory; it stays only when the server did not start, where the
    // message points to it.
    std::filesystem::remove_all(dir, ignored);
    return failed == 0 && same == games ? 0 : 1;
}
