// The server's store on real files: numbers that last, a finished game's
// results entered once whatever moment a kill comes, what a start tidies,
// the listing an operator reads, and a full disk (on a small tmpfs, where
// the test may mount one).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <thread>

#include "data/save_file_format.h"
#include "platform/portable/key_recording.h"
#include "platform/posix/posix_files.h"
#include "server/room/client_terminal.h"
#include "server/room/hub.h"
#include "server/room/store.h"
#include "server/room/store_listing.h"

namespace quandril::server {
namespace {

namespace fs = std::filesystem;

// The tests search logs, problems and listings for these codes to show that a code never appears
// there, so neither may turn up by chance in ordinary message text.
constexpr const char* kCode = "K7QX2M";
constexpr const char* kOther = "ABCDEF";

// A hall of fame in memory that can be made to fail, and that notes what
// the store looked like when it was asked.
struct Table final : ScoreKeeper {
    // The call is counted and the hook run before anything is decided, so onRecord sees the store
    // as it stands in the middle of Finish. A failing call is counted too, but leaves entries as
    // they were. An empty answer means the results were taken.
    std::string Record(const std::vector<ScoreEntry>& results) override {
        ++calls;
        if (onRecord) onRecord();
        if (!failWith.empty()) return failWith;
        entries = WithResults(entries, results);
        return "";
    }
    // Grows from call to call, and is also handed to RecordPending as what the table already
    // holds.
    std::vector<ScoreEntry> entries;
    // Empty means the table takes the results; any other text is returned as the reason it did
    // not.
    std::string failWith;
    int calls = 0;
    std::function<void()> onRecord;
};

// A game of some traders at year 3 quarter 1, as its save holds it.
GameState Playing(int traders) {
    // Traders count from 1, so Playing(2) has T1 "TRADER 1" and T2 "TRADER 2", each with 1000 in
    // cash and assets. The state has to be complete enough for WriteSaveFile to make a save that
    // is read back as sound.
    GameState st;
    st.TraderCount = traders;
    st.Year = 3;
    st.Quarter = 1;
    for (int t = 1; t <= traders; ++t) {
        st.Cash(t) = 1000;
        st.TotalAssets(t) = 1000;
        st.TraderInitials(t) = std::string("T").append(std::to_string(t));
        st.TraderName(t) = "TRADER " + std::to_string(t);
    }
    return st;
}

// Each call builds the same two entries, so a test can compare a table with a fresh Results(). The
// comparison covers the order as well: 4200000 stands before 900000.
std::vector<ScoreEntry> Results() {
    return {{4200000, "ANN", "AN", false, "2027-01-04", 2}, {900000, "BEA", "BE", true, "2027-01-04", 2}};
}

// Gives each test an empty directory of its own with a Store opened on it. Tests set up a
// situation through the store's calls or by putting files there directly, then look at which files
// remain.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quandril-store-XXXXXX";
        // mkdtemp writes the chosen name over the X's, which is why pattern is a writable array
        // and not a pointer to a literal. A fatal failure here keeps the test body from running
        // without a directory.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        store = std::make_unique<Store>(dir);
    }
    void TearDown() override {
        // The store goes first, so that nothing of it is still using the directory when the files
        // are removed.
        store.reset();
        fs::remove_all(dir);
    }
    // True for a directory as well as a file, which matters where a test puts a directory in a
    // file's place.
    bool Has(const std::string& name) const { return fs::exists(dir + "/" + name); }
    // Replaces whatever the file held and sets its time to now. The temporary stream is closed at
    // the end of the statement, so the text is on the file before the next call reads it.
    void Put(const std::string& name, const std::string& text) const { std::ofstream(dir + "/" + name) << text; }
    // A started game, saved: its seats and a save the game can read.
    void Kept(const std::string& code, int number) const {
        // The first of the two seats is bound to a key, the second is free, and one computer
        // plays. The number matters to NewNumber and to the listing, which both take it from these
        // seats.
        store->WriteSeats(code, SeatRecord{{"SHA256:abc", ""}, 1, number, ""});
        // StoreFiles turns the game's fixed save name into CODE.sav in the store. Without this
        // save, Tidy would take the seats for those of a game that never got as far as saving.
        StoreFiles(*store, code).writeReplacing(kSaveFileName, WriteSaveFile(Playing(2)));
    }
    void Age(const std::string& name, int days) const {
        // Sets the file's times back by whole days: 31 days is 31 * 86400 = 2678400 seconds. A
        // test reads the clock for Tidy afterwards, so the age it sees is never less than the days
        // asked for.
        const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(days) * 24 * 60 * 60;
        const utimbuf times{then, then};
        ASSERT_EQ(::utime((dir + "/" + name).c_str(), &times), 0);
    }
    // A hub of the store (no hall of fame, no waits) and its clients.
    std::unique_ptr<Hub> MakeHub(std::int64_t idleMs = 30 * 60 * 1000) const {
        // Half an hour of idling (1800000 ms) unless a test asks for less. The null last argument
        // is the hall of fame left out, so these hubs are only for tests that finish no game.
        HubSettings s;
        s.speed = 0;
        s.idleMs = idleMs;
        return std::make_unique<Hub>(s, *store, nullptr);
    }
    // Every call makes a new member with a terminal of its own, while all of them share the
    // fixture's link. The key is what a seat may be bound to; empty means the client has none.
    std::shared_ptr<Member> Client(const std::string& key = "") {
        return std::make_shared<Member>(std::make_shared<ClientTerminal>(TerminalSpec{"xterm", 25, 40, "", "", "", ""}),
                                        link_, key);
    }
    std::string dir;
    std::unique_ptr<Store> store;

private:
    // A connection that goes nowhere: output notices and hang-ups are ignored, so the tests look
    // at refusals, rooms and files instead.
    struct : ClientLink {
        void outputReady() override {}
        void hangUp(const std::string&) override {}
    } link_;
};

TEST(Seats, ReadBackAsWrittenWithTheGamesNumberWatchCodeAndSeatLines) {
    // One seat is bound to a key and one to a seat line, and there is a watch code, so the record
    // needs form 3. SeatLineBinding("QRSTUV") becomes "line:QRSTUV" in the file, and SeatCodeOf
    // gets the code back from it, or nothing from an ordinary key.
    const SeatRecord seats{{"SHA256:abc+/=", SeatLineBinding("QRSTUV")}, 2, 12, "GHJKLM"};
    const std::string text = FormatSeats(seats);
    EXPECT_EQ(text,
              "quandril-server seats 3\nnumber 12\nwatch GHJKLM\ncomputers 2\nseat SHA256:abc+/=\nseat line:QRSTUV\n");
    EXPECT_EQ(ParseSeats(text), seats);
    EXPECT_EQ(SeatCodeOf(seats.keys[1]), "QRSTUV");
    EXPECT_EQ(SeatCodeOf(seats.keys[0]), "");
    // The form before watch codes and seat lines is read as it was.
    const SeatRecord older{{"SHA256:abc+/=", ""}, 2, 12, ""};
    // With no watch code and no seat line the older form 2 is still written, and a free seat is
    // written as a dash so that its line is not empty.
    EXPECT_EQ(FormatSeats(older), "quandril-server seats 2\nnumber 12\ncomputers 2\nseat SHA256:abc+/=\nseat -\n");
    EXPECT_EQ(ParseSeats(FormatSeats(older)), older);
    // A record from before numbers were kept is read, without one.
    EXPECT_EQ(ParseSeats("quandril-server seats 1\ncomputers 2\nseat SHA256:abc+/=\nseat -\n"),
              (SeatRecord{{"SHA256:abc+/=", ""}, 2, 0, ""}));
    // The number may not be missing, zero, padded with a zero, followed by a letter or ten digits
    // long. Form 3 must have its watch line, and both the watch code and a seat line's code must
    // be well formed: the 0 in QRST0V is enough to refuse it.
    for (const char* damaged : {"quandril-server seats 2\ncomputers 2\nseat -\n",
                                "quandril-server seats 2\nnumber 0\ncomputers 2\nseat -\n",
                                "quandril-server seats 2\nnumber 012\ncomputers 2\nseat -\n",
                                "quandril-server seats 2\nnumber 12x\ncomputers 2\nseat -\n",
                                "quandril-server seats 2\nnumber 1234567890\ncomputers 2\nseat -\n",
                                "quandril-server seats 2\nnumber 3\ncomputers 12\nseat -\n",
                                // a seat line needs the form that has them, and a code in it
                                "quandril-server seats 2\nnumber 3\ncomputers 0\nseat line:QRSTUV\n",
                                "quandril-server seats 3\nnumber 3\nwatch GHJKLM\ncomputers 0\nseat line:QRST0V\n",
                                "quandril-server seats 3\nnumber 3\nwatch GHJKLM\ncomputers 0\nseat line:\n",
                                "quandril-server seats 3\nnumber 3\ncomputers 0\nseat -\n",
                                "quandril-server seats 3\nnumber 3\nwatch ../x\ncomputers 0\nseat -\n"})
        EXPECT_FALSE(ParseSeats(damaged)) << damaged;
}

TEST_F(StoreTest, NumbersAreNeverGivenTwiceAcrossRestartsNorWhenTheirFileIsLost) {
    StoreProblem problem;
    EXPECT_EQ(store->NewNumber(problem), 1);
    EXPECT_EQ(store->NewNumber(problem), 2);
    EXPECT_EQ(problem, "");
    // A second Store on the same directory stands for a restarted server. It has only the files to
    // go by, so the 3 shows that the 2 was written down when it was given.
    EXPECT_EQ(Store(dir).NewNumber(problem), 3) << "a restart goes on from the last number";

    Kept(kCode, 40);
    fs::remove(dir + "/last-number");
    // With last-number gone, the highest number among the kept games serves instead: the seats say
    // 40, so 41 comes next.
    EXPECT_EQ(Store(dir).NewNumber(problem), 41) << "a kept game's number is never given again";
    Put("last-number", "rubbish\n");
    // A file that cannot be read as a number counts as a lost one. The answer is 41 once more
    // because no kept game holds the 41 given above.
    EXPECT_EQ(Store(dir).NewNumber(problem), 41);
}

TEST_F(StoreTest, AGameRestoredFromTheStoreKeepsItsNumber) {
    Kept(kCode, 7);
    auto hub = MakeHub();
    auto member = Client();
    // The hub has just been made and knows no games, so the code can only lead to a room by way of
    // the seats and save in the store.
    const Entry entry = hub->Enter(ParseLogin(kCode), member);
    ASSERT_TRUE(entry.room) << entry.refusal;
    EXPECT_EQ(entry.room->serial(), 7);
    StoreProblem problem;
    // The game was given 7 without NewNumber being asked, so there is no last-number file to rely
    // on; the kept seats have to hold the next number above 7.
    EXPECT_GT(store->NewNumber(problem), 7);
    hub->CloseAll();
}

TEST_F(StoreTest, AFinishedGameIsMarkedFinishedBeforeItsResultsAreRecordedAndThenForgotten) {
    Kept(kCode, 3);
    Table table;
    bool markedFirst = false;
    // Runs inside Table::Record, halfway through Finish. By then the mark must exist and the save
    // be gone; if the results were recorded first, a kill at this point would leave a save that
    // could be played to its end and entered again.
    table.onRecord = [&] {
        markedFirst = Has(std::string(kCode) + ".done") && !Has(std::string(kCode) + ".sav") &&
                      store->Unfinished().empty();
    };
    EXPECT_EQ(store->Finish(kCode, Results(), table), "");
    EXPECT_TRUE(markedFirst) << "a kill while recording must not leave a game to be finished again";
    EXPECT_EQ(table.calls, 1);
    EXPECT_EQ(table.entries, Results());
    // The mark has to go too once the table has answered with success, or the next start would
    // find results still waiting.
    EXPECT_TRUE(fs::is_empty(dir)) << "the finished game's files are gone";
}

TEST_F(StoreTest, ResultsLeftByAKillOrAFailedTableAreRecordedOnceAtTheNextStart) {
    // The table cannot take them: they wait, and the game is finished all the same.
    Kept(kCode, 3);
    Table failing;
    failing.failWith = "scores: cannot write: No space left on device";
    // The answer carries both the table's own reason and the word that the results wait, while the
    // game itself no longer counts as unfinished.
    const StoreProblem problem = store->Finish(kCode, Results(), failing);
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    EXPECT_NE(problem.find("wait in the store"), std::string::npos) << problem;
    EXPECT_TRUE(Has(std::string(kCode) + ".done"));
    EXPECT_TRUE(store->Unfinished().empty());

    Table table;
    // The second argument is what the table holds now, against which the waiting results are
    // compared. It is empty here, so both results are recorded, the mark is removed and one line
    // is returned for the one game.
    auto lines = store->RecordPending(table, table.entries);
    EXPECT_EQ(table.entries, Results());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(Has(std::string(kCode) + ".done"));

    // Killed after the table took them, before the mark went: nothing twice.
    store->Finish(kOther, Results(), failing);  // leaves the mark, as a kill would
    ASSERT_TRUE(Has(std::string(kOther) + ".done"));
    // The other game's waiting results equal the two entries already in the table, so none are
    // left to record. Record is not called again, calls stays at 1, and the mark is still removed
    // with a line saying so.
    lines = store->RecordPending(table, table.entries);
    EXPECT_EQ(table.entries, Results()) << "the same results entered twice";
    EXPECT_EQ(table.calls, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("already"), std::string::npos) << lines[0];
    EXPECT_FALSE(Has(std::string(kOther) + ".done"));
}

TEST(Results, StillToRecordAreThoseNoEqualEntryOfTheTableStandsFor) {
    const auto r = Results();
    EXPECT_EQ(ResultsStillToRecord({}, r), r);
    EXPECT_EQ(ResultsStillToRecord({r[1]}, r), std::vector<ScoreEntry>{r[0]});
    EXPECT_TRUE(ResultsStillToRecord(r, r).empty());
    // Two equal results of one game need two entries.
    EXPECT_EQ(ResultsStillToRecord({r[0]}, {r[0], r[0]}), std::vector<ScoreEntry>{r[0]});
}

TEST_F(StoreTest, AMarkThatCannotBeWrittenLeavesTheGameAtItsLastSaveAndRecordsNothing) {
    Kept(kCode, 3);
    // A file cannot be renamed over a directory, so writing the mark fails even for a process that
    // may write anywhere. Finish must then stop before it touches the save or the table.
    fs::create_directory(dir + "/" + kCode + ".done");  // where the mark would go, something it cannot replace
    Table table;
    const StoreProblem problem = store->Finish(kCode, Results(), table);
    EXPECT_NE(problem.find("last quarter"), std::string::npos) << problem;
    EXPECT_EQ(problem.find(kCode), std::string::npos) << "the log is no place for a code: " << problem;
    EXPECT_EQ(table.calls, 0);
    EXPECT_TRUE(Has(std::string(kCode) + ".sav"));
}

// Five games, each in a different state, go through a single Tidy with a limit of 30 days: seats
// alone, a damaged save, saves of 31 and 29 days, and an old save without seats.
TEST_F(StoreTest, AStartRemovesNeverSavedGamesSetsAsideDamagedOnesAndExpiresOldOnes) {
    store->WriteSeats("NEVERS", SeatRecord{{""}, 0, 1, ""});  // killed before its first save
    Kept("DAMAGE", 2);
    // Writing the file anew also makes it fresh, so this game is set aside for its damage and not
    // expired for its age.
    Put("DAMAGE.sav", "not a save\r\n");
    Kept("LATEGM", 3);
    Age("LATEGM.sav", 31);
    Kept("RECENT", 4);
    Age("RECENT.sav", 29);
    Put("NXSEAT.sav", WriteSaveFile(Playing(1)));  // its seats could not be written
    Age("NXSEAT.sav", 40);

    // LATEGM at 31 days is past the limit and RECENT at 29 is not. NXSEAT expires at 40 although
    // it has no seats to give it a number.
    const auto lines = store->Tidy(std::time(nullptr), 30);
    std::string log;
    for (const auto& line : lines) log += line + "\n";
    for (const char* code : {"NEVERS", "DAMAGE", "LATEGM", "RECENT", "NXSEAT"})
        EXPECT_EQ(log.find(code), std::string::npos) << "the log is no place for a code:\n" << log;

    EXPECT_FALSE(Has("NEVERS.seats"));
    EXPECT_NE(log.find("removed the seats of 1 game that ended before their first save"), std::string::npos) << log;
    EXPECT_TRUE(Has("DAMAGE.sav.bad"));
    EXPECT_FALSE(Has("DAMAGE.sav"));
    EXPECT_TRUE(store->SetAside("DAMAGE"));
    EXPECT_NE(log.find("game 2: its save is damaged"), std::string::npos) << log;
    EXPECT_FALSE(Has("LATEGM.sav"));
    EXPECT_FALSE(Has("LATEGM.seats"));
    EXPECT_NE(log.find("game 3: expired, untouched for 31 days"), std::string::npos) << log;
    EXPECT_FALSE(Has("NXSEAT.sav"));
    // Of the five only RECENT can still be played: a game set aside is no longer counted as
    // unfinished.
    EXPECT_EQ(store->Unfinished().size(), 1u);
    EXPECT_TRUE(store->Unfinished().count("RECENT"));

    // A second damaged save of the same code keeps the first one set aside.
    Kept("DAMAGE", 5);
    // An empty save is damaged as well. Its first choice of name, DAMAGE.sav.bad, is taken, so it
    // becomes DAMAGE.sav.bad.1 and the earlier one is left for whoever wants to look into it.
    Put("DAMAGE.sav", "");
    store->Tidy(std::time(nullptr), 30);
    EXPECT_TRUE(Has("DAMAGE.sav.bad"));
    EXPECT_TRUE(Has("DAMAGE.sav.bad.1"));
}

TEST_F(StoreTest, AGameClosedBeforeItsFirstSaveLeavesNoSeatsBehind) {
    constexpr std::int64_t kIdleMs = 60 * 1000;
    auto hub = MakeHub(kIdleMs);
    auto opener = Client();
    const Entry entry = hub->Enter(ParseLogin("new"), opener);
    ASSERT_TRUE(entry.room);
    entry.room->Typed(*opener, std::vector<int>{'S'});  // started: it waits for its opener's initials
    // The game's thread makes its record as the game begins.
    for (int i = 0; i < 1000 && !Has(entry.room->code() + ".rec.part"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Has(entry.room->code() + ".rec.part"));
    EXPECT_FALSE(Has(entry.room->code() + ".seats")) << "the seats are kept with the first save, not before";
    entry.room->Leave(opener);  // a game with its trader at it is never idle
    // The time is passed in, so no real minute has to go by: one millisecond past the idle limit,
    // counted from when the room fell quiet, is enough to close it. The entry still holds the
    // room, so its code can be read afterwards.
    hub->Housekeeping(entry.room->QuietSinceMs() + kIdleMs + 1);
    EXPECT_EQ(hub->LiveGames(), 0);
    EXPECT_FALSE(Has(entry.room->code() + ".seats"));
    EXPECT_FALSE(Has(entry.room->code() + ".rec.part")) << "nor its record so far";
}

TEST_F(StoreTest, AJoinerOfADamagedGameIsToldSo) {
    Kept(kCode, 2);
    Put(std::string(kCode) + ".sav", "3\r\n");
    // The cut-off save is moved aside here, before the hub is made. The hub must then tell a code
    // with a save set aside from a code it has never had.
    store->Tidy(std::time(nullptr), 30);
    auto hub = MakeHub();
    auto member = Client();
    EXPECT_EQ(hub->Enter(ParseLogin(kCode), member).refusal, kSetAsideLine);
    EXPECT_EQ(hub->Enter(ParseLogin(kOther), member).refusal, "No game has that code.");
}

TEST_F(StoreTest, WrongCodesFromAnAddressAreLimitedButATraderWhoseKeyHasASeatComesBack) {
    Kept(kCode, 2);  // its first seat bound to SHA256:abc
    auto hub = MakeHub();
    auto stranger = Client("SHA256:xyz");
    // Five wrong codes are each answered plainly. The sixth attempt from the same address meets
    // the limit, whatever code it brings, and a login to watch is held to it as well.
    for (const char* wrong : {"AAAAAA", "AAAAAB", "AAAAAC", "AAAAAD", "AAAAAE"})
        ASSERT_EQ(hub->Enter(ParseLogin(wrong), stranger, "127.0.2.9").refusal, "No game has that code.") << wrong;
    const std::string limited = "Too many wrong codes came from your address: try again in 15 minutes.";
    EXPECT_EQ(hub->Enter(ParseLogin("AAAAAF"), stranger, "127.0.2.9").refusal, limited);
    EXPECT_EQ(hub->Enter(ParseLogin(kCode), stranger, "127.0.2.9").refusal, limited)
        << "a right code gets the same answer, so that the limit tells nothing";
    EXPECT_EQ(hub->Enter(ParseLogin("watch-AAAAAG"), stranger, "127.0.2.9").refusal, limited);

    auto trader = Client("SHA256:abc");
    // The same address, still under its limit, but this key is bound to the game's first seat, and
    // that is enough to let the trader back in.
    const Entry back = hub->Enter(ParseLogin(kCode), trader, "127.0.2.9");
    EXPECT_TRUE(back.room) << back.refusal;
    hub->CloseAll();
}

TEST_F(StoreTest, TheListingNamesGamesByNumberWithTheirQuarterAndNeverTheirCode) {
    Kept(kCode, 12);
    Kept(kOther, 5);
    // Now damaged, this save is set aside by the Tidy below. The third game is kept only after
    // that and then finished against a failing table, so the store holds one game in each of three
    // states.
    Put(std::string(kOther) + ".sav", "x");
    store->Tidy(std::time(nullptr), 30);
    Kept("PENDNG", 9);
    Table failing;
    failing.failWith = "no table";
    store->Finish("PENDNG", Results(), failing);

    const std::string text = FormatStoredGames(store->List(), "/srv/games");
    EXPECT_EQ(text.find(kCode), std::string::npos) << text;
    EXPECT_EQ(text.find(kOther), std::string::npos) << text;
    const auto g5 = text.find("game 5: set aside: its save is damaged");
    const auto g9 = text.find("game 9: finished, its results wait for the hall of fame");
    // The year and quarter come from the save, the people and computers from the seats. The date
    // is matched only up to its first two digits, since it is the day the test runs.
    const auto g12 = text.find("game 12: waits for its traders; year 3 quarter 1; 2 people, 1 computer; last saved 20");
    EXPECT_TRUE(g5 != std::string::npos && g9 != std::string::npos && g12 != std::string::npos) << text;
    // The games were kept in the order 12, 5, 9, so the rising order in the text is the listing's
    // own work.
    EXPECT_TRUE(g5 < g9 && g9 < g12) << "by number:\n" << text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "3 games in the store (/srv/games):");
    EXPECT_EQ(FormatStoredGames({}, "/srv/games"), "No games in the store (/srv/games).\n");
}

TEST_F(StoreTest, ASaveThatFailsSaysSoWithoutTheCode) {
    // A directory where the save belongs makes the last step, putting the new file in place, fail.
    // The failure names the file, with the code's six characters shown as asterisks.
    fs::create_directory(dir + "/" + kCode + ".sav");
    try {
        StoreFiles(*store, kCode).writeReplacing(kSaveFileName, "x");
        FAIL() << "a save that cannot be put in place reported success";
    } catch (const FileFailure& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find(kCode), std::string::npos) << what;
        EXPECT_NE(what.find("******.sav"), std::string::npos) << what;
    }
}

// A full disk: a tmpfs of a few kilobytes mounted over a directory of the
// test's own, where this process may mount (root with the capability).
class FullDisk : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Mounted over the directory the base class has just made, so all paths stay the same but
        // have only 64 KiB behind them. Skipping in SetUp also keeps the test body from running,
        // and so from filling the real disk.
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        // The mount has to go before the base class removes the directory, since a mount point
        // cannot be removed. Detaching works even if a file on it is still open.
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
        StoreTest::TearDown();
    }
    void Fill() const {
        std::ofstream out(dir + "/filler");
        const std::string block(4096, 'x');
        // Up to 64 * 4096 bytes = 256 KiB, four times what the disk holds. Each block is flushed
        // so that the stream fails at the block that no longer fits, which ends the loop.
        for (int i = 0; i < 64 && out; ++i) out << block << std::flush;
    }
    bool mounted = false;
};

TEST_F(FullDisk, EveryFailureIsSaidAndNothingOlderIsLost) {
    Kept(kCode, 1);
    const auto saved = ReadWholeFile(dir + "/" + kCode + ".sav");
    const auto seats = ReadWholeFile(dir + "/" + kCode + ".seats");
    ASSERT_TRUE(saved && seats);
    Fill();

    // A year later than the save on disk, so the comparison further down would show it if any of
    // the new save had replaced the old one.
    GameState later = Playing(2);
    later.Year = 4;
    try {
        StoreFiles(*store, kCode).writeReplacing(kSaveFileName, WriteSaveFile(later));
        FAIL() << "a save on a full disk reported success";
    } catch (const FileFailure& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_THROW(store->WriteSeats(kCode, SeatRecord{{""}, 0, 1, ""}), FileFailure);

    Table table;
    // The mark is the first thing Finish writes, and it does not fit. The table must not be asked,
    // and the game must still count as unfinished with its old save.
    const StoreProblem problem = store->Finish(kCode, Results(), table);
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    EXPECT_EQ(table.calls, 0) << "results recorded with no mark that they were";

    StoreProblem numberProblem;
    // Only the problem is looked at here, not the number that comes back with it.
    store->NewNumber(numberProblem);
    EXPECT_NE(numberProblem.find("No space left on device"), std::string::npos) << numberProblem;

    EXPECT_EQ(ReadWholeFile(dir + "/" + kCode + ".sav"), saved);
    EXPECT_EQ(ReadWholeFile(dir + "/" + kCode + ".seats"), seats);
    EXPECT_EQ(store->Unfinished().size(), 1u);
    // A write that failed halfway must also clear away its temporary file. The last-number file
    // may or may not be there, so it is allowed but not required.
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        EXPECT_TRUE(name == "filler" || name == std::string(kCode) + ".sav" || name == std::string(kCode) + ".seats" ||
                    name == "last-number")
            << "left behind: " << name;
    }
}


// A game's record grows as it is played and becomes CODE.rec only once it
// is kept; the game leaving the store leaves its record, which goes when it
// is older than the days kept; a record cut off by a kill goes at the next
// start, and one of an unfinished game goes with the game when it expires.
class GameRecords : public StoreTest {};

TEST_F(GameRecords, AreKeptWhenTheGameIsOverAndExpireWithTheDaysKept) {
    {
        // The scope ends the record's life before the file is read back, so what is compared is
        // what it really left on disk.
        GameRecord record(*store, "RECRD2");
        record.Append("quandril recording 1\n");
        record.Append("r 5 110\n");
        EXPECT_TRUE(Has("RECRD2.rec.part"));
        EXPECT_FALSE(Has("RECRD2.rec"));
        // Until this call the text is in RECRD2.rec.part only; keeping it gives it its final name,
        // and an Append after that is ignored.
        EXPECT_EQ(record.Keep(), "");
        record.Append("r 9 111\n");  // after the end: nothing more
    }
    EXPECT_FALSE(Has("RECRD2.rec.part"));
    EXPECT_EQ(ReadWholeFile(dir + "/RECRD2.rec"), "quandril recording 1\nr 5 110\n");
    store->Forget("RECRD2");
    EXPECT_TRUE(Has("RECRD2.rec")) << "a finished game's record outlives the game";

    Put("AGEDRC.rec", "quandril recording 1\n");
    Age("AGEDRC.rec", 31);
    Age("RECRD2.rec", 29);
    Put("CUTAFT.rec.part", "quandril recording 1\n");  // its game was killed
    Kept("LATEGM", 3);
    Put("LATEGM.rec.part", "quandril recording 1\n");
    Age("LATEGM.sav", 31);
    const auto lines = store->Tidy(std::time(nullptr), 30);
    std::string log;
    for (const auto& line : lines) log += line + "\n";
    for (const char* code : {"RECRD2", "AGEDRC", "CUTAFT", "LATEGM"})
        EXPECT_EQ(log.find(code), std::string::npos) << "the log is no place for a code:\n" << log;
    EXPECT_TRUE(Has("RECRD2.rec"));
    EXPECT_FALSE(Has("AGEDRC.rec"));
    EXPECT_FALSE(Has("CUTAFT.rec.part"));
    EXPECT_FALSE(Has("LATEGM.rec.part"));
    EXPECT_NE(log.find("removed the records of 1 finished game older than 30 days"), std::string::npos) << log;
    // Only CUTAFT is counted. LATEGM's record goes as part of its expired game and is not reported
    // a second time as cut off.
    EXPECT_NE(log.find("removed the records of 1 game cut off by the end of the last run"), std::string::npos) << log;
    EXPECT_EQ(store->ExpireRecords(std::time(nullptr), 30), "") << "nothing more to expire";
    // Moving the clock two days on makes the record 29 + 2 = 31 days old, past the limit of 30,
    // and the answer is then a line to log instead of nothing.
    EXPECT_NE(store->ExpireRecords(std::time(nullptr) + 2 * 24 * 60 * 60, 30), "");
    EXPECT_FALSE(Has("RECRD2.rec"));

    // A record that cannot be carried on goes with its marks.
    Put("RESUME.rec.part", "quandril recording 1\n");
    Put("RESUME.rec.marks", "quandril-server record marks 1\n");
    store->DropUnfinishedRecord("RESUME");
    EXPECT_FALSE(Has("RESUME.rec.part"));
    EXPECT_FALSE(Has("RESUME.rec.marks"));
}

TEST_F(GameRecords, AResumedGameCarriesItsRecordOnFromTheMarkOfTheSaveItHas) {
    const std::string header = "quandril recording 1\nseed 7\nreference 0123456789abcdef\ncomputer 0\ncolour Y\n";
    GameState later = Playing(2);
    later.Quarter = 2;
    // The two saves differ in their quarter and so in their checksums. A mark ties such a checksum
    // to the record's length at that moment, which is how a resumed game finds where its save
    // stood.
    const std::string first = WriteSaveFile(Playing(2));
    const std::string second = WriteSaveFile(later);
    Kept(kCode, 1);  // its save is the first
    {
        GameRecord record(*store, kCode);
        record.Append(header + "r 5 110\n");
        record.Mark(first);
        EXPECT_EQ(record.WriteMarks(), "");
        record.Append("r 9 111\n");
        // Killed between this mark and its save: the store keeps the first.
        record.Mark(second);
        // Marks are written ahead of the save, so a kill in between leaves a mark too many, never
        // a save without one. Here the store still has the first save, and the second mark must do
        // no harm.
        EXPECT_EQ(record.WriteMarks(), "");
        record.Append("r 12 112\n");
        record.Mark(first);  // noted, and killed before it was written
    }
    const auto marks = ReadWholeFile(dir + "/" + kCode + ".rec.marks");
    ASSERT_TRUE(marks);
    // One header line and the two marks that were written; the third was only noted in memory.
    EXPECT_EQ(std::count(marks->begin(), marks->end(), '\n'), 3) << *marks;
    const auto lines = store->Tidy(std::time(nullptr), 30);
    EXPECT_TRUE(lines.empty()) << lines.front();
    ASSERT_TRUE(Has(std::string(kCode) + ".rec.part")) << "a record its game can carry on stays";
    {
        // The save in the store is the first, so the record is cut back to the first mark: the
        // events at 9 and 12 go, and only the key 110 is left to be replayed.
        GameRecord record(*store, kCode, GameRecord::CarryOn{});
        ASSERT_NE(record.sofar(), nullptr) << record.problem();
        ASSERT_EQ(record.sofar()->events.size(), 1u);
        EXPECT_EQ(record.sofar()->events[0].key, 110);
        EXPECT_EQ(ReadWholeFile(dir + "/" + kCode + ".rec.part"), header + "r 5 110\n") << "cut back to the save";
        record.Append("r 20 113\n");
        record.Mark(second);
        EXPECT_EQ(record.WriteMarks(), "");
        // The save follows its written mark, in the order a running game needs. The event appended
        // after it belongs to no save and is lost at the next resume.
        StoreFiles(*store, kCode).writeReplacing(kSaveFileName, second);
        record.Append("r 30 114\n");
    }
    {
        // Resumed again, from the save made after the first resume.
        GameRecord record(*store, kCode, GameRecord::CarryOn{});
        // The second save has been marked twice, 16 bytes after the header before the first resume
        // and 17 bytes after it now ("r 20 113" is one byte longer than "r 9 111"). Getting that
        // event back whole shows that the newer mark is the one used.
        ASSERT_NE(record.sofar(), nullptr) << record.problem();
        EXPECT_EQ(record.sofar()->events.size(), 2u);
        record.Append("r 40 115\n");
        EXPECT_EQ(record.Keep(), "");
    }
    EXPECT_EQ(ReadWholeFile(dir + "/" + kCode + ".rec"), header + "r 5 110\nr 20 113\nr 40 115\n");
    EXPECT_FALSE(Has(std::string(kCode) + ".rec.part"));
    EXPECT_FALSE(Has(std::string(kCode) + ".rec.marks")) << "a kept record needs no marks";
}

TEST_F(GameRecords, ARecordThatCannotBeCarriedOnIsSaidWithItsFileAndGoes) {
    const std::string record = "quandril recording 1\nseed 7\nreference 0123456789abcdef\ncomputer 0\ncolour Y\nr 5 110\n";
    const std::string save = WriteSaveFile(Playing(2));
    // Belongs to the very save Kept writes on each turn, so a case fails for its own reason and
    // not for want of a matching mark, except where that is the point.
    const std::string sum = ChecksumText(ReferenceChecksum(save));
    const std::string length = std::to_string(record.size());
    const std::string marksHeader = "quandril-server record marks 1\n";
    struct Case {
        const char* what;
        std::string part;   // "" : none
        std::string marks;  // "" : none
        std::string said;
    };
    // The cases follow a resume step by step: is there a record, are there marks, are they sound
    // and rising, does one fit the save, does the record reach that far, and can it be read. In
    // the last case 23 is the exact length of the text, so only the reading can fail.
    const Case cases[] = {
        {"no record", "", "", "it has no record"},
        {"no marks", record, "", "its record has no marks"},
        {"damaged marks", record, marksHeader + length + " " + sum + "\nnonsense\n", "******.rec.marks, are damaged at line 3"},
        {"marks out of order", record, marksHeader + length + " " + sum + "\n1 " + sum + "\n",
         "******.rec.marks, are damaged at line 3"},
        {"no mark of its save", record, marksHeader + length + " 0000000000000000\n",
         "its record, ******.rec.part, has no mark for its save"},
        {"a mark past the end", record, marksHeader + "99999 " + sum + "\n",
         "its record, ******.rec.part, ends at byte " + std::to_string(record.size()) + ", before its save's mark at byte 99999"},
        {"no recording", "nothing of a recording\n", marksHeader + "23 " + sum + "\n",
         "its record, ******.rec.part, cannot be read: line 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kept(kCode, 1);
        if (!c.part.empty()) Put(std::string(kCode) + ".rec.part", c.part);
        if (!c.marks.empty()) Put(std::string(kCode) + ".rec.marks", c.marks);
        // A failed resume leaves sofar() null and says why in problem(), and removes both files at
        // once. That is why each turn of the loop can start from just a game and its save.
        GameRecord carried(*store, kCode, GameRecord::CarryOn{});
        EXPECT_EQ(carried.sofar(), nullptr);
        EXPECT_NE(carried.problem().find(c.said), std::string::npos) << carried.problem();
        EXPECT_EQ(carried.problem().find(kCode), std::string::npos) << carried.problem();
        EXPECT_FALSE(Has(std::string(kCode) + ".rec.part"));
        EXPECT_FALSE(Has(std::string(kCode) + ".rec.marks"));
        // A record that has given up must stay silent; a file begun here would have no header and
        // no events from before.
        carried.Append("r 9 111\n");
        EXPECT_FALSE(Has(std::string(kCode) + ".rec.part")) << "nothing more is written";
    }
}

TEST_F(GameRecords, AStartKeepsOnlyTheRecordsAGameCanCarryOn) {
    // This checksum is not worked out from any save here, yet the first game's record stays. Tidy
    // only asks whether a game, its record and marks are all there; matching them is left to the
    // resume.
    const std::string marks = "quandril-server record marks 1\n5 0123456789abcdef\n";
    Kept(kCode, 1);
    Put(std::string(kCode) + ".rec.part", "quandril recording 1\n");
    Put(std::string(kCode) + ".rec.marks", marks);
    // Its save was set aside, or its game finished before the record was kept.
    Put(std::string(kOther) + ".rec.part", "quandril recording 1\n");
    Put(std::string(kOther) + ".rec.marks", marks);
    Put("MARKSX.rec.marks", marks);
    const auto lines = store->Tidy(std::time(nullptr), 30);
    EXPECT_TRUE(Has(std::string(kCode) + ".rec.part"));
    EXPECT_TRUE(Has(std::string(kCode) + ".rec.marks"));
    EXPECT_FALSE(Has(std::string(kOther) + ".rec.part"));
    EXPECT_FALSE(Has(std::string(kOther) + ".rec.marks"));
    EXPECT_FALSE(Has("MARKSX.rec.marks"));
    // One line for the one lost record. The lone marks file of MARKSX is removed as well, but
    // without a record it is not counted.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "removed the records of 1 game cut off by the end of the last run");
}

TEST_F(FullDisk, ARecordThatCannotBeWrittenIsSaidWithoutTheCodeAndLeavesNoFile) {
    Fill();
    GameRecord record(*store, kCode);
    const std::string block(8192, 'r');
    // At most 16 * 8192 bytes = 128 KiB, twice the size of the disk, so writing must fail even if
    // the first blocks are held in a buffer. The loop ends as soon as the record knows of a
    // problem.
    for (int i = 0; i < 16 && record.problem().empty(); ++i) record.Append(block);
    // Keep has to hand on a failure that came up earlier, while appending, and must not give a
    // cut-off record its final name.
    const StoreProblem problem = record.Keep();
    EXPECT_NE(problem.find("its record"), std::string::npos) << problem;
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    EXPECT_EQ(problem.find(kCode), std::string::npos) << problem;
    EXPECT_FALSE(Has(std::string(kCode) + ".rec"));
    EXPECT_FALSE(Has(std::string(kCode) + ".rec.part"));
}

}  // namespace
}  // namespace quandril::server
