// The hall of fame: its text, its order, and the file that games ending at
// the same moment all get into.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <fstream>

#include "platform/portable/score_table.h"
#include "platform/posix/score_file.h"

namespace quandril {
namespace {

namespace fs = std::filesystem;

// Checks the hall of fame on two levels: first its table as plain values and text, then the file
// that holds it. The table tests write entries out with FormatScores, read them back with
// ParseScores and merge new ones with WithResults, with no file involved. The file tests run
// ScoreFile in a scratch directory, where Record reads the table, adds results and replaces it,
// and Read returns it or says why not. Most entries come from Result, which takes the initials
// from the name's first two characters, marks names beginning with COMPUTER as computer traders
// and sets two traders.
ScoreEntry Result(std::int64_t dollars, const std::string& name, const std::string& date = "2024-01-02") {
    return {dollars, name, name.substr(0, 2), name.rfind("COMPUTER", 0) == 0, date, 2};
}

// A line holds dollars, traders, P or C, date, initials and name, in that order. The name comes
// last so that it may contain the separator: A|B survives the round trip, while the initials X|
// are written as X? and so do not come back equal to what went in.
TEST(ScoreTableTest, TheTextReadsBackAsWritten) {
    const std::vector<ScoreEntry> table = {Result(12345678, "ALICE"), {0, "A|B", "X|", false, "2023-12-31", 4},
                                           Result(-5000, "COMPUTER 1")};
    const std::string text = FormatScores(table);
    EXPECT_EQ(text.rfind("quandril scores 1\n12345678|2|P|2024-01-02|AL|ALICE\n0|4|P|2023-12-31|X?|A|B\n-5000|2|C|", 0), 0u) << text;
    std::string problem;
    const auto back = ParseScores(text, problem);
    ASSERT_TRUE(back) << problem;
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[2], table[2]);
    EXPECT_EQ((*back)[1].name, "A|B") << "the name takes the rest of its line";
    EXPECT_EQ((*back)[1].initials, "X?") << "no separator inside the other fields";
}

// The old results run from 20000 down to 1000, so OLD 5 has 15000. With three more there are 23:
// TOP, OLD 0 to OLD 5, NEW, then OLD 6 to OLD 17 make twenty, and OLD 18, OLD 19 and LOW fall off
// the end.
TEST(ScoreTableTest, TwentyBestFirstAndOfEqualResultsTheOlder) {
    std::vector<ScoreEntry> table;
    for (int i = 0; i < 20; ++i) table.push_back(Result(1000 * (20 - i), "OLD " + std::to_string(i)));
    table = WithResults(table, {Result(15000, "NEW"), Result(500, "LOW"), Result(30000, "TOP")});
    ASSERT_EQ(table.size(), kScoreTableSize);
    EXPECT_EQ(table[0].name, "TOP");
    EXPECT_EQ(table[6].name, "OLD 5") << "15000 is the sixth old result: it stays before the new one";
    EXPECT_EQ(table[7].name, "NEW");
    EXPECT_EQ(table.back().name, "OLD 17");
}

TEST(ScoreTableTest, ATextThatIsNoTableSaysWhere) {
    const std::string head = "quandril scores 1\n";
    // Each text has one defect, and the message has to contain the given words. A last line
    // without its newline counts as cut short even if what is there looks plausible; the same line
    // with a newline is complete, and is refused for having five fields.
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"quandril scores 9\n", "line 1"},
        {head + "12|2|P|2024-01-02|AB", "line 2"},         // cut short
        {head + "12|2|P|2024-01-02\n", "six fields"},
        {head + "1.5|2|P|2024-01-02|AB|ALICE\n", "dollars"},
        {head + "12|5|P|2024-01-02|AB|ALICE\n", "traders"},
        {head + "12|2|X|2024-01-02|AB|ALICE\n", "neither"},
        {head + "12|2|P|2024-1-2|AB|ALICE\n", "date"},
        {head + std::string(21, '\0'), "line 2"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(ParseScores(c.text, problem)) << c.says;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    // Twenty of each kind is a table; one more of either is not.
    std::string full = head;
    // The kinds alternate, so this table of 40 lines is accepted only if people and computers are
    // counted separately.
    for (int i = 0; i < 20; ++i) full += "1|1|P|2024-01-02|A|B\n1|1|C|2024-01-02|C1|COMPUTER 1\n";
    std::string problem;
    EXPECT_TRUE(ParseScores(full, problem)) << problem;
    for (const char* kind : {"P", "C"}) {
        EXPECT_FALSE(ParseScores(full + "1|1|" + kind + "|2024-01-02|A|B\n", problem)) << kind;
        EXPECT_NE(problem.find("more than 20"), std::string::npos) << problem;
    }
}

TEST(ScoreTableTest, PrintedWithThousandsSeparators) {
    EXPECT_EQ(DollarsText(0), "$0");
    EXPECT_EQ(DollarsText(999), "$999");
    EXPECT_EQ(DollarsText(1000), "$1,000");
    EXPECT_EQ(DollarsText(12345678), "$12,345,678");
    EXPECT_EQ(DollarsText(-1234567), "-$1,234,567");
    const std::string header = "Rank          Assets  Name                  Date\n";
    // The input has the computer between the two people, and the highest result of all, yet BOB is
    // ranked 2 and the computer starts again at 1 in its own list. The control character at the
    // end of its name is printed as a question mark.
    EXPECT_EQ(PrintedScores({Result(12345678, "ALICE"), Result(20000000, "COMPUTER 2\x01"), Result(-900, "BOB")}),
              header +
                  "   1     $12,345,678  ALICE                 2024-01-02\n"
                  "   2           -$900  BOB                   2024-01-02\n"
                  "\n"
                  "Computer traders, ranked apart from people:\n" +
                  header + "   1     $20,000,000  COMPUTER 2?           2024-01-02\n");
    EXPECT_EQ(PrintedScores({Result(5000, "ALICE")}), header + "   1          $5,000  ALICE                 2024-01-02\n")
        << "no computers: no list of theirs";
    EXPECT_EQ(PrintedScores({Result(5000, "COMPUTER 1")}),
              "No game of people has ended yet.\n\nComputer traders, ranked apart from people:\n" + header +
                  "   1          $5,000  COMPUTER 1            2024-01-02\n");
    EXPECT_NE(PrintedScores({}).find("empty"), std::string::npos);
}

// Computer traders' results are ranked in a list of their own, as long as
// the people's: however good, they never take a person's place, and a
// table of an earlier version, the kinds mixed, reads as the two lists.
TEST(ScoreTableTest, ComputersAreRankedApartFromPeople) {
    std::vector<ScoreEntry> table;
    for (int i = 0; i < 20; ++i) table.push_back(Result(1000 * (20 - i), "PERSON " + std::to_string(i)));
    // Eight games of three computers give 24 results, from 100001 to 100073, all above the best
    // person's 20000. The four lowest, 100001, 100002, 100003 and 100011, are cut, which leaves
    // 100012 last.
    for (int game = 0; game < 8; ++game) {
        std::vector<ScoreEntry> computers;
        for (int c = 1; c <= 3; ++c) computers.push_back(Result(100000 + 10 * game + c, "COMPUTER " + std::to_string(c)));
        table = WithResults(table, computers);
    }
    const std::vector<ScoreEntry> people = OfKind(table, false);
    ASSERT_EQ(people.size(), kScoreTableSize) << "no person pushed out";
    EXPECT_EQ(people.back().name, "PERSON 19");
    const std::vector<ScoreEntry> computers = OfKind(table, true);
    ASSERT_EQ(computers.size(), kScoreTableSize) << "24 results, the best 20 kept";
    EXPECT_EQ(computers.front().dollars, 100073);
    EXPECT_EQ(computers.back().dollars, 100012);
    // Places count from 1 within the entry's own kind; 0 means that the entry is not in the table.
    EXPECT_EQ(PlaceOf(table, Result(100073, "COMPUTER 3")), 1);
    EXPECT_EQ(PlaceOf(table, Result(100011, "COMPUTER 1")), 0) << "cut from its list";
    EXPECT_EQ(PlaceOf(table, Result(20000, "PERSON 0")), 1) << "first among people, below every computer";
    EXPECT_EQ(PlaceOf(table, Result(1000, "PERSON 19")), 20);

    // A person better than all of them is first among people, and pushes
    // out a person, not a computer.
    table = WithResults(table, {Result(500000, "ALICE")});
    EXPECT_EQ(OfKind(table, false).front().name, "ALICE");
    EXPECT_EQ(OfKind(table, false).back().name, "PERSON 18");
    EXPECT_EQ(OfKind(table, true).size(), kScoreTableSize);

    std::string problem;
    const auto back = ParseScores(FormatScores(table), problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, table) << "both lists, 40 lines, read back";

    // An earlier table: 20 lines, the kinds mixed, the computers ahead.
    std::string old = "quandril scores 1\n";
    // The first six lines, 50000 to 49995, are computers and the other fourteen are people, so the
    // best person has 49994.
    for (int i = 0; i < 20; ++i) old += std::to_string(50000 - i) + (i < 6 ? "|3|C|2024-01-02|C1|COMPUTER 1\n" : "|1|P|2024-01-02|AL|ALICE\n");
    const auto mixed = ParseScores(old, problem);
    ASSERT_TRUE(mixed) << problem;
    EXPECT_EQ(OfKind(*mixed, true).size(), 6u);
    // Built by hand because it must match a line with one trader; Result would give it two.
    EXPECT_EQ(PlaceOf(*mixed, {49994, "ALICE", "AL", false, "2024-01-02", 1}), 1);
}

class ScoreFileTest : public ::testing::Test {
protected:
    // Runs also when an assertion ended the test early, so no scratch directory is left for a
    // later run.
    ~ScoreFileTest() override { fs::remove_all(root); }
    // Reads the bytes unchanged. A file that cannot be opened gives an empty string, so compare
    // with expected contents to prove that it exists.
    static std::string Get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files. It must stay declared before path, which is built from it.
    fs::path root = fs::temp_directory_path() / ("quandril-scores-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Neither this file nor its directories are made here; a test that needs them beforehand
    // creates them itself.
    fs::path path = root / "data" / "quandril" / "scores";
};

// A table edited by hand, or written by another program, in any order:
// read best first, and of equal results in the file's order.
TEST(ScoreTableTest, AShuffledTableIsReadBestFirst) {
    std::vector<ScoreEntry> shuffled;
    // Halving i gives pairs of equal results: R0 and R1 have 20000, R18 and R19 have 11000. The
    // names keep the two of a pair apart.
    for (int i = 0; i < 20; ++i) shuffled.push_back(Result(1000 * (20 - i / 2), std::string("R").append(std::to_string(i))));
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    // The order a seed gives may differ between standard libraries. If a best result happened to
    // come first, the test would show less, so it stops here.
    ASSERT_NE(shuffled.front().dollars, 20000);
    // An entry's position in the shuffled list, which is the order of the file's lines; it decides
    // between equal results.
    const auto fileOrder = [&](const ScoreEntry& e) { return std::find(shuffled.begin(), shuffled.end(), e) - shuffled.begin(); };

    std::string problem;
    const auto read = ParseScores(FormatScores(shuffled), problem);
    ASSERT_TRUE(read) << problem;
    ASSERT_EQ(read->size(), 20u);
    for (std::size_t i = 0; i + 1 < read->size(); ++i) {
        const ScoreEntry& a = (*read)[i];
        const ScoreEntry& b = (*read)[i + 1];
        EXPECT_TRUE(a.dollars > b.dollars || (a.dollars == b.dollars && fileOrder(a) < fileOrder(b))) << a.name << " before " << b.name;
    }

    // A result too small for the full table leaves it as it was, best first.
    const auto kept = ParseScores(UpdateScores(FormatScores(shuffled), {Result(500, "LOW")}).text, problem);
    ASSERT_TRUE(kept) << problem;
    EXPECT_EQ(*kept, *read);
    const std::string printed = PrintedScores(*read);
    // The header line is skipped. Rank, dollars and spacing take 22 characters and the name two
    // more, as the first entry is R0 or R1.
    EXPECT_EQ(printed.substr(printed.find('\n') + 1, 24), "   1         $20,000  " + (*read)[0].name);
}

TEST_F(ScoreFileTest, TheDirectoryIsMadeAndTheTableKept) {
    // The data directory comes first and the home directory second. A relative data directory is
    // passed over like one that is not set, and with neither there is no path at all.
    EXPECT_EQ(ScoresPath("/x/data", "/home/u"), "/x/data/quandril/scores");
    EXPECT_EQ(ScoresPath(nullptr, "/home/u"), "/home/u/.local/share/quandril/scores");
    EXPECT_EQ(ScoresPath("relative", "/home/u"), "/home/u/.local/share/quandril/scores");
    EXPECT_EQ(ScoresPath(nullptr, nullptr), "");

    ScoreFile file(path.string());
    std::string problem;
    // Read returns an optional: a missing file gives a table with no entries, which is not the
    // same as the empty optional of a damaged one.
    EXPECT_EQ(file.Read(problem), std::vector<ScoreEntry>{}) << "no file yet: an empty table";
    EXPECT_EQ(file.Record({Result(2000, "BOB"), Result(3000, "ALICE")}), "");
    EXPECT_EQ(file.Record({Result(2500, "CAROL")}), "");
    const auto table = file.Read(problem);
    ASSERT_TRUE(table) << problem;
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[1].name, "CAROL");
    // The lock file may stay beside the table, but a leftover from replacing it would fail here.
    for (const auto& e : fs::directory_iterator(path.parent_path()))
        EXPECT_TRUE(e.path().filename() == "scores" || e.path().filename() == "scores.lock") << e.path();
}

TEST_F(ScoreFileTest, ADamagedTableIsSetAsideAndAFreshOneStarted) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "my shopping list\n";
    ScoreFile file(path.string());
    std::string problem;
    // Reading only reports the damage. The file stays in place until Record moves it aside, which
    // is why the copy below still has its text.
    EXPECT_FALSE(file.Read(problem));
    EXPECT_NE(problem.find("not a hall of fame"), std::string::npos) << problem;

    // The message is not a refusal: the damaged file is set aside and BOB's result is still
    // recorded in a new table.
    const std::string said = file.Record({Result(2000, "BOB")});
    EXPECT_NE(said.find(path.string() + ": damaged (line 1:"), std::string::npos) << said;
    EXPECT_NE(said.find("kept as " + path.string() + ".bad"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(Get(path.string() + ".bad"), "my shopping list\n");
    const auto table = file.Read(problem);
    ASSERT_TRUE(table) << problem;
    EXPECT_EQ(*table, std::vector<ScoreEntry>{Result(2000, "BOB")});
}

TEST_F(ScoreFileTest, EveryDamagedCopyIsKept) {
    fs::create_directories(path.parent_path());
    // With .bad.1 taken, the three damaged files must go to .bad, .bad.2 and .bad.3.
    std::ofstream(path.string() + ".bad.1") << "kept by hand\n";  // a gap is filled, nothing overwritten
    const char* const damaged[] = {"first\n", "second\n", "third\n"};
    const char* const keptAs[] = {".bad", ".bad.2", ".bad.3"};
    for (int i = 0; i < 3; ++i) {
        // Each round overwrites the good table that the previous Record left, so there is a new
        // damaged file to set aside.
        std::ofstream(path, std::ios::trunc) << damaged[i];
        const std::string said = ScoreFile(path.string()).Record({Result(2000, "BOB")});
        // The comma ends the name, so that .bad is not found inside .bad.2.
        EXPECT_NE(said.find("kept as " + path.string() + keptAs[i] + ","), std::string::npos) << said;
    }
    EXPECT_EQ(Get(path.string() + ".bad"), "first\n");
    EXPECT_EQ(Get(path.string() + ".bad.1"), "kept by hand\n");
    EXPECT_EQ(Get(path.string() + ".bad.2"), "second\n");
    EXPECT_EQ(Get(path.string() + ".bad.3"), "third\n");
}

// A hall of fame kept elsewhere (a shared or synced directory) through a
// symbolic link: the link stays and the table it leads to is the one kept.
TEST_F(ScoreFileTest, ASymbolicLinkIsWrittenThroughOrSaid) {
    const fs::path elsewhere = root / "synced" / "scores";
    fs::create_directories(elsewhere.parent_path());
    fs::create_directories(path.parent_path());
    // The link leads to a file that does not exist yet, though its directory does.
    fs::create_symlink(elsewhere, path);
    ScoreFile file(path.string());
    EXPECT_EQ(file.Record({Result(2000, "BOB")}), "");
    EXPECT_EQ(file.Record({Result(3000, "ALICE")}), "") << "the link to nothing yet is followed";
    EXPECT_TRUE(fs::is_symlink(path));
    std::string problem;
    ASSERT_TRUE(ParseScores(Get(elsewhere), problem)) << problem;
    // Two entries mean that the second Record read the first one's table through the link instead
    // of starting afresh.
    EXPECT_EQ(ParseScores(Get(elsewhere), problem)->size(), 2u);

    std::ofstream(elsewhere, std::ios::trunc) << "damaged\n";
    const std::string said = file.Record({Result(1000, "CAROL")});
    // The damaged copy is kept beside the real file and named after it, not beside the link.
    EXPECT_NE(said.find("kept as " + elsewhere.string() + ".bad,"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Get(elsewhere.string() + ".bad"), "damaged\n");
    EXPECT_EQ(file.Read(problem), std::vector<ScoreEntry>{Result(1000, "CAROL")}) << problem;

    // A link into a directory that is not there: said, the link left alone.
    fs::remove(path);
    fs::create_symlink(root / "unmounted" / "scores", path);
    const std::string refused = file.Record({Result(1000, "DAVE")});
    EXPECT_NE(refused.find(path.string() + ": the game's results were not recorded: a symbolic link"), std::string::npos) << refused;
    EXPECT_TRUE(fs::is_symlink(path));
    // The missing directory must not be created: it may belong to a disk that is not mounted, and
    // a table written there would be a separate one.
    EXPECT_FALSE(fs::exists(root / "unmounted"));
}

TEST(ScoreFileWithoutHome, RecordsNothingAndNamesTheVariablesToSet) {
    ScoreFile nowhere(ScoresPath(nullptr, nullptr));
    std::string problem;
    EXPECT_FALSE(nowhere.Read(problem));
    // Record's answer and the problem left by Read are both checked, since either may be the one a
    // player sees.
    for (const std::string& said : {nowhere.Record({Result(1000, "A")}), problem}) {
        EXPECT_NE(said.find("XDG_DATA_HOME"), std::string::npos) << said;
        EXPECT_NE(said.find("HOME is set"), std::string::npos) << said;
    }
}

// Games that end at the same moment each read the table, add their results
// and replace it: under the lock none of them is lost.
TEST_F(ScoreFileTest, GamesEndingAtOnceAllGetIn) {
    // As the table has room for exactly these twenty, none is cut for its rank, and a smaller
    // count at the end can only mean a lost result.
    constexpr int kGames = 4, kEach = 5;  // twenty results: exactly a full table
    // The pipe is a starting gate and carries no data. Its directory of scores does not exist yet
    // either, so the games also compete to create it.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must close its own copy of the write end, or its read would never see the pipe
        // closed. It leaves by _exit in every case, so that it does not run the fixture's
        // destructor and delete the directory under the others.
        if (pid == 0) {
            ::close(go[1]);
            char start;
            // Read returns 0 once the last write end is closed, which happens when the parent
            // closes its own after all the forks.
            if (::read(go[0], &start, 1) != 0) ::_exit(3);  // all start when the pipe closes
            ScoreFile file(path.string());
            // Each result has its own dollars and name, for example 1023 and GAME 2 3. Any message
            // from Record, even a warning, ends the child with status 2.
            for (int i = 0; i < kEach; ++i)
                if (!file.Record({Result(1000 + 10 * g + i, "GAME " + std::to_string(g) + " " + std::to_string(i))}).empty()) ::_exit(2);
            ::_exit(0);
        }
        games.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    // All children must have ended before the table is read, or results still to come would look
    // lost.
    for (pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string problem;
    const auto table = ScoreFile(path.string()).Read(problem);
    ASSERT_TRUE(table) << problem;
    EXPECT_EQ(table->size(), static_cast<std::size_t>(kGames * kEach));
}

}  // namespace
}  // namespace quandril
