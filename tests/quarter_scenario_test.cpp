#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/sounds.h"
#include "cycle/quarter_cycle.h"
#include "rules/calendar.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"

namespace quandril {
namespace {

using test::NumberEndsAt;

class QuarterScenarioTest : public test::GameTest {
protected:
    // The screen at every key the game waits for.
    void RecordWaits() {
        h.keys.onRead = [this] { waits.push_back(h.display.last); };
    }
    std::string RowOf(const Frame& f, int row) const { return FrameText(f, row, 1, kCols); }
    std::string RowAfterPresent(int row) {
        game.con.Present();
        return Row(row);
    }

    // One quarter through the real phases; the traders' commands are
    // replaced by what they would have done to the state.
    void PlayQuarter(std::initializer_list<float> offerDraws, const std::function<void()>& turns,
                     std::initializer_list<float> specialDraws = {}) {
        h.random.Add(offerDraws);
        h.keys.Press("cc");  // the closing line, then the prompt
        ASSERT_EQ(RunStep(game, Step::QuarterStart), Step::ContinueOrSave);
        ASSERT_EQ(RunStep(game, Step::ContinueOrSave), Step::RunTraderTurns);
        turns();
        test::AddDraws(h.random, 30, 0.5f);  // trends of one quarter: three draws each
        h.random.Add(specialDraws);
        ASSERT_EQ(RunStep(game, Step::MarketStep), Step::QuarterStart);
        ASSERT_TRUE(h.random.draws.empty());
    }

    std::vector<Frame> waits;
};

TEST_F(QuarterScenarioTest, TwoTradersThroughTheFifthQuarterStart) {
    test::TestReference ref;
    ref.inv[0].drift = 10;  // AAA rises, GLD falls, everything else stays
    ref.inv[7].drift = -5;
    LoadReference(ref);
    SetUpTraders(2);
    GameState& st = game.st;
    st.Cash(1) = 900;
    st.Shares(1, 1) = 1000;  // controls AAA: a dividend every quarter
    st.Cash(2) = -100;
    st.Shares(2, 8) = 2750;
    RecordWaits();
    auto none = [] {};

    // Year 1 quarter 1: no tax yet; the summary charges trader 2's interest.
    PlayQuarter({0.9f}, none);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(RowOf(waits[0], 4).substr(7, 26), "** BIG BOARD-YR 1 QTR 1 **");
    EXPECT_EQ(RowOf(waits[0], 18).substr(1, 34), "STOCK AVG.   = $  44  CHANGE  0  %");
    EXPECT_EQ(st.TaxPaid(1), 0);
    EXPECT_EQ(st.LastYearAssets(1), 1000);
    EXPECT_EQ(RowOf(waits[1], 4).substr(0, 38), "    **TRADER SUMMARY  YR> 1  QTR> 1 **");
    EXPECT_EQ(RowOf(waits[1], 24).substr(0, 39), "PRESS -C- TO CONTINUE OR S TO SAVE GAME");
    EXPECT_EQ(st.TotalAssets(2), 996);  // -104 + 1100
    EXPECT_EQ(st.Price(1), 110);
    EXPECT_EQ(st.Price(8), 380);
    EXPECT_EQ(Row(2).substr(5, 25), "Q U A N D R I L  N E W S ");  // the news report closed the quarter

    // Quarter 2: rows and sectors coloured by the move; kind 3 on offer.
    waits.clear();
    PlayQuarter(
        {0.1f, 0.6f},
        [&] {
            st.SpecialStake(1) = 100;  // as the command takes it
            st.Cash(1) -= 100;
        },
        {0.5f, 0.9f});  // factor 2, no loss
    const Frame& board2 = waits[0];
    EXPECT_EQ(board2.at(7, 2).fg, 2);   // AAA +10 %, 40 a year
    EXPECT_EQ(board2.at(14, 2).fg, 4);  // GLD -5 %
    EXPECT_EQ(RowOf(board2, 18).substr(1, 34), "STOCK AVG.   = $  46  CHANGE  4  %");
    EXPECT_EQ(board2.at(18, 2).fg, 2);
    EXPECT_EQ(RowOf(board2, 20).substr(1, 35), "MIN/PREC AVG = $  290  CHANGE -4  %");
    EXPECT_EQ(board2.at(20, 2).fg, 4);
    EXPECT_EQ(RowOf(board2, 22).substr(0, 35), "SPEC INV OPPORTUNITY: SPECIAL THREE");
    EXPECT_EQ(st.Cash(1), 1011);  // 805 + 200 and a control dividend of 6
    EXPECT_EQ(st.SpecialStake(1), 0);

    // Quarter 3 opens with the outcome and the good tune.
    waits.clear();
    PlayQuarter({0.9f}, none);
    EXPECT_EQ(RowOf(waits[0], 2).substr(9, 21), "SPE RETURNED    100 %");
    EXPECT_EQ(waits[0].at(2, 10).fg, 2);
    EXPECT_EQ(h.speaker.Tunes(), std::vector<std::string>{kGoodNewsTune});
    PlayQuarter({0.9f}, none);  // quarter 4
    EXPECT_EQ(st.TotalAssets(1), 1150);  // 1017 + 133
    EXPECT_EQ(st.TotalAssets(2), 827);

    // Year 2 quarter 1: the tax falls once for each trader before the board,
    // on the totals the last summary stored; the summary then charges interest.
    waits.clear();
    h.random.Add({0.9f});
    h.keys.Press("cc");
    std::vector<float> atBoard;
    h.keys.onRead = [&] {
        waits.push_back(h.display.last);
        if (waits.size() == 1) atBoard = {st.TaxPaid(1), st.TaxPaid(2), st.Cash(1), st.Cash(2)};
    };
    ASSERT_EQ(RunStep(game, Step::QuarterStart), Step::ContinueOrSave);
    EXPECT_EQ(RowOf(waits[0], 4).substr(7, 26), "** BIG BOARD-YR 2 QTR 1 **");
    EXPECT_EQ(atBoard, (std::vector<float>{23, 0, 1001, -116}));
    EXPECT_EQ(st.LastYearAssets(1), 1127);
    EXPECT_EQ(st.LastYearAssets(2), 827);
    EXPECT_EQ(st.Cash(1), 1001);
    EXPECT_EQ(st.Cash(2), -121);
    EXPECT_EQ(st.TotalAssets(1), 1147);  // 1001 + 146
    EXPECT_EQ(st.TotalAssets(2), 776);   // -121 + 897
    game.con.Present();
    EXPECT_TRUE(NumberEndsAt(h.display, 7, 18, 146));
    EXPECT_TRUE(NumberEndsAt(h.display, 18, 25, -121));
    EXPECT_TRUE(NumberEndsAt(h.display, 20, 18, 1147));
}

TEST_F(QuarterScenarioTest, TheYearTurnsAfterQuarterFourAndTaxesEveryTraderBrokeOrNot) {
    SetUpTraders(3);
    GameState& st = game.st;
    st.Year = 1;
    st.Quarter = 4;
    st.TotalAssets(1) = 1200;  // gain 200: 15 percent
    st.TotalAssets(2) = -50;   // broke, but 250 up on last year: 20 percent
    st.LastYearAssets(2) = -300;
    st.Cash(2) = -100;
    st.TotalAssets(3) = 0;  // broke after a loss: no tax, the base is reset
    AdvanceQuarter(game.st);
    EXPECT_EQ(st.Year, 2);
    EXPECT_EQ(st.Quarter, 1);
    EXPECT_EQ(st.TaxPaid(1), 30);
    EXPECT_EQ(st.TaxPaid(2), 50);
    EXPECT_EQ(st.Cash(2), -150);
    EXPECT_EQ(st.TaxPaid(3), 0);
    EXPECT_EQ(st.LastYearAssets(3), 0);

    // Within the year nothing is levied.
    st.TotalAssets(1) = 5000;
    AdvanceQuarter(game.st);
    EXPECT_EQ(st.Quarter, 2);
    EXPECT_EQ(st.TaxPaid(1), 30);
    EXPECT_EQ(st.LastYearAssets(1), 1170);
}

TEST_F(QuarterScenarioTest, ALoneTraderGoesStraightToThePromptUntilYear16) {
    SetUpTraders(1);
    GameState& st = game.st;
    st.Cash(1) = -100;
    h.random.Add({0.9f});
    EXPECT_EQ(QuarterStart(game), Step::ContinueOrSave);
    EXPECT_EQ(h.keys.reads, 0);
    EXPECT_EQ(st.Cash(1), -100);  // the turn's set-up charges it, not this screen
    EXPECT_EQ(RowAfterPresent(24), std::string(40, ' '));
    EXPECT_NE(Row(4).find("BIG BOARD"), std::string::npos);

    // In year 16 the pause and the summary are shown, interest included.
    st.Year = 15;
    st.Quarter = 4;
    RecordWaits();
    h.random.Add({0.9f});
    h.keys.Press("c");
    EXPECT_EQ(QuarterStart(game), Step::ContinueOrSave);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(RowOf(waits[0], 24).substr(10, 21), "PRESS -C- TO CONTINUE");
    EXPECT_EQ(RowAfterPresent(4).substr(0, 39), "    **TRADER SUMMARY  YR> 16  QTR> 1 **");
    EXPECT_EQ(st.Cash(1), -104);
}

TEST_F(QuarterScenarioTest, AfterASaveTheRepeatedStartChangesNothingAndKeepsTheOffer) {
    SetUpTraders(2);
    GameState& st = game.st;
    st.Year = 1;
    st.Quarter = 4;
    st.Shares(1, 1) = 2000;  // 200 at 100
    st.TotalAssets(1) = 1200;
    st.Cash(2) = -100;
    st.SpecialKind = 1;  // last quarter's offer, resolved
    st.SpecialReturn = 1.5f;
    st.PrevStockAvg = 40;
    RecordWaits();

    h.random.Add({0.1f, 0.3f});  // kind 2
    h.keys.Press("c");
    ASSERT_EQ(QuarterStart(game), Step::ContinueOrSave);
    EXPECT_EQ(RowOf(waits[0], 2).substr(9, 20), "SPE RETURNED    50 %");
    EXPECT_EQ(RowOf(waits[0], 18).substr(1, 35), "STOCK AVG.   = $  44  CHANGE  10  %");
    EXPECT_EQ(st.TaxPaid(1), 30);
    EXPECT_EQ(st.Cash(1), 970);
    EXPECT_EQ(st.Cash(2), -104);
    EXPECT_EQ(st.SpecialKind, 2);
    ASSERT_EQ(h.speaker.Tunes().size(), 1u);

    // The save steps the calendar back and re-enters.
    st.Quarter = 4;
    st.Year = 1;
    st.ReenteringQuarter = true;
    st.ReenteredFromLoad = false;
    waits.clear();
    h.keys.Press("c");
    ASSERT_EQ(QuarterStart(game), Step::ContinueOrSave);  // any draw would run out
    const Frame& board = waits[0];
    EXPECT_EQ(RowOf(board, 2), std::string(40, ' '));
    EXPECT_EQ(RowOf(board, 4).substr(7, 26), "** BIG BOARD-YR 2 QTR 1 **");
    EXPECT_EQ(RowOf(board, 18).substr(1, 34), "STOCK AVG.   = $  44  CHANGE  0  %");
    EXPECT_EQ(RowOf(board, 22).substr(0, 33), "SPEC INV OPPORTUNITY: SPECIAL TWO");
    EXPECT_EQ(board.at(22, 1).fg, 2);
    EXPECT_EQ(h.speaker.Tunes().size(), 1u);
    EXPECT_EQ(st.SpecialKind, 2);
    EXPECT_EQ(st.TaxPaid(1), 30);
    EXPECT_EQ(st.Cash(1), 970);
    EXPECT_EQ(st.Cash(2), -104);
    EXPECT_EQ(st.TotalAssets(1), 1170);
    EXPECT_FALSE(st.ReenteringQuarter);
    EXPECT_FALSE(st.ReenteredFromLoad);

    // The next quarter start is an ordinary one again.
    st.Cash(2) = -100;
    h.random.Add({0.9f});
    h.keys.Press("c");
    QuarterStart(game);
    EXPECT_EQ(st.Cash(2), -104);
    EXPECT_EQ(st.Quarter, 2);
}

TEST_F(QuarterScenarioTest, AfterALoadTheRepeatedStartDrawsANewOfferButShowsNoOutcome) {
    SetUpTraders(1);
    GameState& st = game.st;
    st.Year = 3;  // stepped back from year 4 quarter 1
    st.Quarter = 4;
    st.TotalAssets(1) = 1500;
    st.SpecialKind = 3;  // stale values the file does not carry
    st.SpecialReturn = 0;
    st.ReenteringQuarter = true;
    st.ReenteredFromLoad = true;
    h.random.Add({0.2f, 0.8f});  // kind 4
    EXPECT_EQ(QuarterStart(game), Step::ContinueOrSave);
    EXPECT_EQ(h.random.taken, 2);
    EXPECT_EQ(RowAfterPresent(2), std::string(40, ' '));
    EXPECT_TRUE(h.speaker.Tunes().empty());
    EXPECT_EQ(Row(22).substr(0, 34), "SPEC INV OPPORTUNITY: SPECIAL FOUR");
    EXPECT_EQ(st.Year, 4);
    EXPECT_EQ(st.Quarter, 1);
    EXPECT_EQ(st.TaxPaid(1), 0);
    EXPECT_EQ(st.Cash(1), 1000);
    EXPECT_FALSE(st.ReenteringQuarter);
    EXPECT_FALSE(st.ReenteredFromLoad);
}

}  // namespace
}  // namespace quandril
