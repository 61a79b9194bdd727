#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rules/trader_events.h"
#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

constexpr float kLastDraw = 0.99999994f;  // the largest draw below 1

class TraderEventTest : public test::TurnTest {
protected:
    // Trader 1 of two (no interest), quarter 2, with this cash and the rest of
    // a 1000 total in the money market; the first display draws an event.
    void EventAtFirstDisplay(float cash, const std::vector<float>& eventDraws) {
        Cast(2);
        st().Cash(1) = cash;
        st().Shares(1, 10) = (1000 - cash) * 10;
        Draws({0.15f});  // just under the chance
        for (float d : eventDraws) h.random.Add({d});
        RunTurns();
    }
};

TEST_F(TraderEventTest, TheTwentyTextsByRole) {
    struct Case {
        const char* name;
        float cash;
        std::vector<float> draws;  // r1 message, r2 amount, r3 kind, then r4/r5 or r6
        std::string message;
        float cashAfter;
    };
    const Case cases[] = {
        {"ordinary windfall", 500, {0.0f, 0.0f, 0.6f, 0.02f}, "WIN 1 $ 10000", 510},
        {"ninth windfall", 500, {0.9f, 0.0f, 0.99f, 0.5f}, "WIN 9 $ 10000", 510},
        // sqrt(10 x 1000) = 100
        {"cash windfall", 1000, {0.0f, 0.0f, 0.6f, 0.019f, 0.49f}, "WIN 9 $ 100000", 1100},
        {"million", 1000, {0.0f, 0.0f, 0.6f, 0.019f, 0.5f}, "MILLION $ 1000000", 2000},
        {"million without cash", 0, {0.0f, 0.0f, 0.6f, 0.0f, 0.0f}, "MILLION $ 1000000", 1000},
        {"million in debt", -50, {0.0f, 0.0f, 0.6f, 0.0f, 0.0f}, "MILLION $ 1000000", 950},
        {"ordinary loss", 500, {0.5f, 0.0f, 0.59f, 0.05f}, "LOSS 15 $ 10000", 490},
        {"loss into debt", 5, {0.99f, kLastDraw, 0.0f, 0.9f}, "LOSS 19 $ 50000", -45},
        {"all cash", 300, {0.0f, 0.0f, 0.0f, 0.049f}, "ALL CASH $ 300000", 0},
        {"no cash to lose", 0, {0.0f, 0.0f, 0.0f, 0.0f}, "LOSS 11 $ 10000", -10},
    };
    for (const auto& c : cases) {
        EventAtFirstDisplay(c.cash, c.draws);
        EXPECT_EQ(Row(22), Padded(c.message)) << c.name;
        EXPECT_FLOAT_EQ(st().Cash(1), c.cashAfter) << c.name;
        EXPECT_TRUE(h.random.draws.empty()) << c.name;  // every draw in its place, no more
        // The valuation on the same screen includes the new cash.
        EXPECT_FLOAT_EQ(st().TotalAssets(1), 1000 - c.cash + c.cashAfter) << c.name;
        const bool windfall = c.message.rfind("WIN", 0) == 0 || c.message.rfind("MILLION", 0) == 0;
        EXPECT_EQ(CellAt(22, 1).fg, windfall ? 2 : 4) << c.name;
        EXPECT_EQ(CellAt(20, 2).fg, 0) << c.name;  // normal colours afterwards
    }
}

TEST_F(TraderEventTest, OrdinaryAmountsFollowTheMoneyMarketPrice) {
    struct Case {
        float price, r2, amount;
    };
    const Case cases[] = {{100, 0.0f, 10}, {100, kLastDraw, 50}, {250, 0.0f, 25}, {250, kLastDraw, 125}};
    for (const auto& c : cases) {
        Cast(2);
        st().Price(10) = c.price;
        Draws({0.15f, 0.0f, c.r2, 0.7f, 0.5f});
        RunTurns();
        EXPECT_FLOAT_EQ(st().Cash(1), 1000 + c.amount) << c.price << " " << c.r2;
        EXPECT_EQ(Row(22), Padded("WIN 1 $ " + test::Num(c.amount * 1000))) << c.price;
    }
}

TEST_F(TraderEventTest, TheChanceIsBelowSixteenHundredths) {
    Cast(2);
    Draws({0.16f});
    RunTurns();
    EXPECT_EQ(h.random.taken, 1);
    EXPECT_EQ(Row(22), Padded(""));
    EXPECT_FLOAT_EQ(st().Cash(1), 1000);
}

TEST_F(TraderEventTest, NoEventInTheFourthQuarterThoughTheChanceIsDrawn) {
    Cast(2);
    st().Quarter = 4;
    Type({"AAA/B/0"});
    Draws({0.0f, 0.0f});
    RunTurns();
    EXPECT_EQ(h.random.taken, 2);
    EXPECT_FLOAT_EQ(st().Cash(1), 1000);
    EXPECT_EQ(Row(22), Padded(">>>IRA=  0  SHRS  VAL= $ 0 <<<"));
}

TEST_F(TraderEventTest, FirstQuarterSparesOnlyTheValuationRightAfterTheFirstDisplay) {
    Cast(2);
    st().Quarter = 1;
    Type({"AAA/B/0", "AAA/B/0"});
    Draws({0.99f,                     // first display: no event
           0.0f,                      // right after it: spared, no event draws
           0.0f, 0.0f, 0.0f, 0.6f, 0.5f});  // the next one: WIN 1
    RunTurns();
    EXPECT_TRUE(h.random.draws.empty());
    EXPECT_FLOAT_EQ(st().Cash(1), 1010);
    EXPECT_EQ(Row(22), Padded("WIN 1 $ 10000"));

    // The first display itself may have one.
    Cast(2);
    st().Quarter = 1;
    Draws({0.0f, 0.0f, 0.0f, 0.6f, 0.5f});
    RunTurns();
    EXPECT_FLOAT_EQ(st().Cash(1), 1010);
}

TEST_F(TraderEventTest, TheMessageLastsUntilTheNextEntry) {
    Cast(2);
    Type({"xyz"});
    Draws({0.0f, 0.0f, 0.0f, 0.6f, 0.5f});
    RunTurns();
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[0][21], Padded("WIN 1 $ 10000"));
    EXPECT_EQ(Prompts()[1][21], Padded(""));
}

TEST(CashWindfall, RareAndModestBesideTheMillion) {
    EXPECT_FLOAT_EQ(CashWindfall(10 * 1000.0f), 100);   // $100,000 at $1,000,000
    EXPECT_FLOAT_EQ(CashWindfall(10 * 10.0f), 10);
    EXPECT_LT(CashWindfall(10 * 90000.0f), 1000.0f);   // below the million up to $90 million
    EXPECT_FLOAT_EQ(CashWindfall(10 * 500.0f), std::sqrt(5000.0f));  // not rounded
}

}  // namespace
}  // namespace quandril
