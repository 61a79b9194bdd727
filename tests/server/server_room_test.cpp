// The server's game side without a network: codes and user names, the
// seats file, who may connect, a client's terminal, the lobby, and the
// hub's limits on games.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <memory>
#include <set>
#include <string>

#include "app/companion_panel.h"
#include "server/room/client_keys.h"
#include "server/room/client_terminal.h"
#include "server/room/game_code.h"
#include "server/room/hub.h"
#include "server/room/room.h"
#include "server/room/store.h"
#include "server/room/admission.h"
#include "server/ssh/refusal_log.h"

namespace quandril::server {
namespace {

TEST(GameCode, FreshCodesAreSixSymbolsOfTheAlphabetAndJoinAsThemselves) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string code = NewGameCode();
        ASSERT_EQ(code.size(), 6u);
        for (const char c : code) EXPECT_NE(kCodeAlphabet.find(c), std::string_view::npos) << code;
        // Comparing with the code as generated also requires it to be in capitals, because
        // ParseLogin gives a code back in capitals however it was typed.
        const Login login = ParseLogin(code);
        EXPECT_EQ(login.ask, Ask::Join);
        EXPECT_EQ(login.code, code);
        seen.insert(code);
    }
    EXPECT_EQ(seen.size(), 50u);  // about 10^9 codes: a repeat means no randomness
}

TEST(GameCode, UserNamesAskForWhatTheySay) {
    struct Case {
        const char* user;
        Ask ask;
        const char* code;
    };
    const Case cases[] = {
        {"new", Ask::Open, ""},           {"NEW", Ask::Open, ""},
        {"k7qx2m", Ask::Join, "K7QX2M"},  {"K7QX2M", Ask::Join, "K7QX2M"},
        {"watch-K7QX2M", Ask::Watch, "K7QX2M"}, {"WATCH-k7qx2m", Ask::Watch, "K7QX2M"},
        {"replay-K7QX2M", Ask::Replay, "K7QX2M"}, {"REPLAY-k7qx2m", Ask::Replay, "K7QX2M"},
        {"replay-", Ask::Unknown, ""},    {"replay-K7QX2O", Ask::Unknown, ""},
        {"replay-../../x", Ask::Unknown, ""}, {"replay-K7QX2M-ABCDEF", Ask::Unknown, ""},
        {"replay-watch-K7QX2M", Ask::Unknown, ""},
        {"K7QX2", Ask::Unknown, ""},      {"K7QX2MM", Ask::Unknown, ""},
        {"K7QX2O", Ask::Unknown, ""},     // O and 0, I and 1 are no code's letters
        {"K7QX21", Ask::Unknown, ""},     {"watch-", Ask::Unknown, ""},
        {"watch-new", Ask::Unknown, ""},  {"root", Ask::Unknown, ""},
        {"../K7Q", Ask::Unknown, ""},     {"K7QX2\x1b", Ask::Unknown, ""},
        {"", Ask::Unknown, ""},
    };
    for (const Case& c : cases) {
        const Login login = ParseLogin(c.user);
        EXPECT_EQ(login.ask, c.ask) << c.user;
        EXPECT_EQ(login.code, c.code) << c.user;
    }
}

TEST(Seats, ADamagedFileIsNoRecord) {
    const char* damaged[] = {
        "",
        "quandril-server seats 3\ncomputers 0\nseat -\n",
        "quandril-server seats 1\ncomputers 4\nseat -\n",
        "quandril-server seats 1\ncomputers 0\n",                                   // nobody
        "quandril-server seats 1\ncomputers 1\nseat -\nseat -\nseat -\nseat -\n",  // five
        "quandril-server seats 1\ncomputers 0\nseat SHA256:\x1b[2J\n",             // not a key
        "quandril-server seats 1\ncomputers 0\nseat \n",
        "quandril-server seats 1\ncomputers 0\nplace -\n",
    };
    for (const char* text : damaged) EXPECT_FALSE(ParseSeats(text)) << text;
}

TEST(Admission, BoundsConnectionsAndEachAddressAMinute) {
    // At most three connections may be open, and one address may make two a minute. Admit takes
    // the address, the time in milliseconds and how many are open already, and answers with the
    // reason for a refusal, or nothing when it lets the connection in.
    Admission admission(3, 2);
    EXPECT_EQ(admission.Admit("127.0.0.1", 0, 0), "");
    EXPECT_EQ(admission.Admit("127.0.0.1", 1000, 1), "");
    EXPECT_NE(admission.Admit("127.0.0.1", 2000, 2), "");  // a third in the minute
    EXPECT_EQ(admission.Admit("127.0.0.2", 2000, 2), "");  // another address is its own
    EXPECT_NE(admission.Admit("127.0.0.3", 2000, 3), "");  // three are open
    // At 60000 the admission made at 0 is exactly a minute old and no longer counts, which leaves
    // the one at 1000. The refused try at 2000 must not count either, or this address would
    // already have its two.
    EXPECT_EQ(admission.Admit("127.0.0.1", 60000, 2), "");  // the first has aged out
}

Frame Filled(std::uint8_t ch) {
    Frame f;
    for (Cell& c : f.cells) c.ch = ch;
    return f;
}

TEST(ClientTerminal, AClientThatNeverReadsKeepsNoMoreThanItsBound) {
    ClientTerminal terminal(TerminalSpec{"xterm", 30, 80, "", "", "", "C.UTF-8"});
    for (int i = 0; i < 2000; ++i) terminal.show(Filled(static_cast<std::uint8_t>('A' + i % 2)), "WAITING", nullptr);
    const std::string out = terminal.takeOutput();
    EXPECT_LE(out.size(), kMaxPendingOutput);
    EXPECT_GT(out.size(), 1000u);  // the latest frame is still there, whole
}

TEST(ClientTerminal, TheStatusLineShowsOnlyWithARowBelowTheGame) {
    ClientTerminal tall(TerminalSpec{"xterm", 26, 40, "", "", "", "C.UTF-8"});
    tall.show(Filled('x'), "WAITING FOR ANN", nullptr);
    EXPECT_NE(tall.takeOutput().find("WAITING FOR ANN"), std::string::npos);
    ClientTerminal exact(TerminalSpec{"xterm", 25, 40, "", "", "", "C.UTF-8"});
    exact.show(Filled('x'), "WAITING FOR ANN", nullptr);
    EXPECT_EQ(exact.takeOutput().find("WAITING FOR ANN"), std::string::npos);
}

TEST(ClientTerminal, TheTurnRingsOnceAndSetsTheTitleOnlyWhereTheTerminalTakesOne) {
    ClientTerminal xterm(TerminalSpec{"xterm-256color", 25, 40, "", "", "", "C.UTF-8"});
    xterm.takeOutput();
    xterm.turn("QUANDRIL: YOUR TURN", true);
    const std::string out = xterm.takeOutput();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1) << "40x25 has no status line, but the bell";
    EXPECT_NE(out.find("\x1b]2;QUANDRIL: YOUR TURN\x1b\\"), std::string::npos);
    xterm.turn("QUANDRIL: YOUR TURN", false);
    EXPECT_EQ(xterm.takeOutput(), "") << "the same title again is not sent";
    // A title's control bytes never reach the terminal.
    xterm.turn("QUANDRIL: \x1b]0;X\x07WAITING", false);
    EXPECT_NE(xterm.takeOutput().find("\x1b]2;QUANDRIL: ]0;XWAITING\x1b\\"), std::string::npos);
    // Given back, the terminal has its own title again.
    xterm.giveBack();
    EXPECT_NE(xterm.takeOutput().find("\x1b[23;2t"), std::string::npos);

    ClientTerminal plain(TerminalSpec{"vt100", 25, 40, "", "", "", ""});
    plain.takeOutput();
    plain.turn("QUANDRIL: YOUR TURN", true);
    EXPECT_EQ(plain.takeOutput(), "\a");
    for (const char* term : {"xterm", "screen", "tmux-256color", "rxvt-unicode", "st-256color"}) EXPECT_TRUE(TakesTitle(term)) << term;
    for (const char* term : {"vt100", "linux", "dumb", "", "stx"}) EXPECT_FALSE(TakesTitle(term)) << term;
}

TEST(RefusalLog, EachKindIsLoggedAtMostOnceAMinuteWithTheCountLeftOut) {
    RefusalLog log;
    EXPECT_EQ(log.Line(1, "a channel request", 0), "refused a channel request");
    EXPECT_EQ(log.Line(2, "X11 forwarding", 10), "refused X11 forwarding") << "another kind has a line of its own";
    for (int i = 1; i <= 500; ++i) EXPECT_EQ(log.Line(1, "a channel request", i * 100), "");
    EXPECT_EQ(log.Line(1, "a channel request", kRefusalLogEveryMs),
              "refused a channel request (and 500 more like it since its last line)");
    EXPECT_EQ(log.Line(1, "a channel request", kRefusalLogEveryMs + 1), "");
    // Kinds a client makes up beyond the bound share one line a minute.
    int lines = 0;
    for (int kind = 100; kind < 1000; ++kind) lines += log.Line(kind, "a request", 20) == "" ? 0 : 1;
    EXPECT_EQ(lines, static_cast<int>(kMostRefusalKinds) - 2 + 1);
}

TEST(ClientKeys, AFloodOfKeysGivesABoundedNumber) {
    ClientKeys keys;
    EXPECT_EQ(keys.typed(std::string(100000, 'a'), 0).size(), kMostKeysAtOnce);
    EXPECT_EQ(keys.typed("ab", 0), (std::vector<int>{'a', 'b'}));
}

TEST(ClientKeys, ALoneEscIsAKeyOnlyOnceItHasWaitedForWhatMayFollow) {
    ClientKeys keys;
    EXPECT_TRUE(keys.typed("\x1b", 1000).empty());
    EXPECT_EQ(keys.dueMs(), 1000 + KeyDecoder::kFollowUpMs);
    EXPECT_TRUE(keys.expired(1000 + KeyDecoder::kFollowUpMs - 1).empty());
    EXPECT_EQ(keys.expired(1000 + KeyDecoder::kFollowUpMs).size(), 1u);
    EXPECT_EQ(keys.dueMs(), kNever);
    // What follows in time makes one key of it, and nothing is due.
    EXPECT_TRUE(keys.typed("\x1b", 2000).empty());
    EXPECT_EQ(keys.typed("[A", 2050).size(), 1u);
    EXPECT_EQ(keys.dueMs(), kNever);
}

std::vector<int> KeysOf(std::string_view typed) { return {typed.begin(), typed.end()}; }
std::string OutputOf(const Member& m) { return static_cast<ClientTerminal&>(*m.view).takeOutput(); }

struct Link final : ClientLink {
    void outputReady() override {}
    void hangUp(const std::string&) override { hung = true; }
    bool hung = false;
};

// What the lobby shows one trader: the line of its own seat, and its farewell.
class CellsViewForLobby final : public View {
public:
    void show(const Frame& frame, const std::string&, const CompanionPanel*) override {
        line_.clear();
        for (int c = 2; c <= kCols && frame.at(21, c).ch != ' '; ++c) line_ += static_cast<char>(frame.at(21, c).ch);
        header_.clear();
        for (int c = 2; c <= kCols; ++c) header_ += static_cast<char>(frame.at(20, c).ch);
    }
    void resize(int, int) override {}
    void bell() override {}
    void turn(const std::string&, bool) override {}
    void farewell(std::string_view line) override { farewell_ = line; }
    // The line below the header that names it, else "".
    std::string LineBack() const { return header_.find("YOUR OWN LINE BACK") == 0 ? line_ : ""; }
    const std::string& Farewell() const { return farewell_; }

private:
    std::string line_, header_, farewell_;
};

class Lobby : public ::testing::Test {
protected:
    Lobby() : store_("/nonexistent/quandril-test") {
        RoomSettings s;
        s.code = "ABCDEF";
        s.watchCode = "GHJKLM";
        s.speed = 0;
        s.store = &store_;
        room_ = std::make_unique<Room>(s);
    }
    std::shared_ptr<Member> Join(Link& link, bool watching = false, std::string* refusal = nullptr,
                                 const std::string& key = "", const std::string& seatCode = "", int* seat = nullptr) {
        auto m = std::make_shared<Member>(std::make_shared<ClientTerminal>(TerminalSpec{"xterm", 25, 40, "", "", "", ""}), link, key);
        const std::string said = room_->Enter(m, watching, seat, seatCode);
        if (refusal) *refusal = said;
        return m;
    }
    Store store_;
    // The connections outlive the room, as a connection leaves its room
    // before it ends.
    Link opener, friend1, watcher;
    std::unique_ptr<Room> room_;
};

TEST_F(Lobby, TheOpenerFillsSeatsWithComputersUpToFourTraders) {
    auto o = Join(opener);
    room_->Typed(*o, KeysOf("++++"));  // the fourth is one too many
    std::string refusal;
    Join(friend1, false, &refusal);
    EXPECT_EQ(refusal, "That game has no seat left.");
    room_->Typed(*o, KeysOf("-"));
    Join(friend1, false, &refusal);
    EXPECT_EQ(refusal, "");
    Join(watcher, true, &refusal);
    EXPECT_EQ(refusal, "") << "watchers take no seat";
}

TEST_F(Lobby, OnlyTheOpenerStartsAndOnlyTheOpenersCtrlCCallsItOff) {
    auto o = Join(opener, false, nullptr, "SHA256:opener");
    auto f = Join(friend1);
    auto w = Join(watcher, true);
    room_->Typed(*f, KeysOf("S+"));
    room_->Typed(*w, KeysOf("S"));
    EXPECT_FALSE(room_->Started());
    room_->Leave(w);
    // The opener's line dropping leaves the lobby waiting for the opener,
    // who comes back by the game's line with the same key.
    room_->Leave(o);
    EXPECT_FALSE(room_->Ended());
    Link back;
    int seat = 0;
    std::string refusal;
    auto o2 = Join(back, false, &refusal, "SHA256:opener", "", &seat);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(seat, 1);
    room_->Typed(*o2, KeysOf("\x03"));
    EXPECT_TRUE(room_->Ended());
    EXPECT_TRUE(friend1.hung);
    EXPECT_NE(OutputOf(*f).find("called it off. No line brings you back to it.\r\n"), std::string::npos);
    EXPECT_NE(OutputOf(*o2).find("you called the game off. No line brings you back to it.\r\n"), std::string::npos);
}

TEST_F(Lobby, OneKeyHoldsOneSeatAndAKeylessTraderSeesItsOwnLineBack) {
    auto view = std::make_shared<CellsViewForLobby>();
    auto o = Join(opener, false, nullptr, "SHA256:same");
    std::string refusal;
    Join(friend1, false, &refusal, "SHA256:same");
    EXPECT_EQ(refusal.rfind("That key already holds a seat of this game: connect with another key", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("watch"), std::string::npos) << "watching is offered: " << refusal;
    EXPECT_EQ(refusal.find("ABCDEF"), std::string::npos) << "the log is given no code: " << refusal;
    // The keyless trader's seat has a code of its own, shown to it alone.
    Link keyless;
    auto k = std::make_shared<Member>(view, keyless, "");
    int seat = 0;
    ASSERT_EQ(room_->Enter(k, false, &seat), "");
    EXPECT_EQ(seat, 2);
    const std::string line = view->LineBack();
    ASSERT_EQ(line.size(), 13u) << line;
    EXPECT_EQ(line.substr(0, 7), "ABCDEF-");
    EXPECT_EQ(OutputOf(*o).find(line), std::string::npos) << "no one else sees it";
    // Dropped, its seat waits for it, and only its own line takes it back.
    room_->Leave(k);
    Link other;
    auto wrong = Join(other, false, &refusal, "", "QRSTUV");
    EXPECT_EQ(refusal, "No seat of that game has that line.");
    auto back = std::make_shared<Member>(view, keyless, "");
    ASSERT_EQ(room_->Enter(back, false, &seat, line.substr(7)), "");
    EXPECT_EQ(seat, 2);
    // Its Ctrl-C gives the seat up: the game's line brings it back, to a new one.
    room_->Typed(*back, KeysOf("\x03"));
    EXPECT_EQ(view->Farewell(), "quandril: you left the lobby; this line takes you back to it: ABCDEF");
}

// A client that draws cells itself: what the room shows it, kept as cells.
class CellsView final : public View {
public:
    void show(const Frame& frame, const std::string& status, const CompanionPanel* panel) override {
        std::lock_guard lock(m_);
        text_.clear();
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kCols; ++c) text_ += static_cast<char>(frame.at(r, c).ch);
            text_ += '\n';
        }
        statuses_.push_back(status);
        panelTop_.clear();
        panelText_.clear();
        if (panel) {
            const std::vector<CellRow> rows = panel->Rows(kPanelMinCols, kRows);
            for (const Cell& cell : rows.front()) panelTop_ += static_cast<char>(cell.ch);
            for (const CellRow& row : rows) {
                for (const Cell& cell : row) panelText_ += static_cast<char>(cell.ch);
                panelText_ += '\n';
            }
        }
        cv_.notify_all();
    }
    void resize(int, int) override {}
    void bell() override {}
    void turn(const std::string& title, bool yours) override {
        std::lock_guard lock(m_);
        title_ = title;
        if (yours) ++called_;
        cv_.notify_all();
    }
    // Waits (a minute at most) for the turn to have come to it n times.
    bool WaitCalled(int n) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return called_ >= n; });
    }
    // Times the turn came to this client, and the title it was last told.
    int Called() {
        std::lock_guard lock(m_);
        return called_;
    }
    std::string Title() {
        std::lock_guard lock(m_);
        return title_;
    }
    std::string PanelText() {
        std::lock_guard lock(m_);
        return panelText_;
    }
    void farewell(std::string_view line) override {
        std::lock_guard lock(m_);
        farewell_ = line;
    }
    std::string Farewell() {
        std::lock_guard lock(m_);
        return farewell_;
    }
    // Waits (a minute at most) for the status line to read this.
    bool WaitForStatus(const std::string& status) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return !statuses_.empty() && statuses_.back() == status; });
    }
    // Waits (a minute at most) for a screen with this text.
    bool WaitFor(const std::string& text) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return text_.find(text) != std::string::npos; });
    }
    // Waits (a minute at most) for the entry's row to read this, blanks after it aside.
    bool WaitForEntry(const std::string& text) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::minutes(1), [&] {
            std::string row = text_.substr(23 * (kCols + 1), kCols);
            row.erase(row.find_last_not_of(' ') + 1);
            return row == text;
        });
    }
    bool Shows(const std::string& text) {
        std::lock_guard lock(m_);
        return text_.find(text) != std::string::npos;
    }
    std::string Status() {
        std::lock_guard lock(m_);
        return statuses_.empty() ? "" : statuses_.back();
    }
    std::string Text() {
        std::lock_guard lock(m_);
        return text_;
    }
    std::string PanelTop() {
        std::lock_guard lock(m_);
        return panelTop_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::string text_, panelTop_, panelText_, farewell_, title_;
    int called_ = 0;
    std::vector<std::string> statuses_;
};

TEST_F(Lobby, AViewOfItsOwnShowsTheLevelsChosenAndTheGameStartsWithTheLobbysAnswers) {
    auto view = std::make_shared<CellsView>();
    auto o = std::make_shared<Member>(view, opener, "");
    ASSERT_EQ(room_->Enter(o, false), "");
    room_->Typed(*o, KeysOf("HEhx"));  // hard, easy, hard; x is no key of the lobby
    EXPECT_TRUE(view->Shows("COMPUTER 1  (HARD)"));
    EXPECT_TRUE(view->Shows("COMPUTER 2  (EASY)"));
    EXPECT_TRUE(view->Shows("COMPUTER 3  (HARD)"));
    EXPECT_EQ(view->PanelTop(), "") << "no panel in the lobby";
    room_->Typed(*o, KeysOf("-S"));
    // A new game of one person: asked nothing before the first trader's initials.
    ASSERT_TRUE(view->WaitFor("Input initials for trader")) << view->Text();
    EXPECT_EQ(view->Status(), std::string("YOUR TURN").append(25, ' ') + "ABCDEF");
    EXPECT_NE(view->PanelTop().find("A NEW GAME"), std::string::npos) << view->PanelTop();
    room_->Close("", "");
}

// A key the game never reads puts a computer at every absent trader's
// turns at once; the trader back takes the seat with the next key.
TEST(StandIn, CtrlPGetsAStandInForTheAbsentAndTheirNextKeyTakesTheSeatBack) {
    Store store("/nonexistent/quandril-test");
    std::mutex logLock;
    std::string log;
    RoomSettings s;
    s.code = "ABCDEF";
    s.speed = 0;
    s.store = &store;
    s.standInMs = 24 * 60 * 60 * 1000;  // never by the clock here
    s.log = [&](const std::string& line) {
        std::lock_guard lock(logLock);
        log += line + "\n";
    };
    Room room(s);
    Link openerLink, friendLink, backLink;
    auto ov = std::make_shared<CellsView>();
    auto o = std::make_shared<Member>(ov, openerLink, "SHA256:o");
    auto f = std::make_shared<Member>(std::make_shared<CellsView>(), friendLink, "SHA256:f");
    ASSERT_EQ(room.Enter(o, false), "");
    ASSERT_EQ(room.Enter(f, false), "");
    room.Typed(*o, KeysOf("S"));
    ASSERT_TRUE(ov->WaitFor("Input initials for trader"));
    room.Leave(f);
    EXPECT_NE(ov->Status().find("AWAY: TRADER 2"), std::string::npos) << ov->Status();
    room.Typed(*o, KeysOf("\x10"));  // Ctrl-P
    EXPECT_EQ(ov->Status().find("TRADER 2 AWAY: A COMPUTER PLAYS FOR HIM"), 0u) << ov->Status();
    {
        std::lock_guard lock(logLock);
        EXPECT_NE(log.find("a computer plays for trader 2 (asked for by trader 1)"), std::string::npos) << log;
    }

    auto bv = std::make_shared<CellsView>();
    auto back = std::make_shared<Member>(bv, backLink, "SHA256:f");
    ASSERT_EQ(room.Enter(back, false), "");
    EXPECT_EQ(bv->Status().find("TRADER 2 BACK: ANY KEY TAKES OVER"), 0u) << bv->Status();
    room.Typed(*back, KeysOf(" "));
    EXPECT_EQ(bv->Status().find("A COMPUTER"), std::string::npos) << bv->Status();
    EXPECT_EQ(bv->Status().find("BACK"), std::string::npos) << bv->Status();
    room.Close("", "");
}

TEST(StandIn, TheHallOfFameMarksAPersonsResultAStandInHelpedToMake) {
    struct Table final : ScoreKeeper {
        std::string Record(const std::vector<ScoreEntry>& results) override {
            got = results;
            return "";
        }
        std::vector<ScoreEntry> got;
    } table;
    HelpedScores scores(table, [] { return std::vector<bool>{false, true}; });
    std::vector<ScoreEntry> results(3);
    results[0].name = "ANN";
    results[1].name = "BEN";
    results[2].name = "COMPUTER 1";
    results[2].computer = true;
    EXPECT_EQ(scores.Record(results), "");
    ASSERT_EQ(table.got.size(), 3u);
    EXPECT_EQ(table.got[0].name, "ANN");
    EXPECT_EQ(table.got[1].name, "BEN (A STAND-IN HELPED)");
    EXPECT_EQ(table.got[2].name, "COMPUTER 1");
}

std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Two traders and a watcher at a started game, each with a view of cells.
class AtGame : public ::testing::Test {
protected:
    // A store that takes the saves: the traders' status lines say when one fails.
    static std::string NewStoreDirectory() {
        char pattern[] = "/tmp/quandril-at-game-XXXXXX";
        return ::mkdtemp(pattern) ? pattern : "/nonexistent/quandril-test";
    }
    AtGame() : dir_(NewStoreDirectory()), store_(dir_) {
        RoomSettings s;
        s.code = "ABCDEF";
        s.speed = 0;
        s.store = &store_;
        s.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_ += line + "\n";
        };
        room_ = std::make_unique<Room>(s);
        o_ = Enter(ov_, opener, false);
        f_ = Enter(fv_, friend1, false);
        w_ = Enter(wv_, watcher, true);
        room_->Typed(*o_, KeysOf("S"));
    }
    ~AtGame() override {
        room_->Close("", "");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::shared_ptr<Member> Enter(std::shared_ptr<CellsView>& view, Link& link, bool watching) {
        view = std::make_shared<CellsView>();
        auto m = std::make_shared<Member>(view, link, "");
        EXPECT_EQ(room_->Enter(m, watching), "");
        return m;
    }
    // Until the game's thread is back in its read: a key typed while it
    // still writes the last echo would be flushed, as a player's is.
    void UntilTheGameReads() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!room_->AwaitsKey() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(room_->AwaitsKey()) << "the game never came back to its read";
    }
    // A line into the game's entry, a key once the last one shows and the
    // game reads again.
    void Answer(CellsView& view, const Member& m, const std::string& text) {
        std::string typed;
        ASSERT_TRUE(view.WaitForEntry("?")) << view.Text();
        for (const char c : text) {
            UntilTheGameReads();
            typed += c;
            room_->Typed(m, {c});
            ASSERT_TRUE(view.WaitForEntry("? " + typed)) << view.Text();
        }
        UntilTheGameReads();
        room_->Typed(m, KeysOf("\r"));
    }
    // Both traders named, the quarter's prompts answered: ANN's turn.
    void ToAnnsTurn() {
        ASSERT_TRUE(ov_->WaitFor("Input initials for trader  1")) << ov_->Text();
        Answer(*ov_, *o_, "AN");
        ASSERT_TRUE(ov_->WaitFor("Input name for trader  1"));
        Answer(*ov_, *o_, "ANN");
        ASSERT_TRUE(fv_->WaitFor("Input initials for trader  2")) << fv_->Text();
        Answer(*fv_, *f_, "BN");
        ASSERT_TRUE(fv_->WaitFor("Input name for trader  2"));
        Answer(*fv_, *f_, "BEN");
        ASSERT_TRUE(ov_->WaitFor("PRESS -C- TO CONTINUE"));
        room_->Typed(*o_, KeysOf("C"));
        ASSERT_TRUE(ov_->WaitFor("OR S TO SAVE GAME"));
        room_->Typed(*o_, KeysOf("C"));
        ASSERT_TRUE(ov_->WaitFor("ANN(AN)"));
    }
    std::string Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    static std::string Coded(std::string status) { return status.append(34 - status.size(), ' ') + "ABCDEF"; }

    std::string dir_;
    Store store_;
    Link opener, friend1, watcher;
    std::mutex logMutex_;
    std::string log_;
    std::unique_ptr<Room> room_;
    std::shared_ptr<CellsView> ov_, fv_, wv_;
    std::shared_ptr<Member> o_, f_, w_;
};

TEST_F(AtGame, TheTurnCallsItsPersonOnceAndTellsTheOthersWhoseItIsByName) {
    ToAnnsTurn();
    // The friend was called for his set-up questions, the opener for the
    // quarter's prompts after them; the watcher never.
    EXPECT_EQ(fv_->Called(), 1);
    EXPECT_EQ(ov_->Called(), 1);
    EXPECT_EQ(wv_->Called(), 0);
    ASSERT_TRUE(ov_->WaitFor("? "));
    EXPECT_EQ(ov_->Status(), Coded("YOUR TURN"));
    EXPECT_EQ(ov_->Title(), "QUANDRIL: YOUR TURN");
    EXPECT_EQ(fv_->Status(), Coded("WAITING FOR ANN"));
    EXPECT_EQ(fv_->Title(), "QUANDRIL: WAITING FOR ANN");
    EXPECT_EQ(wv_->Status(), "WAITING FOR ANN") << "the code is the traders' own";
    room_->Typed(*o_, KeysOf("\r"));
    ASSERT_TRUE(fv_->WaitFor("BEN(BN)"));
    ASSERT_TRUE(fv_->WaitCalled(2));
    EXPECT_EQ(ov_->Called(), 1);
    EXPECT_EQ(fv_->Status(), Coded("YOUR TURN"));
    EXPECT_EQ(ov_->Title(), "QUANDRIL: WAITING FOR BEN");
    EXPECT_EQ(Log().find("ABCDEF"), std::string::npos) << Log();
}

TEST_F(AtGame, TheHelpScreenNamesTheGuideWithoutAPathOfTheServer) {
    ToAnnsTurn();
    Answer(*ov_, *o_, "?");
    ASSERT_TRUE(ov_->WaitFor("INVESTORS GUIDE")) << ov_->Text();
    EXPECT_TRUE(ov_->Shows("investors-guide.md")) << ov_->Text();
    EXPECT_FALSE(ov_->Shows("/investors-guide.md")) << ov_->Text();
}

TEST_F(AtGame, AChatLineReachesEveryClientAndNeverTheGameOrTheLog) {
    ASSERT_TRUE(ov_->WaitFor("Input initials for trader  1"));
    // The watcher says something while the game waits for the opener.
    room_->Typed(*w_, KeysOf("\thi all\x01"));
    EXPECT_EQ(wv_->Status(), "SAY: hi all^A_");
    room_->Typed(*w_, KeysOf("\r"));
    for (CellsView* v : {ov_.get(), fv_.get(), wv_.get()}) {
        EXPECT_EQ(v->Status(), "WATCHER: hi all^A");
        const std::string panel = v->PanelText();
        ASSERT_NE(panel.find(" WATCHER: hi all^A "), std::string::npos) << panel;
        EXPECT_LT(panel.find(" CHAT, NEWEST FIRST"), panel.find(" WATCHER: hi all^A")) << panel;
    }
    // The opener's keys in the entry are the chat's, not the game's; the
    // newest line comes first; a line is cut at its longest.
    room_->Typed(*o_, KeysOf("\t" + std::string(70, 'x') + "\r"));
    EXPECT_FALSE(ov_->Shows("? x")) << ov_->Text();
    const std::string panel = fv_->PanelText();
    ASSERT_NE(panel.find("TRADER 1:"), std::string::npos) << panel;
    EXPECT_LT(panel.find("TRADER 1:"), panel.find("WATCHER: hi"));
    EXPECT_EQ(std::count(panel.begin(), panel.end(), 'x'), 60) << panel;
    // Esc gives the entry up; the game reads the opener's keys again.
    room_->Typed(*o_, KeysOf("\tno"));
    room_->Typed(*o_, {27});
    Answer(*ov_, *o_, "AN");
    ASSERT_TRUE(ov_->WaitFor("Input name for trader  1"));
    // Once its time is up, the status line is the turn's again.
    room_->Tick(SteadyMs() + kChatShownMs);
    EXPECT_EQ(fv_->Status(), Coded("WAITING FOR TRADER 1"));
    EXPECT_EQ(Log().find("hi all"), std::string::npos);
    EXPECT_EQ(Log().find("xxx"), std::string::npos);
}

TEST_F(AtGame, AClientSaysAtMostTenLinesAMinute) {
    ASSERT_TRUE(ov_->WaitFor("Input initials for trader  1"));
    for (int i = 0; i < 11; ++i) room_->Typed(*f_, KeysOf("\tline " + std::to_string(i) + "\r"));
    EXPECT_EQ(fv_->Status(), "AT MOST 10 LINES A MINUTE");
    EXPECT_EQ(ov_->Status(), "TRADER 2: line 9");
    // The others are still heard; a line given whole shows its control
    // codes too, and is cut at its longest.
    room_->Say(*o_, "still\r\x1b[2J here " + std::string(60, 'y'));
    EXPECT_EQ(wv_->Status(), ("TRADER 1: still^M^[[2J here " + std::string(60, 'y')).substr(0, 10 + kLongestChatLine));
}

// The game's record so far, kept as a finished game's would be: its
// replay, for one client through the hub, draws the screen the traders
// see where the record ends and holds there, plays no key and writes no
// file. A code without a record is a wrong guess, refused as any unknown
// code is, a live game's too.
TEST_F(AtGame, AReplayPlaysItsRecordForOneClientAndACodeWithoutOneIsAWrongGuess) {
    ToAnnsTurn();
    UntilTheGameReads();
    ASSERT_TRUE(ov_->WaitForEntry("?"));
    const std::string traders = ov_->Text();
    namespace fs = std::filesystem;
    fs::copy_file(dir_ + "/ABCDEF.rec.part", dir_ + "/GHJKLM.rec");
    {
        std::ofstream damaged(dir_ + "/MNPQRS.rec");
        damaged << "quandril recording 1\nseed 1\n";
    }
    const auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) found.insert(entry.path().filename().string());
        return found;
    };
    const std::set<std::string> before = names();
    HubSettings hs;
    hs.maxGames = 1;
    hs.speed = 0;
    hs.joinLines = [](const std::string& code) { return JoinLines{"j " + code, "w " + code, "r " + code}; };
    hs.log = [this](const std::string& line) {
        std::lock_guard lock(logMutex_);
        log_ += line + "\n";
    };
    auto hub = std::make_unique<Hub>(hs, store_, nullptr);
    Link viewer, other;
    auto view = std::make_shared<CellsView>();
    auto v = std::make_shared<Member>(view, viewer, "");
    const ReplayEntry entry = hub->Replay("GHJKLM", v, "127.0.0.7");
    ASSERT_TRUE(entry.replay) << entry.refusal;
    ASSERT_TRUE(view->WaitForStatus("THE RECORD ENDS HERE  Q: LEAVE")) << view->Status();
    EXPECT_EQ(view->Text(), traders);
    EXPECT_NE(view->PanelText().find("ANN"), std::string::npos) << view->PanelText();
    auto second = std::make_shared<Member>(std::make_shared<CellsView>(), other, "");
    EXPECT_EQ(hub->Replay("GHJKLM", second, "127.0.0.8").refusal,
              "The server plays as many replays at once as it may (1): try again later.");
    // Its keys play nothing; Q leaves, told the line that plays it again.
    entry.replay->Typed(*v, KeysOf("+x\rC"));
    EXPECT_EQ(view->Text(), traders);
    EXPECT_FALSE(viewer.hung);
    entry.replay->Typed(*v, KeysOf("q"));
    EXPECT_TRUE(viewer.hung);
    EXPECT_EQ(view->Farewell(), "quandril: you left the replay; this line plays it again: r GHJKLM");
    entry.replay->Leave(v);
    hub->Housekeeping(SteadyMs());
    EXPECT_EQ(hub->LiveReplays(), 0);
    EXPECT_EQ(names(), before) << "a replay writes no file";

    EXPECT_EQ(hub->Replay("MNPQRS", second, "127.0.0.8").refusal, "That game's record cannot be played back.");
    // Five wrong codes from one address (the live game's among them) use
    // its tries up: then even a right code is refused there, not elsewhere.
    for (const char* code : {"ABCDEF", "ZZZZZZ", "ABCDEG", "ABCDEH", "ABCDEJ"})
        EXPECT_EQ(hub->Replay(code, second, "127.0.0.9").refusal, "No game has that code.") << code;
    const ReplayEntry guessed = hub->Replay("GHJKLM", second, "127.0.0.9");
    EXPECT_FALSE(guessed.replay);
    EXPECT_NE(guessed.refusal, "No game has that code.");
    // Held at the record's end with no key for the idle time, it is closed.
    Link idler;
    auto idleView = std::make_shared<CellsView>();
    const ReplayEntry kept = hub->Replay("GHJKLM", std::make_shared<Member>(idleView, idler, ""), "127.0.0.10");
    ASSERT_TRUE(kept.replay) << kept.refusal;
    ASSERT_TRUE(idleView->WaitForStatus("THE RECORD ENDS HERE  Q: LEAVE")) << idleView->Status();
    hub->Housekeeping(SteadyMs());
    EXPECT_EQ(hub->LiveReplays(), 1);
    hub->Housekeeping(SteadyMs() + hs.idleMs + 1);
    EXPECT_EQ(hub->LiveReplays(), 0);
    EXPECT_TRUE(idler.hung);
    EXPECT_EQ(idleView->Farewell(), "quandril: the replay was idle and is closed.");
    hub.reset();
    const std::string log = Log();
    EXPECT_NE(log.find("replay 1: a finished game is played back"), std::string::npos) << log;
    EXPECT_NE(log.find("replay 2: closed, idle"), std::string::npos) << log;
    EXPECT_NE(log.find("a finished game's record cannot be played back: it is damaged (line 3"), std::string::npos) << log;
    for (const char* code : {"GHJKLM", "MNPQRS"}) EXPECT_EQ(log.find(code), std::string::npos) << log;
}

// The record so far with every key at once but the last, a day later:
// its replay waits there, and the viewer's keys steer its speed, said on
// the status line, while the screen stays the game's.
TEST_F(AtGame, AReplaysKeysSteerItsSpeedOnItsStatusLine) {
    ToAnnsTurn();
    UntilTheGameReads();
    std::ifstream part(dir_ + "/ABCDEF.rec.part");
    std::vector<std::string> lines;
    for (std::string line; std::getline(part, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 7u);
    std::ofstream record(dir_ + "/GHJKLM.rec");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (const char kind = line[0]; line.size() > 2 && line[1] == ' ' && (kind == 'r' || kind == 'p' || kind == 'f')) {
            const std::size_t end = line.find(' ', 2);
            const std::string rest = end == std::string::npos ? "" : line.substr(end);
            line = std::string(1, kind) + (i + 1 == lines.size() ? " 86400000" : " 0") + rest;
        }
        record << line << '\n';
    }
    record.close();
    HubSettings hs;
    hs.speed = 100;  // the game's own waits short; the day's wait 864 s at the replay's own x1
    auto hub = std::make_unique<Hub>(hs, store_, nullptr);
    Link viewer;
    auto view = std::make_shared<CellsView>();
    auto v = std::make_shared<Member>(view, viewer, "");
    const ReplayEntry entry = hub->Replay("GHJKLM", v);
    ASSERT_TRUE(entry.replay) << entry.refusal;
    ASSERT_TRUE(view->WaitForStatus(ReplayStatus(1))) << view->Status();
    EXPECT_EQ(ReplayStatus(1), "REPLAY x1  +FASTER  -SLOWER  Q: LEAVE");
    entry.replay->Typed(*v, KeysOf("+"));
    ASSERT_TRUE(view->WaitForStatus(ReplayStatus(2))) << view->Status();
    entry.replay->Typed(*v, KeysOf("<-"));
    ASSERT_TRUE(view->WaitForStatus(ReplayStatus(0.5))) << view->Status();
    EXPECT_EQ(ReplayStatus(0.5), "REPLAY x1/2  +FASTER  -SLOWER  Q: LEAVE");
    entry.replay->Typed(*v, KeysOf("\x03"));
    EXPECT_TRUE(viewer.hung);
    EXPECT_EQ(view->Farewell(), "quandril: you left the replay.") << "no lines given, none told";
}

class Games : public ::testing::Test {
protected:
    Games() : store_("/nonexistent/quandril-test") {}
    std::unique_ptr<Hub> MakeHub(int maxGames, std::int64_t idleMs) {
        HubSettings s;
        s.maxGames = maxGames;
        s.idleMs = idleMs;
        s.speed = 0;
        return std::make_unique<Hub>(s, store_, nullptr);
    }
    std::shared_ptr<Member> NewMember(Link& link) {
        return std::make_shared<Member>(std::make_shared<ClientTerminal>(TerminalSpec{"xterm", 25, 40, "", "", "", ""}), link, "");
    }
    Store store_;
    Link first, second, third;
};

TEST_F(Games, NoMoreGamesOpenThanTheServerMayRunUntilOneEnds) {
    auto hub = MakeHub(1, 60 * 1000);
    auto a = NewMember(first);
    const Entry opened = hub->Enter(ParseLogin("new"), a);
    ASSERT_TRUE(opened.room);
    const Entry refused = hub->Enter(ParseLogin("new"), NewMember(second));
    EXPECT_FALSE(refused.room);
    EXPECT_EQ(refused.refusal, "The server runs as many games as it may (1): try again later.");
    // Its opener's Ctrl-C calls the lobby off; the next housekeeping frees its place.
    opened.room->Typed(*a, KeysOf("\x03"));
    opened.room->Leave(a);
    hub->Housekeeping(SteadyMs());
    EXPECT_EQ(hub->LiveGames(), 0);
    EXPECT_TRUE(hub->Enter(ParseLogin("new"), NewMember(third)).room);
}

TEST_F(Games, AGameNobodyIsAtIsClosedOnceItHasBeenIdleSoLongAndOneWithATraderNever) {
    constexpr std::int64_t kIdleMs = 60 * 1000;
    auto hub = MakeHub(4, kIdleMs);
    auto a = NewMember(first);
    auto w = NewMember(second);
    const Entry entry = hub->Enter(ParseLogin("new"), a);
    ASSERT_TRUE(entry.room);
    ASSERT_TRUE(hub->Enter(ParseLogin("watch-" + entry.room->code()), w).room);
    entry.room->Typed(*a, KeysOf("S"));  // the game starts, and waits for its opener
    ASSERT_TRUE(entry.room->Started());
    // Keys the game drops are activity too: a watcher's are not a trader's.
    entry.room->Typed(*a, KeysOf("\x10"));
    std::int64_t quiet = entry.room->QuietSinceMs();
    hub->Housekeeping(quiet + 10 * kIdleMs);
    EXPECT_EQ(hub->LiveGames(), 1) << "a trader is at it";
    EXPECT_FALSE(first.hung);

    entry.room->Leave(a);
    quiet = entry.room->QuietSinceMs();
    hub->Housekeeping(quiet + kIdleMs);
    EXPECT_EQ(hub->LiveGames(), 1) << "not idle for longer than the limit yet";
    EXPECT_FALSE(second.hung);

    hub->Housekeeping(quiet + kIdleMs + 1);
    EXPECT_EQ(hub->LiveGames(), 0);
    EXPECT_TRUE(second.hung);
    EXPECT_TRUE(entry.room->Ended());
    EXPECT_NE(OutputOf(*w).find("the game was idle and is closed. No line brings you back to it."), std::string::npos);
}

// A started game through the hub: who gets which seat back, and who none.
TEST_F(Games, SeatsComeBackOnlyToTheirOwnKeyOrLineAndTheWatchCodeTakesNone) {
    auto hub = MakeHub(4, 60 * 60 * 1000);
    Link opener, keyless, thief, watcher, again, back;
    auto o = std::make_shared<Member>(std::make_shared<ClientTerminal>(TerminalSpec{"xterm", 25, 40, "", "", "", ""}),
                                      opener, "SHA256:opener");
    const Entry opened = hub->Enter(ParseLogin("new"), o);
    ASSERT_TRUE(opened.room);
    const std::string code = opened.room->code();
    auto view = std::make_shared<CellsViewForLobby>();
    auto k = std::make_shared<Member>(view, keyless, "");
    ASSERT_EQ(hub->Enter(ParseLogin(code), k).seat, 2);
    const std::string line = view->LineBack();  // without doors: the user name itself
    ASSERT_EQ(line.substr(0, 7), code + "-");
    const std::string watchCode = opened.room->watchCode();
    ASSERT_NE(watchCode, code);

    // The watch code joins nothing, and watches.
    const Entry byWatchCode = hub->Enter(ParseLogin(watchCode), NewMember(watcher));
    EXPECT_FALSE(byWatchCode.room);
    EXPECT_EQ(byWatchCode.refusal, "No game has that code.");
    const Entry watching = hub->Enter(ParseLogin("watch-" + watchCode), NewMember(watcher));
    EXPECT_TRUE(watching.room);
    EXPECT_EQ(watching.seat, 0);

    opened.room->Typed(*o, KeysOf("S"));
    ASSERT_TRUE(opened.room->Started());
    opened.room->Leave(k);
    // A keyless client without the line finds no seat, not by order of arrival.
    const Entry byOrder = hub->Enter(ParseLogin(code), NewMember(thief));
    EXPECT_FALSE(byOrder.room);
    EXPECT_EQ(byOrder.refusal.rfind("That game has started: a seat is taken back only with", 0), 0u) << byOrder.refusal;
    // The same key as a present trader's is told to use another.
    auto twin = std::make_shared<Member>(std::make_shared<ClientTerminal>(TerminalSpec{"xterm", 25, 40, "", "", "", ""}),
                                         again, "SHA256:opener");
    const Entry twice = hub->Enter(ParseLogin(code), twin);
    EXPECT_FALSE(twice.room);
    EXPECT_EQ(twice.refusal.rfind("That key already holds a seat of this game", 0), 0u) << twice.refusal;
    // Its own line brings the keyless trader back to its seat.
    const Entry own = hub->Enter(ParseLogin(line), NewMember(back));
    EXPECT_TRUE(own.room);
    EXPECT_EQ(own.seat, 2);
    opened.room->Close("", "");
}

TEST_F(Games, TheStoppingLineNamesAGameNeverSavedAsLost) {
    auto hub = MakeHub(4, 60 * 1000);
    auto a = NewMember(first);
    const Entry started = hub->Enter(ParseLogin("new"), a);
    ASSERT_TRUE(started.room);
    started.room->Typed(*a, KeysOf("S"));  // started, and (the store being out of reach) never saved
    ASSERT_TRUE(hub->Enter(ParseLogin("new"), NewMember(second)).room);  // a lobby
    EXPECT_EQ(hub->CloseAll(), "stopping: game " + std::to_string(started.room->serial()) +
                                   " was never saved and is lost; 1 lobby is called off");
    EXPECT_TRUE(first.hung);
    EXPECT_NE(OutputOf(*a).find("this game was never saved and is lost"), std::string::npos);
    EXPECT_EQ(hub->CloseAll(), "stopping: no game was running");
}

// Every status line a client is shown, and the game's screen, to wait on.
class StatusesView final : public View {
public:
    void show(const Frame& frame, const std::string& status, const CompanionPanel*) override {
        std::lock_guard lock(m_);
        text_.clear();
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kCols; ++c) text_ += static_cast<char>(frame.at(r, c).ch);
            text_ += '\n';
        }
        statuses_.insert(status);
        cv_.notify_all();
    }
    void resize(int, int) override {}
    void bell() override {}
    void turn(const std::string&, bool) override {}
    void farewell(std::string_view) override {}
    // Waits (a minute at most) for a screen with this text.
    bool WaitFor(const std::string& text) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::minutes(1), [&] { return text_.find(text) != std::string::npos; });
    }
    std::string Text() {
        std::lock_guard lock(m_);
        return text_;
    }
    bool Saw(const std::string& status) {
        std::lock_guard lock(m_);
        return statuses_.count(status) > 0;
    }
    std::string All() {
        std::lock_guard lock(m_);
        std::string all;
        for (const auto& s : statuses_) all += "[" + s + "]\n";
        return all;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::string text_;
    std::set<std::string> statuses_;
};

// During a computer trader's turn every client's status line names that
// trader with the level the opener chose for it.
TEST(ComputerTurn, TheStatusLineNamesTheComputerTraderAndItsLevel) {
    char pattern[] = "/tmp/quandril-computer-turn-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    {
        Store store(dir);
        RoomSettings s;
        s.code = "ABCDEF";
        s.speed = 0;
        s.store = &store;
        Room room(s);
        Link link;
        auto view = std::make_shared<StatusesView>();
        auto o = std::make_shared<Member>(view, link, "");
        ASSERT_EQ(room.Enter(o, false), "");
        room.Typed(*o, KeysOf("HE"));
        ASSERT_TRUE(view->WaitFor("COMPUTER 2  (EASY)")) << view->Text();
        room.Typed(*o, KeysOf("S"));
        // A key once the game reads again: one typed while it still writes
        // is flushed, as a player's is.
        const auto type = [&](char c) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!room.AwaitsKey() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            room.Typed(*o, {c});
        };
        ASSERT_TRUE(view->WaitFor("Input initials for trader  1")) << view->Text();
        type('A');
        ASSERT_TRUE(view->WaitFor("? A")) << view->Text();
        type('N');
        ASSERT_TRUE(view->WaitFor("? AN")) << view->Text();
        type('\r');
        ASSERT_TRUE(view->WaitFor("Input name for trader  1")) << view->Text();
        for (const char c : std::string("ANN")) type(c);
        ASSERT_TRUE(view->WaitFor("? ANN")) << view->Text();
        type('\r');
        const auto statusOf = [](const std::string& name) {
            std::string status = name + " PLAYS";
            return status.append(34 - status.size(), ' ') + "ABCDEF";
        };
        const std::string hard = statusOf("COMPUTER 1 (HARD)"), easy = statusOf("COMPUTER 2 (EASY)");
        // ANN goes on at every prompt and ends her turns at once, until both
        // computers have had a turn.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!(view->Saw(hard) && view->Saw(easy)) && std::chrono::steady_clock::now() < until) {
            if (!room.AwaitsKey()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const std::string text = view->Text();
            if (text.find("PRESS -C- TO CONTINUE") != std::string::npos)
                type('C');
            else if (text.rfind("ANN(AN)", 0) == 0)
                type('\r');
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(view->Saw(hard)) << view->All();
        EXPECT_TRUE(view->Saw(easy)) << view->All();
        room.Close("", "");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace quandril::server
