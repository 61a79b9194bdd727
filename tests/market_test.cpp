#include <gtest/gtest.h>

#include "rules/control.h"
#include "rules/market.h"
#include "cycle/quarter_cycle.h"
#include "support/cycle_helpers.h"
#include "support/fixture.h"

namespace quandril {
namespace {

class MarketTest : public test::GameTest {
protected:
    MarketTest() { SetUpTraders(1); }
    GameState& st = game.st;
};

TEST_F(MarketTest, PricesMoveByTrendAndDriftRoundedWithAFloorOfOne) {
    struct Case {
        float price, dir, swing, drift, r3, expected;
    };
    // One investment per case, each in a running trend (one draw each).
    const Case cases[] = {
        {100, 1, 10, 2, 0.5f, 107},
        {3, -1, 20, 0, 0.5f, 3},     // -0.3 rounds to no move: small prices stall
        {1, -1, 10, 0, 0.9f, 1},     // a negative move at the floor
        {2, -1, 0, -100, 0.5f, 1},   // would reach 0: cut to 1
        {100, 1, 0, -2.5f, 0.5f, 98},  // -2.5 rounds up to -2
        {100, 1, 0, 2.5f, 0.5f, 103},  // +2.5 rounds up to +3
        {100, -1, 10, 0, 0.5f, 95},
        {50, -1, 10, 4, 0.25f, 51},  // (-2.5 + 4) % of 50 = 0.75
        {200, 1, 0, 0, 0.99f, 200},
        {150, 1, 0, 0, 0.5f, 150},
    };
    for (int k = 1; k <= 10; ++k) {
        const Case& c = cases[k - 1];
        st.Price(k) = c.price;
        st.TrendDir(k) = c.dir;
        st.TrendLeft(k) = 5;
        st.SwingPct(k) = c.swing;
        st.DriftPct(k) = c.drift;
        h.random.Add({c.r3});
    }
    SimulateMarket(game.st, game.random());
    EXPECT_EQ(h.random.taken, 10);
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(st.Price(k), cases[k - 1].expected);
        EXPECT_EQ(st.PrevPrice(k), cases[k - 1].price);
        EXPECT_EQ(st.TrendLeft(k), 4);
        EXPECT_EQ(st.TrendDir(k), cases[k - 1].dir);
        EXPECT_EQ(st.PriceHistory(k, 2), cases[k - 1].expected);
    }
    EXPECT_EQ(st.HistoryNext, 3);
    EXPECT_EQ(st.AdviceFee, 8);  // 150: 7.5 + 0.5 floored
}

TEST_F(MarketTest, ANewTrendDrawsLengthThenDirectionThenTheMove) {
    for (int k = 1; k <= 10; ++k) {
        st.TrendSpread(k) = 4;
        st.TrendMin(k) = 1;
        st.SwingPct(k) = 10;
        st.DriftPct(k) = 0;
        st.Price(k) = 100;
        // r1 (length 2), r2 (rising above 0.5), r3 (half the swing)
        h.random.Add({0.25f, k == 3 ? 0.5f : 0.75f, 0.5f});
    }
    st.TrendSpread(10) = 0;  // a length of 0 lasts one quarter
    st.TrendMin(10) = 0;
    SimulateMarket(game.st, game.random());
    EXPECT_EQ(h.random.taken, 30);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(st.TrendLeft(k), 1);
        EXPECT_EQ(st.TrendDir(k), k == 3 ? -1 : 1);  // exactly 0.5 falls
        EXPECT_EQ(st.Price(k), k == 3 ? 95 : 105);
        EXPECT_EQ(st.PriceHistory(k, 2), st.Price(k));
    }
    EXPECT_EQ(st.TrendLeft(10), -1);
    EXPECT_EQ(st.HistoryNext, 3);
    EXPECT_FALSE(st.HistoryFull);

    // Next step: investments 1-9 go on (one draw each), 10 starts again.
    test::AddDraws(h.random, 9, 0.5f);
    h.random.Add({0.9f, 0.1f, 0.5f});
    SimulateMarket(game.st, game.random());
    EXPECT_EQ(h.random.taken, 30 + 12);
    EXPECT_EQ(st.TrendLeft(1), 0);
    EXPECT_EQ(st.TrendDir(10), -1);
    EXPECT_EQ(st.Price(1), 110);  // 105 + 5.25 rounded
}

TEST_F(MarketTest, AWholeStepDrawsEveryTrendFirstThenTheSpecialsTwo) {
    st.SkipNewsReport = true;
    st.SpecialKind = 4;
    st.SpecialStake(1) = 100;
    st.Cash(1) = 900;
    for (int k = 1; k <= 10; ++k) {
        st.Price(k) = 100;
        st.SwingPct(k) = 10;
        st.TrendSpread(k) = 4;
        st.TrendMin(k) = 1;
        // Odd investments run on (r3 only); even ones start a trend (r1, r2, r3).
        const bool starts = k % 2 == 0;
        st.TrendLeft(k) = starts ? 0.0f : 3.0f;
        st.TrendDir(k) = starts ? -1.0f : 1.0f;
        if (starts) h.random.Add({0.5f, 0.6f});  // length 3, rising
        h.random.Add({0.1f * static_cast<float>(k) - 0.03f});  // a move of k - 0.3 dollars
    }
    h.random.Add({0.5f, 0.9f});  // the special: factor 1.75, no loss
    EXPECT_EQ(MarketStep(game), Step::QuarterStart);
    EXPECT_EQ(h.random.taken, 5 + 15 + 2);
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(st.Price(k), 100.0f + static_cast<float>(k));
        EXPECT_EQ(st.TrendDir(k), 1.0f);
        EXPECT_EQ(st.TrendLeft(k), 2.0f);
    }
    EXPECT_FLOAT_EQ(st.SpecialReturn, 1.75f);
    EXPECT_EQ(st.Cash(1), 1075.0f);
}

TEST_F(MarketTest, HistoryFillsAfter31StepsThenShiftsBySlot) {
    for (int k = 1; k <= 10; ++k) st.TrendMin(k) = 1000;  // one long trend
    test::AddDraws(h.random, 30 + 33 * 10, 0.5f);
    for (int step = 1; step <= 33; ++step) {
        st.Price(1) = static_cast<float>(1000 + step);  // swings and drifts 0: the price stays
        SimulateMarket(game.st, game.random());
        if (step == 30) {
            EXPECT_EQ(st.HistoryNext, 32);
            EXPECT_FALSE(st.HistoryFull);
        }
        if (step == 31) {
            EXPECT_EQ(st.HistoryNext, 32);
            EXPECT_TRUE(st.HistoryFull);
            EXPECT_EQ(st.PriceHistory(1, 1), 100);   // the start price
            EXPECT_EQ(st.PriceHistory(1, 2), 1001);
            EXPECT_EQ(st.PriceHistory(1, 32), 1031);
        }
    }
    // Steps 32 and 33 shifted twice before writing slot 32.
    EXPECT_EQ(st.PriceHistory(1, 1), 1002);
    EXPECT_EQ(st.PriceHistory(1, 30), 1031);
    EXPECT_EQ(st.PriceHistory(1, 31), 1032);
    EXPECT_EQ(st.PriceHistory(1, 32), 1033);
    EXPECT_EQ(st.PriceHistory(2, 1), 50);
    EXPECT_EQ(st.HistoryNext, 32);
}

TEST_F(MarketTest, AdviceFeeIsFivePercentOfTheMoneyMarketRounded) {
    const std::pair<float, float> cases[] = {{150, 8}, {130, 7}, {129, 6}, {1, 0}};
    for (auto [price, fee] : cases) {
        st.Price(10) = price;
        test::AddDraws(h.random, 30, 0.5f);
        SimulateMarket(game.st, game.random());
        EXPECT_EQ(st.AdviceFee, fee) << price;
    }
}

TEST_F(MarketTest, ControlDividendsPayEqualHoldersAndMarkTheLater) {
    SetUpTraders(2);
    st.SkipNewsReport = true;
    st.Price(2) = 50;
    st.Shares(1, 2) = 600;  // two equal halves: both qualify
    st.Shares(2, 2) = 600;
    st.Shares(1, 1) = 400;  // everything there is, but below the minimum
    st.Shares(1, 3) = 700;  // more than trader 2, less than 2 and the absent 3
    st.Shares(2, 3) = 600;
    st.Shares(3, 3) = 200;
    st.Price(3) = 1000;
    st.Shares(2, 4) = 1000;  // 1000 x 10 x 0.00005 = 0.5, truncated
    st.ControlMark(5) = " 1";  // from the last quarter: reset first
    st.SpecialStake(1) = 5;    // no offer: cleared, not paid
    test::AddDraws(h.random, 30, 0.5f);
    EXPECT_EQ(MarketStep(game), Step::QuarterStart);
    EXPECT_EQ(st.Cash(1), 1001);
    EXPECT_EQ(st.Cash(2), 1001);
    EXPECT_EQ(st.ControlMark(1), " ");
    EXPECT_EQ(st.ControlMark(2), " 2");
    EXPECT_EQ(st.ControlMark(3), " ");
    EXPECT_EQ(st.ControlMark(4), " 2");
    EXPECT_EQ(st.ControlMark(5), " ");
    EXPECT_EQ(st.SpecialStake(1), 0);
    EXPECT_EQ(h.speaker.Tones(60.0f), 0);  // the news report was skipped
}

TEST_F(MarketTest, ALargeControllingHoldingPaysFivePercentInThousands) {
    st.Shares(1, 1) = 10000;  // 1,000,000 dollars at 100
    PayControlDividends(st);
    EXPECT_EQ(st.Cash(1), 1050);
    EXPECT_EQ(st.ControlMark(1), " 1");
}

}  // namespace
}  // namespace quandril
