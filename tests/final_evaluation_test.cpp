/*
 * Plays the end of the game from the continue/save prompt in year 16 and checks the totals, the
 * message, the tune and the closing screen. Each test sets the traders' money and IRA shares,
 * sends one key, and expects the run to end by throwing GameHeld. Only then are the game state and
 * the recorded output examined. Money is counted in thousands of dollars, so 10000 stands for the
 * ten million objective.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "console/sounds.h"
#include "data/save_file_format.h"
#include "support/ticker_tape.h"

namespace quandril {
namespace {

// Year 16 at the continue/save prompt, the money market at 100 a share.
struct Year16 : test::TickerScenario {
    explicit Year16(int traders) {
        SetUpTraders(traders);
        game.st.Year = 16;
        game.st.Quarter = 1;
        game.armed = Handler::DiskNotReady;
        // The expected IRA values rest on this price: 150 shares at 100 make 15000 dollars, which
        // is 15 in the game's thousands.
        EXPECT_EQ(game.st.Price(10), 100.0f);
    }

    // Runs from the prompt with one key: the game must end holding its screen.
    void EndTheGame(const std::string& key = "c") {
        // The spare keys stay queued behind the one for the prompt, so an unwanted further read
        // would find a key and show in the count.
        h.keys.Press(key + "xyz");
        EXPECT_THROW(RunFrom(game, Step::ContinueOrSave), GameHeld) << Screen();
        EXPECT_EQ(h.keys.reads, 1) << "no key is read after the prompt";
    }

    // The ticker's last frame stops one character short of its text's end.
    static std::string AllButLast(const std::string& text) { return text.substr(0, text.size() - 1); }
};

constexpr const char* kMet =
    ".............congratulations you have used your investment savvy"
    " to meet your $10 million objective...........good job............";
constexpr const char* kNotMet =
    ".......you have not met your investment objective of increasing"
    " your assets to $10 million......too bad......better `luck' next time................";

TEST(FinalEvaluation, ALoneTraderNeedsMoreThanTenMillionIraIncluded) {
    struct Case {
        const char* name;
        float total, iraShares;
        bool met;
    };
    // The total must exceed 10000 after the IRA is added. 9990 with 150 shares gives 10005 and
    // meets it; 9999 with 19 shares gains 1.9, cut to 1, and stops at exactly 10000, which does
    // not.
    const Case cases[] = {
        {"exactly 10000", 10000, 0, false},
        {"10001", 10001, 0, true},
        {"over only through the IRA", 9990, 150, true},  // + 15
        {"the IRA value is cut, not rounded", 9999, 19, false},  // + 1.9 -> 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Year16 s(1);
        s.game.st.TotalAssets(1) = c.total;
        s.game.st.Cash(1) = c.total;
        s.game.st.IraShares(1) = c.iraShares;
        s.EndTheGame();

        // Worked out separately from the game, with the fraction dropped. Cash and total must both
        // grow by this amount, while the share count stays as it was.
        const float ira = std::floor(c.iraShares * 100.0f / 1000.0f);
        EXPECT_EQ(s.game.st.Cash(1), c.total + ira);
        EXPECT_EQ(s.game.st.TotalAssets(1), c.total + ira);
        EXPECT_EQ(s.game.st.IraShares(1), c.iraShares);
        EXPECT_TRUE(s.game.st.GameEnded);
        const std::string text = c.met ? kMet : kNotMet;
        EXPECT_TRUE(s.Scrolled(std::string(39, ' ') + Year16::AllButLast(text)));
        ASSERT_EQ(s.h.speaker.Tunes(), std::vector<std::string>{c.met ? kGoodNewsTune : kBadNewsTune});
        // The tune ends before the news screen is drawn.
        EXPECT_EQ(s.tape.tuneAt[0], 0u);
        EXPECT_EQ(s.tape.screenAtTune[0].find("Q U A N D R I L"), std::string::npos) << s.tape.screenAtTune[0];
    }
}

TEST(FinalEvaluation, TheGraveAccentIsCode96) {
    Year16 s(1);
    s.EndTheGame();
    // The search text is seven characters long, so the accent is expected seven places after the
    // match. It occurs only in the message for a missed objective, so this trader must not have
    // met it.
    const std::size_t at = s.tape.text.find("better ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(s.tape.text[at + 7]), 96);
}

TEST(FinalEvaluation, OfSeveralTradersTheFirstOfTheHighestTotalsIsNamedWithoutATune) {
    struct Case {
        const char* name;
        std::vector<float> totals, iraShares;
        int winner;
    };
    // A later trader must be strictly higher to replace an earlier one, so ties go to the lower
    // number, also when all totals are negative. In the fourth case 200 shares add 20, and 4990
    // becomes 5010, ahead of 5000.
    const Case cases[] = {
        {"equal totals", {5000, 5000}, {0, 0}, 1},
        {"traders 2 and 3 tie above 1", {4000, 6000, 6000}, {0, 0, 0}, 2},
        {"everybody broke", {-50, -10, -30, -10}, {0, 0, 0, 0}, 2},
        {"the IRA counts before the comparison", {5000, 4990}, {0, 200}, 2},
        {"the first trader's IRA counts too", {4990, 5000}, {200, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.totals.size());
        Year16 s(n);
        // A reference, not a copy, so the checks after the run see the values the evaluation
        // wrote.
        GameState& st = s.game.st;
        for (int t = 1; t <= n; ++t) {
            st.TotalAssets(t) = c.totals[static_cast<std::size_t>(t - 1)];
            st.Cash(t) = c.totals[static_cast<std::size_t>(t - 1)];
            st.IraShares(t) = c.iraShares[static_cast<std::size_t>(t - 1)];
        }
        s.EndTheGame();
        // The IRA is added for every trader, not just the winner.
        for (int t = 1; t <= n; ++t) {
            const float ira = std::floor(c.iraShares[static_cast<std::size_t>(t - 1)] * 100.0f / 1000.0f);
            EXPECT_EQ(st.TotalAssets(t), c.totals[static_cast<std::size_t>(t - 1)] + ira) << t;
            EXPECT_EQ(st.IraShares(t), c.iraShares[static_cast<std::size_t>(t - 1)]) << t;
        }
        const std::string name = "TRADER " + std::to_string(c.winner);
        EXPECT_TRUE(s.Scrolled(std::string(39, ' ') + "........congratulations..... " + name +
                             " .. has used their investment savvy"
                             " to increase their assets more than the other investors......."
                             "good job................"));
        EXPECT_TRUE(s.h.speaker.Tunes().empty());
    }
}

TEST(FinalEvaluation, TheFinalSummaryShowsTheIraRowAndHoldsTheGameOverLine) {
    Year16 s(1);
    s.game.st.Cash(1) = -500;  // no interest is charged after the evaluation
    s.game.st.TotalAssets(1) = -500;
    // These shares are worth 15, so -500 becomes -485 in the cash and on the summary. The IRA row
    // shows the price of 100 and the value of 15.
    s.game.st.IraShares(1) = 150;
    s.EndTheGame("S");
    EXPECT_EQ(s.Row(17), " IRA    100     15      0      0      0 ");
    EXPECT_EQ(s.At(22, 1, 27), ">>>>>>>>>GAME OVER<<<<<<<<<");
    EXPECT_NE(s.Row(4).find("TRADER SUMMARY  YR> 16"), std::string::npos) << s.Screen();
    EXPECT_EQ(s.game.st.Cash(1), -485);
    EXPECT_NE(s.Row(18).find("-485"), std::string::npos) << s.Row(18);
    // Drawn in the report colours of a colour monitor: black on white.
    EXPECT_EQ(s.CellAt(4, 5).fg, 0);
    EXPECT_EQ(s.CellAt(4, 5).bg, 7);
}

TEST(FinalEvaluation, InYear16EveryKeyEndsTheGameAndNothingIsSaved) {
    // Includes both cases of the save key, which must end the game here without leaving a save
    // file. A new game is built for each key because the run before it has finished its own.
    for (const char* key : {"S", "s", "c", "\r"}) {
        SCOPED_TRACE(key);
        Year16 s(2);
        s.EndTheGame(key);
        EXPECT_EQ(s.h.files.files.count(kSaveFileName), 0u);
        EXPECT_TRUE(s.game.st.GameEnded);
    }
}

}  // namespace
}  // namespace quandril
