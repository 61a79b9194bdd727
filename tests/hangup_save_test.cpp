// A game ended from outside (the terminal hung up, SIGTERM) is kept as it
// stood at its last continue/save prompt, exactly as "S" there would have
// kept it, and never at the cost of another game's saved file.
#include "platform/posix/hangup_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "app/play.h"
#include "data/save_file_format.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"
#include "support/full_disk.h"
#include "support/shipped_data.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PlayedGame {
    explicit PlayedGame(std::uint64_t seed) : random(seed) { files.files["QUANDAT1.DAT"] = test::ShippedData(); }
    void Play(PlayOptions options) {
        options.savePoint = [this](const std::string& bytes) {
            points.push_back(bytes);
            filesAtPoint.push_back(files.files.count(kSaveFileName) ? files.files[kSaveFileName] : "");
        };
        try {
            quandril::Play(platform, options);
        } catch (const GameHeld&) {
            held = true;
        } catch (const ScriptEnded&) {
        }
    }
    HeadlessDisplay display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    SeededRandom random;
    VirtualClock clock;
    MemoryFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
    std::vector<std::string> points, filesAtPoint;
    bool held = false;
};

TEST(HangupSave, AtEveryPromptTheFileThatSWouldWrite) {
    PlayedGame game(4);
    for (const char* line : {"n", "n"}) game.keys.Press(line);
    for (const char* line : {"1", "AB", "ALICE"}) game.keys.Line(line);
    game.keys.Press("S");  // saved at the first prompt
    game.keys.Press("c");  // the disk is in
    game.Play({});
    ASSERT_EQ(game.points.size(), 2u) << "the first prompt, and the same quarter's after the save";
    ASSERT_TRUE(game.files.files.count(kSaveFileName));
    EXPECT_EQ(game.points[0], game.files.files[kSaveFileName]);
    EXPECT_EQ(game.points[1], game.files.files[kSaveFileName]);
}

TEST(HangupSave, EveryQuarterUpToTheLastYearAndNothingThen) {
    PlayedGame game(5);
    game.keys.Press("n");
    game.keys.Press("n");
    game.keys.Line("0");  // the computer plays alone to the end
    PlayOptions options;
    options.computers = std::vector<ComputerLevel>(2, ComputerLevel::Normal);
    options.speed = 0.0;
    game.Play(options);
    ASSERT_TRUE(game.held);
    ASSERT_EQ(game.points.size(), 61u) << "fifteen years of four quarters, then the last year's prompt";
    EXPECT_EQ(game.points.back(), "");
    GameState st;
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(game.points[59], st, problem)) << problem;
    EXPECT_EQ(st.Year, 15.0f);
    EXPECT_EQ(st.Quarter, 4.0f);
}

class HangupSaveFile : public ::testing::Test {
protected:
    HangupSaveFile() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        SetHangupSaveTarget(target.string());
    }
    ~HangupSaveFile() override {
        KeepOnHangup("");
        SetHangupSaveTarget("");
        fs::remove_all(dir);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir = fs::temp_directory_path() / ("quandril-hangup-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path target = dir / "QUANSAVE.DAT";
};

TEST_F(HangupSaveFile, WrittenOnceAndOnlyWhenThereIsAGameToKeep) {
    WriteHangupSave();
    EXPECT_TRUE(Names().empty()) << "before the first prompt";
    KeepOnHangup("first\r\n");
    KeepOnHangup("second\r\n");
    WriteHangupSave();
    EXPECT_EQ(Get(target), "second\r\n");
    fs::remove(target);
    WriteHangupSave();
    EXPECT_TRUE(Names().empty()) << "once";
    KeepOnHangup("third\r\n");
    KeepOnHangup("");  // on to the final evaluation
    WriteHangupSave();
    EXPECT_TRUE(Names().empty());
}

TEST_F(HangupSaveFile, AnotherGamesFileIsKeptUnderAFreeNumber) {
    const struct {
        const char* what;
        bool own;        // this run loaded or wrote the file there
        bool taken1;     // QUANSAVE.DAT.1 is there already
        const char* keptAs;  // "" when nothing is set aside
    } cases[] = {
        {"this run's own file", true, false, ""},
        {"another game's", false, false, "QUANSAVE.DAT.1"},
        {"another game's, .1 taken", false, true, "QUANSAVE.DAT.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
        std::ofstream(target, std::ios::binary) << "the game there\r\n";
        if (c.taken1) std::ofstream(dir / "QUANSAVE.DAT.1") << "older\r\n";
        NoteOwnFile(c.own ? target.string() : (dir / "elsewhere").string());
        KeepOnHangup("this game\r\n");
        WriteHangupSave();
        EXPECT_EQ(Get(target), "this game\r\n");
        if (c.keptAs[0] != '\0') {
            EXPECT_EQ(Get(dir / c.keptAs), "the game there\r\n");
        }
        if (c.taken1) {
            EXPECT_EQ(Get(dir / "QUANSAVE.DAT.1"), "older\r\n");
        }
        EXPECT_EQ(Names().size(), 1u + (c.taken1 ? 1u : 0u) + (c.keptAs[0] != '\0' ? 1u : 0u)) << "no temporary file";
    }
    // A file changed after this run wrote it is another game's now.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    std::ofstream(target, std::ios::binary) << "ours\r\n";
    NoteOwnFile(target.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ofstream(target, std::ios::binary) << "rewritten by another game\r\n";
    KeepOnHangup("this game\r\n");
    WriteHangupSave();
    EXPECT_EQ(Get(dir / "QUANSAVE.DAT.1"), "rewritten by another game\r\n");
    // A symbolic link there is kept as it is, as a link.
    fs::remove(dir / "QUANSAVE.DAT.1");
    fs::remove(target);
    std::ofstream(dir / "real.sav") << "linked\r\n";
    fs::create_symlink("real.sav", target);
    KeepOnHangup("this game\r\n");
    WriteHangupSave();
    EXPECT_TRUE(fs::is_symlink(dir / "QUANSAVE.DAT.1"));
    EXPECT_EQ(Get(dir / "real.sav"), "linked\r\n");
    EXPECT_EQ(Get(target), "this game\r\n");
}

// What f writes on standard error.
template <typename F>
std::string StandardErrorOf(F&& f) {
    const fs::path file = fs::temp_directory_path() / ("quandril-stderr-" + std::to_string(::getpid()));
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    f();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    const std::string said = Get(file);
    fs::remove(file);
    return said;
}

// A save that cannot be written is said as a failed save is, and what was
// there stays, with no temporary file.
TEST_F(HangupSaveFile, AFailedSaveIsSaidAndLeavesWhatWasThere) {
    test::FullDisk full("quandril-hangup-full");
    const std::string pid = std::to_string(::getpid());
    const struct {
        const char* what;
        fs::path target;
        const char* said;  // after the path of the file it failed on
    } cases[] = {
        {"the temporary name taken", dir / "QUANSAVE.DAT", ".tmp-PID: cannot create: Is a directory"},
        {"no directory", dir / "gone" / "QUANSAVE.DAT", ".tmp-PID: cannot create: No such file or directory"},
        {"a full disk", full.dir() / "QUANSAVE.DAT", ".tmp-PID: cannot write: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.target.parent_path() == full.dir()) {
            if (!full.mounted()) {
                std::cout << "[  SKIPPED ] the full disk: no tmpfs may be mounted here\n";
                continue;
            }
            std::ofstream(c.target, std::ios::binary) << "the game there\r\n";
            full.Fill();
        }
        if (c.target.parent_path() == dir) fs::create_directory(dir / ("QUANSAVE.DAT.tmp-" + pid));
        SetHangupSaveTarget(c.target.string());
        NoteOwnFile(c.target.string());
        KeepOnHangup(std::string(8192, 'g') + "\r\n");
        std::string said = StandardErrorOf(WriteHangupSave);
        const std::string start = "quandril: " + c.target.string();
        ASSERT_EQ(said.rfind(start, 0), 0u) << said;
        said.erase(0, start.size());
        std::string expected = c.said;
        expected.replace(expected.find("PID"), 3, pid);
        EXPECT_EQ(said, expected + "; the game was not kept\n");
        if (fs::exists(c.target.parent_path())) {
            for (const auto& e : fs::directory_iterator(c.target.parent_path())) {
                if (e.is_regular_file()) {
                    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
                }
            }
        }
        if (c.target.parent_path() == full.dir()) {
            EXPECT_EQ(Get(c.target), "the game there\r\n");
        }
        fs::remove_all(dir / ("QUANSAVE.DAT.tmp-" + pid));
    }
}

// A new game clears the temporary files that killed hangup saves left
// beside its saved game, and only those.
TEST_F(HangupSaveFile, ANewGameClearsWhatKilledSavesLeft) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = "QUANSAVE.DAT.tmp-" + std::to_string(gone);
    const std::string alive = "QUANSAVE.DAT.tmp-" + std::to_string(::getppid());
    const std::string other = "OTHER.DAT.tmp-" + std::to_string(gone);
    for (const std::string& name : {stale, alive, other}) std::ofstream(dir / name) << "half\r\n";
    SetHangupSaveTarget(target.string());
    EXPECT_EQ(Names(), (std::vector<std::string>{other, alive}));
}

// Counts a text's appearances in a stream read in pieces, also across the
// pieces' edges.
struct Appearances {
    explicit Appearances(std::string_view what) : text(what) {}
    void Feed(std::string_view bytes) {
        tail.append(bytes);
        std::size_t end = 0;
        for (std::size_t at; (at = tail.find(text, end)) != std::string::npos; end = at + text.size()) ++seen;
        // What is kept could still begin an appearance.
        const std::size_t partial = text.size() - 1;
        tail.erase(0, std::max(end, tail.size() > partial ? tail.size() - partial : 0));
    }
    std::string text;
    std::string tail;
    int seen = 0;
};

TEST(HangupSaveProgram, AppearancesAreCountedAcrossPieces) {
    Appearances a("SAVE GAME");
    for (const char* piece : {"..SAVE", " GAME..SAVE GAMESAVE GA", "ME", "", "SAVE GAM", "x"}) a.Feed(piece);
    EXPECT_EQ(a.seen, 3);
}

// The real program hung up at random moments of its own progress, from
// before its first prompt through every quarter the computer plays alone to
// its final screen: the other game's file in the directory is never lost,
// what is written is a whole saved game no older than the last prompt seen,
// and no temporary file stays. A game that is not read waits on its
// terminal, so what has been read tells how far it has come, whatever the
// machine's speed.
TEST(HangupSaveProgram, TwoHundredHangupsLoseNoSavedFile) {
    constexpr int kRuns = 200, kAtOnce = 8;
    // The moment: 0 at the question before the game; 1 to 61 once that many
    // continue/save prompts have been seen (the 61st is the last year's,
    // which keeps nothing); 62 once the final screen is seen.
    constexpr int kQuarters = 60, kLastPrompt = kQuarters + 1, kAtTheEnd = kLastPrompt + 1;
    const std::string other = Get(fs::path(QUANDRIL_SOURCE_DIR) / "tests/golden/one_trader.sav");
    ASSERT_FALSE(other.empty());
    const fs::path root = fs::temp_directory_path() / ("quandril-hangups-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::mt19937 pick(19);
    int saved = 0;
    for (int first = 0; first < kRuns; first += kAtOnce) {
        struct Run {
            fs::path dir;
            pid_t pid = -1;
            int master = -1;
            int moment = 0;
            std::string screen;
            int answered = 0;  // questions seen: none, the saved game's, the people's, the board
            Appearances prompts{"S TO SAVE GAME"};
            Appearances over{"GAME OVER"};
            long typedMs = -100;
            int typed = 0;
        };
        const auto Come = [&](const Run& r) {
            return r.moment == 0 ? r.answered >= 1 : r.moment <= kLastPrompt ? r.prompts.seen >= r.moment : r.over.seen > 0;
        };
        std::vector<Run> runs(kAtOnce);
        for (int i = 0; i < kAtOnce; ++i) {
            Run& r = runs[static_cast<std::size_t>(i)];
            r.dir = root / std::to_string(first + i);
            fs::create_directories(r.dir);
            std::ofstream(r.dir / "QUANSAVE.DAT", std::ios::binary) << other;
            r.moment = std::uniform_int_distribution<int>(0, kAtTheEnd)(pick);
            struct winsize size {};
            size.ws_row = 25;
            size.ws_col = 40;
            r.pid = ::forkpty(&r.master, nullptr, nullptr, &size);
            ASSERT_GE(r.pid, 0);
            // The games started after this one must not hold its terminal
            // open: closing it is this one's hangup.
            if (r.pid > 0) ::fcntl(r.master, F_SETFD, FD_CLOEXEC);
            if (r.pid == 0) {
                if (::chdir(r.dir.c_str()) != 0) ::_exit(127);
                ::setenv("TERM", "xterm", 1);
                ::setenv("XDG_DATA_HOME", r.dir.c_str(), 1);  // the results of a game played to its end
                ::execl(QUANDRIL_BINARY, QUANDRIL_BINARY, "--mute", "--mono", "--speed", "0", "--computer", "1",
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
        }
        // Answer each game's questions (a new game, no people) until its moment comes.
        const auto start = std::chrono::steady_clock::now();
        for (bool waiting = true; waiting;) {
            waiting = false;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            for (Run& r : runs) {
                if (r.pid < 0) continue;
                // Only a game that stopped on its way there is given up on.
                const bool stuck = ms > 120'000;
                if (Come(r) || stuck) {
                    if (stuck) ADD_FAILURE() << r.dir << ": moment " << r.moment << " never came";
                    // The terminal goes away, as when its window is closed.
                    ::close(r.master);
                    ::kill(r.pid, SIGHUP);
                    int status = 0;
                    for (int tries = 0; ::waitpid(r.pid, &status, WNOHANG) == 0; ++tries) {
                        if (tries == 3000) {
                            ADD_FAILURE() << r.dir << ": still running 30 s after the hangup at moment " << r.moment;
                            ::kill(r.pid, SIGKILL);
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << r.dir << ": " << status;
                    r.pid = -1;
                    continue;
                }
                waiting = true;
                pollfd p{r.master, POLLIN, 0};
                while (::poll(&p, 1, 0) > 0) {
                    char buf[4096];
                    const ssize_t n = ::read(r.master, buf, sizeof buf);
                    if (n <= 0) break;
                    const std::string_view piece(buf, static_cast<std::size_t>(n));
                    r.prompts.Feed(piece);
                    r.over.Feed(piece);
                    r.screen.append(piece);
                    // Each question's text, then its answer: typed again and
                    // again, since what comes before the question waits is dropped.
                    static const char* const kNext[] = {"saved game", "people", "BIG BOARD"};
                    if (r.answered < 3 && r.screen.find(kNext[r.answered]) != std::string::npos) {
                        ++r.answered;
                        r.screen.clear();
                    }
                    if (r.screen.size() > 4096) r.screen.erase(0, r.screen.size() - 64);
                    // Read no further than the moment.
                    if (Come(r)) break;
                }
                // One key at a time: "0" and Enter by turns for the count.
                if (r.moment > 0 && r.answered >= 1 && r.answered <= 2 && ms - r.typedMs >= 30) {
                    const char key = r.answered == 1 ? 'n' : r.typed++ % 2 == 0 ? '0' : '\r';
                    [[maybe_unused]] const ssize_t w = ::write(r.master, &key, 1);
                    r.typedMs = ms;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (const Run& r : runs) {
            SCOPED_TRACE(r.dir.string() + ", hung up at moment " + std::to_string(r.moment));
            const std::string there = Get(r.dir / "QUANSAVE.DAT");
            bool kept = there == other;
            for (const auto& e : fs::directory_iterator(r.dir)) {
                if (!e.is_regular_file()) continue;  // the hall of fame's directory
                const std::string name = e.path().filename().string();
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary file: " << name;
                kept = kept || (name.rfind("QUANSAVE.DAT.", 0) == 0 && Get(e.path()) == other);
            }
            EXPECT_TRUE(kept) << "the other game's file was lost";
            if (r.moment == 0 || r.moment == kAtTheEnd) {
                EXPECT_EQ(there, other) << "nothing to keep before the first prompt or after the end";
            }
            if (there != other) {
                ++saved;
                GameState st;
                std::string problem;
                EXPECT_TRUE(ReadSaveFile(there, st, problem)) << problem;
                const int quarter = static_cast<int>((st.Year - 1) * 4 + st.Quarter);
                EXPECT_GE(quarter, r.moment) << "older than the last prompt seen";
            } else if (r.moment > 0 && r.moment <= kQuarters - 4) {
                // The game is never more than a terminal's buffer ahead of
                // what was read, far less than the quarters left.
                ADD_FAILURE() << "nothing kept at a prompt well before the end";
            }
        }
    }
    fs::remove_all(root);
    EXPECT_GT(saved, kRuns / 2) << "few hangups came during a game";
    EXPECT_FALSE(fs::exists(root)) << "left behind";
}

// The program on a terminal of its own, playing the computer's game alone
// at full speed from the saved-game question on, in its own directory.
// Its controlling terminal, unless told otherwise: then closing the
// terminal sends it no SIGHUP, and only its reads find the terminal gone.
struct GameOnTerminal {
    explicit GameOnTerminal(const fs::path& where, bool controlling = true) : dir(where) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 40;
        if (controlling) {
            pid = ::forkpty(&master, nullptr, nullptr, &size);
        } else {
            int slave = -1;
            if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
            pid = ::fork();
            if (pid == 0) {
                ::setsid();  // a session without a controlling terminal
                for (int fd : {0, 1, 2}) ::dup2(slave, fd);
                ::close(master);
            }
            ::close(slave);
        }
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::setenv("TERM", "xterm", 1);
            ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
            ::execl(QUANDRIL_BINARY, QUANDRIL_BINARY, "--mute", "--mono", "--speed", "0", "--computer", "1",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~GameOnTerminal() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (master >= 0) ::close(master);
        fs::remove_all(dir);
    }
    // Reads what it draws and answers its questions (a new game, no people)
    // until that many continue/save prompts have been drawn; false when
    // they never come.
    bool PlayUntilPrompts(int count) {
        Appearances prompts("S TO SAVE GAME");
        std::string seen;
        int answered = 0, typed = 0;
        for (int waits = 0; prompts.seen < count; ++waits) {
            if (waits == 60'000) return false;  // a minute: only a game that stopped
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 1) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) return false;
                const std::string_view piece(buf, static_cast<std::size_t>(n));
                prompts.Feed(piece);
                seen.append(piece);
                static const char* const kNext[] = {"saved game", "people", "BIG BOARD"};
                if (answered < 3 && seen.find(kNext[answered]) != std::string::npos) {
                    ++answered;
                    seen.clear();
                }
                if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
            } else if (answered == 1 || answered == 2) {
                // What comes before a question waits is dropped: typed again and again.
                const char key = answered == 1 ? 'n' : typed++ % 2 == 0 ? '0' : '\r';
                [[maybe_unused]] const ssize_t w = ::write(master, &key, 1);
            }
        }
        return true;
    }
    // Fills what the terminal holds for its reader, as a window that stops
    // reading would leave it: the program's next write waits.
    void StopReading() {
        const int slave = ::open(::ptsname(master), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(slave, 0);
        const std::string junk(4096, 'x');
        while (::write(slave, junk.data(), junk.size()) > 0) {
        }
        ::close(slave);
    }
    // The status it ended with; nullopt when it is still running after
    // the limit (far above the second or so it may take).
    std::optional<int> Ended(int limitMs = 20'000) {
        int status = 0;
        for (int waited = 0; waited < limitMs; waited += 10) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    fs::path dir;
    pid_t pid = -1;
    int master = -1;
};

fs::path RunDirectory(const char* what) {
    return fs::temp_directory_path() / ("quandril-" + std::string(what) + "-" + std::to_string(::getpid()));
}

// Told to end while nobody reads its terminal any more: the game is kept and
// the program ends, whatever it still had to write there.
TEST(HangupSaveProgram, EndedWhileNobodyReadsTheTerminalItEndsAndKeepsTheGame) {
    GameOnTerminal game(RunDirectory("unread"));
    ASSERT_GT(game.pid, 0);
    ASSERT_TRUE(game.PlayUntilPrompts(2));
    game.StopReading();
    ASSERT_EQ(::kill(game.pid, SIGTERM), 0);
    const std::optional<int> status = game.Ended();
    ASSERT_TRUE(status.has_value()) << "still running, blocked on the terminal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    GameState st;
    std::string problem;
    EXPECT_TRUE(ReadSaveFile(Get(game.dir / "QUANSAVE.DAT"), st, problem)) << problem;
    EXPECT_GE((st.Year - 1) * 4 + st.Quarter, 2.0f);
}

// A hangup save that fails is said once the terminal is restored.
TEST(HangupSaveProgram, AFailedSaveIsSaidAfterTheTerminalIsRestored) {
    GameOnTerminal game(RunDirectory("unsaved"));
    ASSERT_GT(game.pid, 0);
    const std::string temp = "QUANSAVE.DAT.tmp-" + std::to_string(game.pid);
    fs::create_directory(game.dir / temp);  // where the save would be written
    ASSERT_TRUE(game.PlayUntilPrompts(1));
    ASSERT_EQ(::kill(game.pid, SIGTERM), 0);
    std::string rest;
    char buf[4096];
    // Up to its end (a read error once no one has the terminal open).
    for (pollfd p{game.master, POLLIN, 0}; ::poll(&p, 1, 20'000) > 0;) {
        const ssize_t n = ::read(game.master, buf, sizeof buf);
        if (n <= 0) break;
        rest.append(buf, static_cast<std::size_t>(n));
    }
    const std::optional<int> status = game.Ended();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    const auto restored = rest.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos);
    EXPECT_EQ(rest.substr(restored + 8), "quandril: " + temp + ": cannot create: Is a directory; the game was not kept\r\n");
}

// The syscall a process is blocked in, as /proc tells it ("" when gone).
std::string SyscallOf(pid_t pid) {
    std::string call;
    std::ifstream(fs::path("/proc") / std::to_string(pid) / "syscall") >> call;
    return call;
}

// A read that finds the terminal gone saves the game; the hangup's own
// signal, which may come while it does, does not cut that save short. The
// save is held in the middle (its temporary file is a FIFO nobody reads
// yet) while the signal comes.
TEST(HangupSaveProgram, TheSaveOfAGoneTerminalIsNotCutShortByTheHangup) {
    GameOnTerminal game(RunDirectory("gone"), false);
    ASSERT_GT(game.pid, 0);
    if (SyscallOf(game.pid).empty()) GTEST_SKIP() << "/proc does not tell a process's syscall here";
    ASSERT_TRUE(game.PlayUntilPrompts(1));
    const fs::path temp = game.dir / ("QUANSAVE.DAT.tmp-" + std::to_string(game.pid));
    ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0);
    ::close(game.master);  // gone: the next read fails, and no signal comes of it
    game.master = -1;
    // The save waits to open its file (openat is 257 on x86-64, 56 on arm64).
    const std::string openat = std::to_string(SYS_openat);
    for (int waited = 0; SyscallOf(game.pid) != openat; waited += 10) {
        ASSERT_LT(waited, 20'000) << "the save never began: " << SyscallOf(game.pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(::kill(game.pid, SIGHUP), 0);
    const int fifo = ::open(temp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    std::string saved;
    std::optional<int> status;
    for (int waited = 0; waited < 20'000; waited += 10) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fifo, buf, sizeof buf)) > 0) saved.append(buf, static_cast<std::size_t>(n));
        if (status) break;  // what it wrote before it ended is read
        status = game.Ended(10);
    }
    ::close(fifo);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) << *status;
    GameState st;
    std::string problem;
    EXPECT_TRUE(ReadSaveFile(saved, st, problem)) << "the save was cut short: " << problem << " (" << saved.size()
                                                  << " bytes)";
}

}  // namespace
}  // namespace quandril
