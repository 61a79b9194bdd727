// Each level of computer trader obeys the rules a person must: at the
// positions where a careless player is turned down, its commands, typed at
// the real command line, are all taken, and its turn ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "computer/computer_player.h"
#include "computer/levels.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"

namespace quandril {
namespace {

// What the command line answers when it turns a command down, or refuses
// to end a turn in debt.
constexpr const char* kRefusals[] = {"NOT ENOUGH CASH", "MIN>RER", "NOT ENOUGH $ TO PAY F/A", "NO SPECIAL INVESTMENTS",
                                     "NO MORE IRA", "NO IRA TRANSACTIONS UNTIL", "INCORRECT INPUT", "SELL ASSETS"};

class ComputerLevelsTest : public test::GameTest {
protected:
    // Trader 1's turn from the position, the keys typed by a computer trader
    // of the level that reads the headless screen. The lines it typed and
    // the refusals they met.
    void PlayTurn(ComputerLevel level) {
        computer::ComputerPlayer player(computer::MakeComputerTrader(level, 1));
        h.keys.onRead = [&] {
            if (!h.keys.script.empty()) return;
            const computer::ScreenText screen(h.display.last);
            const computer::Prompt prompt = computer::Classify(screen).prompt;
            ASSERT_EQ(prompt, computer::Prompt::Transaction) << screen.Dump();
            if (!lines.empty())
                for (const char* refusal : kRefusals)
                    if (screen.RowHas(21, refusal)) refused.push_back(lines.back() + ": " + refusal);
            const auto answer = player.AnswerTo(screen, prompt);
            ASSERT_TRUE(answer && answer->enter);
            lines.push_back(answer->keys);
            h.keys.Line(answer->keys);
        };
        test::AddDraws(h.random, 400, 0.5f);  // no events; each F/A three tips on RER
        EXPECT_EQ(RunStep(game, Step::RunTraderTurns), Step::MarketStep) << Screen();
    }

    std::vector<std::string> lines;
    std::vector<std::string> refused;
};

struct Position {
    const char* name;
    std::function<void(GameState&)> set;
    const char* hardTypes;  // a command the hard trader gives there, if any
};

TEST_F(ComputerLevelsTest, NoLevelIsTurnedDownWhereACarelessTraderWouldBe) {
    const Position positions[] = {
        {"real estate below its lot, falling and tipped to sell",
         [](GameState& st) {
             st.Shares(1, 6) = 500;
             st.PctChange(6) = -10;
             st.TrendDir(6) = -1;
         },
         nullptr},
        {"real estate rising and tipped to buy, the second quarter (no IRA)",
         [](GameState& st) {
             st.TrendDir(6) = 1;
             st.TrendLeft(6) = 3;
             st.PctChange(6) = 8;
         },
         "RER/B/"},
        {"the fourth quarter of a late year (one IRA command)",
         [](GameState& st) {
             st.Year = 13;
             st.Quarter = 4;
             st.TrendDir(6) = 1;
             st.TrendLeft(6) = 3;
         },
         "IRA/B/2000"},
        {"a special investment offered, the cash in the money market",
         [](GameState& st) {
             st.SpecialKind = 1;
             st.Cash(1) = 10;
             st.Shares(1, 10) = 9900;
         },
         "SPE/B/"},
        {"a debt past the credit line",
         [](GameState& st) {
             st.Cash(1) = -400;
             st.Shares(1, 10) = 14000;
         },
         "MMK/S/"},
        {"the cash and the credit line short of the advice fee",
         [](GameState& st) {
             st.Cash(1) = -204;
             st.Shares(1, 6) = 1000;
             st.Shares(1, 10) = 9990;
             st.TotalAssets(1) = 1020;
         },
         nullptr},
        {"broke",
         [](GameState& st) {
             st.Cash(1) = -50;
             st.TotalAssets(1) = -50;
         },
         nullptr},
    };
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
        for (const Position& p : positions) {
            SCOPED_TRACE(std::string(LevelWord(level)) + ", " + p.name);
            game.st = GameState{};  // nothing left of the last turn
            LoadReference();
            SetUpTraders(1);
            GameState& st = game.st;
            st.Year = 3;
            st.Quarter = 2;
            st.TurnOf = 0;
            p.set(st);
            h.random.draws.clear();
            lines.clear();
            refused.clear();
            PlayTurn(level);
            EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
            ASSERT_FALSE(lines.empty());
            EXPECT_LE(lines.size(), 41u) << "the turn ended";
            if (level == ComputerLevel::Hard && p.hardTypes) {
                bool typed = false;
                for (const std::string& line : lines) typed = typed || line.rfind(p.hardTypes, 0) == 0;
                EXPECT_TRUE(typed) << p.hardTypes << " in " << ::testing::PrintToString(lines);
            }
        }
    }
}

}  // namespace
}  // namespace quandril
