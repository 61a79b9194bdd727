// Computer traders in the real game: the setup, the pace of their typing,
// a person hurrying them, and their play, which is the simulator's trend
// follower on the game's own random sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>

#include "app/computer_traders.h"
#include "app/driver.h"
#include "cycle/new_game.h"
#include "app/play.h"
#include "app/recorded_play.h"
#include "computer/computer_keys.h"
#include "data/save_file_format.h"
#include "platform/headless/headless.h"
#include "platform/portable/seeded_random.h"
#include "support/fixture.h"
#include "support/shipped_data.h"

namespace quandril {
namespace {

using test::ShippedData;

// The clock of a test that presses a person's key at a moment of its own.
struct KeyAtTime final : Clock {
    KeyAtTime(VirtualClock& clock, ScriptedKeys& scripted) : inner(clock), keys(scripted) {}
    std::int64_t nowMs() override { return inner.nowMs(); }
    void sleepUntilMs(std::int64_t when) override {
        inner.sleepUntilMs(when);
        if (onSleep) onSleep();
        if (pressAt >= 0 && inner.now >= pressAt) {
            keys.TypeAhead("x");
            pressAt = -1;
        }
    }
    [[noreturn]] void holdForever() override { inner.holdForever(); }
    VirtualClock& inner;
    ScriptedKeys& keys;
    std::int64_t pressAt = -1;
    std::function<void()> onSleep;  // at every pause: a ticker's frame, a computer's key
};

// The whole program on the headless ports, with the shipped reference data
// and the seeded random source of a real run.
struct HeadlessRun {
    explicit HeadlessRun(std::uint64_t seed) : random(seed) { files.files["QUANDAT1.DAT"] = ShippedData(); }

    // True when the game reached its final hold, false when the keys ran out.
    bool Play(PlayOptions options) {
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
    VirtualClock virtualClock;
    KeyAtTime clock{virtualClock, keys};
    MemoryFiles files;
    Platform platform{display, keys, speaker, random, clock, files};
};

// One person and one computer: the computer types its commands a key at a
// time, a tenth of a second apart, with a pause before Enter and before
// each command. A key of the person's ends the pauses for the rest of the
// turn, and only for that turn; the person's key reaches no one.
TEST(ComputerTradersTest, TheComputerTypesAtAReadablePaceAndAKeyHurriesItsTurn) {
    for (bool hurry : {false, true}) {
        HeadlessRun run(3);
        run.keys.Press("nn");
        for (const char* line : {"1", "AB", "ALICE"}) run.keys.Line(line);
        run.keys.Press("cc");  // the board and the summary
        run.keys.Press(13);    // the person's turn: Enter ends it
        std::vector<std::pair<std::int64_t, int>> typed;  // the computer's keys and when
        PlayOptions options;
        options.computers = {ComputerLevel::Normal};
        RecordedPlay recording(nullptr, 1.0, [&](const std::string& line) {
            std::istringstream in(line);
            char kind = 0;
            std::int64_t ms = 0;
            int key = 0;
            if (in >> kind >> ms >> key && kind == 'r') typed.emplace_back(ms, key);
        });
        options.around = &recording;
        std::int64_t turnStart = -1;
        std::size_t firstTyped = 0;
        run.keys.onRead = [&] {
            if (run.keys.reads == 16) {  // the person's Enter: the computer's turn comes next
                turnStart = run.virtualClock.now;
                firstTyped = typed.size() + 1;
                if (hurry) run.clock.pressAt = turnStart + 3000;
            }
        };
        EXPECT_FALSE(run.Play(options));
        ASSERT_GE(turnStart, 0);
        // The computer's keys: from its first to the person's next read.
        std::vector<std::pair<std::int64_t, int>> turn(typed.begin() + static_cast<long>(firstTyped), typed.end());
        ASSERT_GT(turn.size(), 8u);
        EXPECT_EQ(turn.back().second, 13) << "the turn ends with Enter";
        std::int64_t last = turnStart;
        int lines = 0;
        for (std::size_t i = 0; i < turn.size(); ++i) {
            const auto [at, key] = turn[i];
            const std::int64_t gap = at - last;
            const bool hurried = hurry && at >= turnStart + 3000;
            last = at;
            if (hurried) {
                // The pause under way when the person's key came ends at
                // the next look at the keyboard; no pause follows it.
                EXPECT_LE(at, turnStart + 3000 + computer::Pace::kWatchMs) << "key " << i << " after the person's key";
                continue;
            }
            const bool first = i == 0 || turn[i - 1].second == 13;
            if (first) {
                ++lines;
                EXPECT_GE(gap, 900) << "key " << i << " starts a command";
            } else if (key == 13) {
                EXPECT_GE(gap, 500) << "key " << i << ": Enter";
            } else {
                EXPECT_GE(gap, 100) << "key " << i;
                EXPECT_LT(gap, 200) << "key " << i;
            }
        }
        EXPECT_GE(lines, 2);
        // The person's next key is theirs again: the board of quarter 2.
        EXPECT_NE(run.display.Dump().find("BIG BOARD-YR 1 QTR 2"), std::string::npos) << run.display.Dump();
        if (hurry) {
            EXPECT_LT(last, turnStart + 3100) << "the rest of the turn took no time";
        }
    }
}

// The price news belongs to the people at the table: a computer trader
// neither switches it off nor on, and types nothing that only saves time.
TEST(ComputerTradersTest, AComputerTraderLeavesThePriceNewsToThePeople) {
    HeadlessRun run(3);
    run.keys.Press("nn");
    for (const char* line : {"1", "AB", "ALICE"}) run.keys.Line(line);
    run.keys.Press("cc");  // the board and the summary
    run.keys.Press(13);    // the person's turn ends; the computer's follows
    std::string line;
    std::vector<std::string> lines;  // every line the computer typed
    PlayOptions options;
    options.computers = {ComputerLevel::Normal};
    // At its own pace: the ticker's waits on the platform's clock show the news.
    RecordedPlay recording(nullptr, 1.0, [&](const std::string& record) {
        std::istringstream in(record);
        char kind = 0;
        std::int64_t ms = 0;
        int key = 0;
        if (!(in >> kind >> ms >> key) || kind != 'r' || run.keys.reads < 16) return;
        if (key != 13) line += static_cast<char>(key);
        else lines.push_back(std::exchange(line, ""));
    });
    options.around = &recording;
    bool newsShown = false;
    run.clock.onSleep = [&] { newsShown = newsShown || run.display.Dump().find("price changes") != std::string::npos; };
    EXPECT_FALSE(run.Play(options));
    EXPECT_TRUE(newsShown) << "the person saw no price news after the computer's turn";
    ASSERT_GE(lines.size(), 2u);
    for (const std::string& typed : lines) EXPECT_TRUE(typed != "*" && typed != "!") << typed;
    EXPECT_NE(run.display.Dump().find("BIG BOARD-YR 1 QTR 2"), std::string::npos) << run.display.Dump();
}

TEST(ComputerTradersTest, WhoIsAtTheKeyboard) {
    GameState st;
    EXPECT_EQ(AtKeyboard(st), computer::kPersonAtKeyboard) << "before the setup";
    st.TraderCount = 3;
    st.TraderName(1) = "ALICE";
    NameComputerTraders(st, 2);
    EXPECT_EQ(st.TraderInitials(3), "C2");
    EXPECT_EQ(PlainName(st, 3), "COMPUTER 2 (NORMAL)");
    EXPECT_FALSE(IsComputerTrader(st, 1));
    EXPECT_TRUE(IsComputerTrader(st, 2));
    EXPECT_EQ(AtKeyboard(st), computer::kPersonAtKeyboard) << "between the turns a person answers";
    st.TurnOf = 1;
    EXPECT_EQ(AtKeyboard(st), computer::kPersonAtKeyboard);
    st.TurnOf = 3;
    EXPECT_EQ(AtKeyboard(st), 3);
    st.TurnOf = 0;
    st.TraderName(1) = "COMPUTER 9";
    st.TraderName(1) += kComputerMark;
    EXPECT_EQ(AtKeyboard(st), computer::kAnyComputer) << "no person plays";
}

class ComputerSetupTest : public test::GameTest {};

// The count question asks for the people only: more than four traders in
// all is refused, none is an answer; the computers come after the people.
TEST_F(ComputerSetupTest, TheCountQuestionAsksForThePeopleOnly) {
    LoadReference();
    game.st.ComputerTraders = {ComputerLevel::Normal, ComputerLevel::Normal};
    h.keys.Line("3");  // five traders in all: refused
    h.keys.Line("1");
    h.keys.Line("AB");
    h.keys.Line("ALICE");
    h.keys.onRead = [&] {
        if (h.keys.reads == 1) {
            EXPECT_NE(At(22, 4, 33).find("people will play?(0-2)"), std::string::npos) << Screen();
        }
    };
    // Ends without a read more: the computers' initials and names are not asked.
    EXPECT_EQ(RunStep(game, Step::NewGameSetup), Step::QuarterStart);
    EXPECT_EQ(h.keys.reads, 13);
    EXPECT_EQ(game.st.TraderCount, 3);
    EXPECT_EQ(game.st.TraderName(1), "ALICE");
    EXPECT_EQ(game.st.TraderInitials(2), "C1");
    EXPECT_TRUE(IsComputerTrader(game.st, 3));
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(game.st.Cash(t), 1000.0f);
    EXPECT_EQ(game.st.Cash(4), 0.0f);
}

TEST_F(ComputerSetupTest, WithNoPeopleNothingMoreIsAsked) {
    LoadReference();
    game.st.ComputerTraders = std::vector<ComputerLevel>(3, ComputerLevel::Normal);
    h.keys.Line("2");  // five in all
    h.keys.Line("0");
    EXPECT_EQ(RunStep(game, Step::NewGameSetup), Step::QuarterStart);
    EXPECT_EQ(game.st.TraderCount, 3);
    for (int t = 1; t <= 3; ++t) EXPECT_TRUE(IsComputerTrader(game.st, t)) << t;
    EXPECT_EQ(h.keys.reads, 4) << "two entries of a key and Enter";
}

// The saved game keeps its layout; the computer's mark and level travel in
// the name, which the longest ("COMPUTER 3 (NORMAL)" and the mark) fills to
// the 20 characters a load keeps.
TEST_F(ComputerSetupTest, ComputerTradersStayOfTheirLevelsAcrossASaveAndALoad) {
    using L = ComputerLevel;
    SetUpTraders(4);
    game.st.Quarter = 1;
    game.st.ComputerTraders = {L::Hard, L::Easy, L::Normal};
    NameComputerTraders(game.st, 2);
    EXPECT_EQ(PlainName(game.st, 2), "COMPUTER 1 (HARD)");
    EXPECT_EQ(PlainName(game.st, 3), "COMPUTER 2 (EASY)");
    EXPECT_EQ(game.st.TraderName(4).size(), 20u);
    const std::string saved = WriteSaveFile(game.st);
    GameState asPeople = game.st;
    for (int t = 2; t <= 4; ++t) asPeople.TraderName(t) = PlainName(game.st, t);
    const std::string peopleSaved = WriteSaveFile(asPeople);
    EXPECT_EQ(saved.size(), peopleSaved.size() + 3) << "one byte more a computer: the mark";
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(peopleSaved.begin(), peopleSaved.end(), '\n'));

    GameState loaded;
    std::string problem;
    ASSERT_TRUE(ReadSaveFile(saved, loaded, problem)) << problem;
    EXPECT_FALSE(IsComputerTrader(loaded, 1));
    for (int t = 2; t <= 4; ++t) {
        EXPECT_TRUE(IsComputerTrader(loaded, t)) << t;
        EXPECT_EQ(ComputerLevelOf(loaded, t), game.st.ComputerTraders[static_cast<std::size_t>(t - 2)]) << t;
    }
    loaded.TurnOf = 2;
    EXPECT_EQ(AtKeyboard(loaded), 2);
    // A game saved before there were levels: its computers play the normal level.
    loaded.TraderName(3) = std::string("COMPUTER 2") + kComputerMark;
    EXPECT_EQ(ComputerLevelOf(loaded, 3), L::Normal);
}

}  // namespace
}  // namespace quandril
