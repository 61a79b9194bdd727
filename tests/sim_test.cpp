#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/play.h"
#include "computer/screen.h"
#include "core/trading_terms.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"
#include "sim/balance.h"
#include "sim/game_runner.h"
#include "support/shipped_data.h"

namespace quandril::sim {
namespace {

using test::ShippedData;

BatchSpec Spec(std::vector<std::string> bots, std::uint64_t seed, long games, int jobs = 1) {
    BatchSpec spec;
    spec.data = ShippedData();
    spec.bots = std::move(bots);
    spec.firstSeed = seed;
    spec.games = games;
    spec.jobs = jobs;
    return spec;
}

TEST(SimulatorTest, TheSameSeedsGiveTheSameReportWhateverTheThreads) {
    for (const auto& lineup : {std::vector<std::string>{"trend"}, std::vector<std::string>{"random", "trend", "money", "random"}}) {
        const std::string once = FormatReport(RunBatch(Spec(lineup, 7, 12, 1)));
        EXPECT_EQ(FormatReport(RunBatch(Spec(lineup, 7, 12, 4))), once);
        EXPECT_NE(FormatReport(RunBatch(Spec(lineup, 8, 12, 1))), once) << "other seeds, other games";
    }
}

TEST(SimulatorTest, TheSeedIsTheGamesOwnRandomSequence) {
    // Game i of a batch is the game of seed firstSeed + i, alone or not.
    const BatchResult batch = RunBatch(Spec({"trend", "random"}, 40, 3));
    GameSetup setup;
    setup.data = ShippedData();
    setup.bots = {"trend", "random"};
    setup.seed = 42;
    EXPECT_EQ(PlayGame(setup).totals, batch.totals[2]);
}

// Every line a bot types is one the transaction prompt takes as typed: only
// keys the line entry accepts, never past its 12-character limit, and never
// a malformed command (the one "incorrect input" a bot causes is "*", which
// a player types to switch the news off).
TEST(SimulatorTest, BotsTypeOnlyWhatAPlayerCanTypeAndTheGameAccepts) {
    for (std::uint64_t seed : {3u, 4u}) {
        GameSetup setup;
        setup.data = ShippedData();
        setup.bots = {"trend", "random", "money", "random"};
        setup.seed = seed;
        setup.recordKeys = true;
        std::map<std::string, std::string> lastLine;  // per trader
        long commands = 0;
        std::map<std::string, int> seen;
        setup.onAnswer = [&](const ScreenText& screen, const std::string& typed) {
            if (Classify(screen).prompt != Prompt::Transaction) return;
            ++commands;
            const Statement st = ReadStatement(screen);
            if (st.Has(">>>INCORRECT INPUT<<<")) {
                EXPECT_EQ(lastLine[st.initials], "*") << screen.Dump();
            }
            EXPECT_LE(typed.size(), 12u) << typed;
            lastLine[st.initials] = typed;
            ++seen[typed.substr(0, 3)];
        };
        const GameResult result = PlayGame(setup);
        ASSERT_EQ(result.totals.size(), 4u);
        ASSERT_EQ(static_cast<long>(result.typed.size()), result.keys);
        for (int key : result.typed) EXPECT_TRUE(key == 13 || (key >= 31 && key <= 122)) << key;
        EXPECT_GT(commands, 240);  // sixty quarters of four traders
        EXPECT_GT(seen["F/A"], 0);
        EXPECT_GT(seen["R/O"], 0);
        EXPECT_GT(seen["MMF"], 0);
    }
}

// The messages with which the command line turns a command down, or
// refuses to end a turn in debt.
constexpr const char* kRefusals[] = {"NOT ENOUGH CASH", "MIN>RER", "NOT ENOUGH $ TO PAY F/A", "NO SPECIAL INVESTMENTS",
                                     "NO MORE IRA", "NO IRA TRANSACTIONS UNTIL", "INCORRECT INPUT", "SELL ASSETS"};

// Every level of computer trader types only what the command line takes:
// over whole games, alone and against each other, no line it types is turned
// down (the careless trader's positions come up in them: real estate below
// its lot, quarters without an IRA or a special offer, a debt past the
// credit line after the tax, cash short of the advice fee), and every one
// of them uses the commands its level plays with.
TEST(SimulatorTest, EveryLevelTypesOnlyWhatTheCommandLineTakes) {
    for (const auto& lineup : {std::vector<std::string>{"easy"}, std::vector<std::string>{"normal"},
                               std::vector<std::string>{"hard"}, std::vector<std::string>{"hard", "easy", "normal"}}) {
        std::map<std::string, std::map<std::string, int>> refused;  // level -> message -> count
        std::map<std::string, std::map<std::string, int>> used;     // level -> command word -> count
        for (std::uint64_t seed = 600; seed < 606; ++seed) {
            GameSetup setup;
            setup.data = ShippedData();
            setup.bots = lineup;
            setup.seed = seed;
            std::string lastBy, lastLine;  // who typed the last line, and what
            setup.onAnswer = [&](const ScreenText& screen, const std::string& typed) {
                if (Classify(screen).prompt != Prompt::Transaction) return;
                const Statement st = ReadStatement(screen);
                if (!lastBy.empty())
                    for (const char* message : kRefusals)
                        if (st.Has(message)) ++refused[lastBy][std::string(message) + " after " + lastLine];
                const std::size_t seat = static_cast<std::size_t>(st.initials.at(1) - '1');
                lastBy = lineup.at(seat);
                lastLine = typed;
                ++used[lastBy][typed.substr(0, 3)];
                if (typed.find("/B/") != std::string::npos) ++used[lastBy]["a purchase"];
            };
            PlayGame(setup);
        }
        for (const auto& [level, messages] : refused)
            for (const auto& [message, count] : messages) ADD_FAILURE() << level << ": " << message << " x" << count;
        for (const std::string& level : lineup) EXPECT_GT(used[level]["a purchase"], 0) << level;
        if (lineup.front() == "hard") {
            for (const char* word : {"F/A", "R/O", "SPE", "IRA", "MMF"}) EXPECT_GT(used["hard"][word], 0) << word;
        }
    }
}

// A computer trader's sale is of at most what the statement shows it holds:
// where it wants more it types what it holds. The one sale of more is of
// real estate held below its lot, which the command line sells only that way
// (a sale of exactly the holding would be turned down as below the lot).
TEST(SimulatorTest, EveryLevelSellsAtMostWhatItHolds) {
    long sales = 0, whole = 0;
    for (const auto& lineup : {std::vector<std::string>{"hard", "easy", "normal"}, std::vector<std::string>{"trend"},
                               std::vector<std::string>{"hard"}}) {
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            GameSetup setup;
            setup.data = ShippedData();
            setup.bots = lineup;
            setup.seed = seed;
            setup.onAnswer = [&](const ScreenText& screen, const std::string& typed) {
                const std::size_t at = typed.find("/S/");
                if (at != 3 || Classify(screen).prompt != Prompt::Transaction) return;
                ++sales;
                if (typed.substr(at + 3) == "A") return;
                const Statement st = ReadStatement(screen);
                const int k = st.Find(typed.substr(0, 3));
                ASSERT_GT(k, 0) << typed;
                const float held = st.inv(k).shares;
                const float sold = std::stof(typed.substr(at + 3));
                if (sold == held) ++whole;
                if (held < MinimumLot(k)) return;
                EXPECT_LE(sold, held) << lineup.front() << ", seed " << seed << ", year " << st.year << " quarter "
                                      << st.quarter << ": " << typed;
            };
            PlayGame(setup);
        }
    }
    EXPECT_GT(sales, 100);
    EXPECT_GT(whole, 0) << "sales of what is held, typed as its number";
}

// The referee reads the final totals off the final summary screen; they
// must be what the game holds (the IRA cashed in).
TEST(SimulatorTest, TheFinalSummaryScreenShowsTheTotalsTheGameHolds) {
    for (const auto& bots : {std::vector<std::string>{"trend"}, std::vector<std::string>{"trend", "money", "random", "trend"}}) {
        GameSetup setup;
        setup.data = ShippedData();
        setup.bots = bots;
        setup.seed = 11;
        std::vector<float> held;
        setup.afterHold = [&](const Game& game) {
            EXPECT_TRUE(game.st.GameEnded);
            for (int t = 1; t <= static_cast<int>(bots.size()); ++t) held.push_back(game.st.TotalAssets(t));
        };
        EXPECT_EQ(PlayGame(setup).totals, held);
    }
}

TEST(SimulatorTest, TheReportGivesEachTradersDistribution) {
    BatchResult r;
    r.spec.bots = {"trend", "money"};
    r.spec.games = 4;
    r.spec.firstSeed = 1;
    r.totals = {{12000, 900}, {-5, 2000}, {10000, 1500}, {30000, 1000}};
    const std::string text = FormatReport(r);
    EXPECT_NE(text.find("-- trader 1 (trend): final total assets\n  games 4   met $10M: 50.00%   broke: 25.00%"), std::string::npos) << text;
    // 10000 exactly does not meet the objective and stays in the bin below.
    EXPECT_NE(text.find("      $5-$10M  25.00% |########################################\n     $10-$20M  25.00% |"), std::string::npos) << text;
    EXPECT_NE(text.find("wins by trader: 1 (trend) 75.00% 2 (money) 25.00%"), std::string::npos) << text;

    const Distribution d = Summarise({5, 1, 4, 2, 3});
    EXPECT_EQ(d.median, 3);
    EXPECT_EQ(d.min, 1);
    EXPECT_EQ(d.max, 5);
    EXPECT_FLOAT_EQ(d.mean, 3);
}

// Keeps the results instead of a file.
struct ResultsKept final : ScoreKeeper {
    std::string Record(const std::vector<ScoreEntry>& results) override {
        kept.insert(kept.end(), results.begin(), results.end());
        return {};
    }
    std::vector<ScoreEntry> kept;
};

// The whole program on the headless ports, with the shipped reference data
// and the seeded random source of a real run.
struct HeadlessRun {
    explicit HeadlessRun(std::uint64_t seed) : random(seed) { files.files["QUANDAT1.DAT"] = ShippedData(); }
    bool Play(const PlayOptions& options) {
        try {
            quandril::Play(platform, options);
        } catch (const GameHeld&) {
            return true;
        } catch (const ScriptEnded&) {
        }
        return false;
    }
    HeadlessDisplay display;
    ScriptedKeys keys;
    RecordingSpeaker speaker;
    SeededRandom random;
    VirtualClock clock;
    MemoryFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
};

// Rereading only the rows that changed gives the statement a fresh read
// gives, at every prompt of whole games of four traders.
TEST(ScreenReaderTest, TheStatementReaderKeepsUpWithEveryScreen) {
    GameSetup setup;
    setup.data = ShippedData();
    setup.bots = {"trend", "random", "money", "trend"};
    setup.seed = 5;
    computer::StatementReader reader;
    long compared = 0;
    setup.onAnswer = [&](const ScreenText& screen, const std::string&) {
        if (Classify(screen).prompt != Prompt::Transaction) return;
        ++compared;
        const Statement fresh = ReadStatement(screen);
        EXPECT_TRUE(reader.Read(screen) == fresh) << screen.Dump();
    };
    PlayGame(setup);
    EXPECT_GT(compared, 240);
}

// A game the computer plays alone is the simulator's game of as many
// computer traders with the same seed: the same draws in the same order,
// the same decisions, the same totals.
TEST(ComputerTradersTest, AloneTheyPlayTheSimulatorsGameOfTheirKind) {
    for (const auto& [seed, computers] : {std::pair<std::uint64_t, int>{42, 1}, {7, 3}}) {
        HeadlessRun run(seed);
        run.keys.Press("nn");
        run.keys.Line("0");
        ResultsKept results;
        PlayOptions options;
        options.computers = std::vector<ComputerLevel>(static_cast<std::size_t>(computers), ComputerLevel::Normal);
        options.scores = &results;
        options.today = [] { return std::string("2024-06-01"); };
        ASSERT_TRUE(run.Play(options)) << run.display.Dump();

        GameSetup setup;
        setup.data = ShippedData();
        setup.bots = std::vector<std::string>(static_cast<std::size_t>(computers), "normal");
        setup.seed = seed;
        const std::vector<float> totals = PlayGame(setup).totals;
        ASSERT_EQ(results.kept.size(), totals.size());
        for (std::size_t i = 0; i < totals.size(); ++i) {
            const ScoreEntry& e = results.kept[i];
            EXPECT_EQ(e.dollars, std::llround(static_cast<double>(totals[i]) * 1000.0)) << "trader " << i + 1;
            EXPECT_EQ(e.name, std::string("COMPUTER ") + std::to_string(i + 1) + " (NORMAL)");
            EXPECT_EQ(e.initials, std::string("C") + std::to_string(i + 1));
            EXPECT_TRUE(e.computer);
            EXPECT_EQ(e.traders, computers);
            EXPECT_EQ(e.date, "2024-06-01");
        }
    }
}

}  // namespace
}  // namespace quandril::sim
