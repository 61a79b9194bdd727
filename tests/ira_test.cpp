#include <gtest/gtest.h>

#include "support/turn_helpers.h"

namespace quandril {
namespace {

using test::Padded;

const std::string kNotYet = ">>>NO IRA TRANSACTIONS UNTIL QTR 4<<< ";
const std::string kNoMore = ">>NO MORE IRA TRANSACTIONS THIS YEAR<<";

class IraTest : public test::TurnTest {
protected:
    IraTest() { Fourth(1000, 0); }
    // Trader 1 of two in the fourth quarter with this cash and IRA.
    void Fourth(float cash, float iraShares) {
        Cast(2);
        st().Quarter = 4;
        st().Cash(1) = cash;
        st().IraShares(1) = iraShares;
    }
};

TEST_F(IraTest, OnlyInTheFourthQuarterAndOnceATurn) {
    for (float quarter : {1.0f, 2.0f, 3.0f}) {
        Fourth(1000, 0);
        st().Quarter = quarter;
        Type({"IRA/B/10", "ira/b/10"});
        Quiet(1);
        RunTurns();
        const auto prompts = Prompts();
        ASSERT_EQ(prompts.size(), 3u);
        EXPECT_EQ(prompts[1][20], Padded(kNotYet)) << quarter;
        EXPECT_EQ(prompts[2][20], Padded(kNoMore)) << quarter;
        EXPECT_FLOAT_EQ(st().IraShares(1), 0) << quarter;
        EXPECT_FLOAT_EQ(st().StatementCount, 1) << quarter;  // refusals skip the footer
    }
    Fourth(1000, 0);
    Type({"IRA/B/10", "IRA/B/10"});
    Quiet(2);
    RunTurns();
    EXPECT_EQ(Message(), Padded(kNoMore));
    EXPECT_FLOAT_EQ(st().IraShares(1), 10);
}

TEST_F(IraTest, PurchasesAreCappedBeforeTheCashTest) {
    struct Case {
        float cash;
        bool completes;
        float cashAfter, iraAfter;
    };
    const Case cases[] = {
        {300, true, 100, 2000},  // 360 may be spent: 2000 shares fit, 5000 would not
        {100, false, 100, 0},    // 120 may be spent: not even 2000
    };
    for (const auto& c : cases) {
        Fourth(c.cash, 0);
        Type({"IRA/B/5000", "IRA/S/1"});
        Quiet(2);
        RunTurns();
        EXPECT_FLOAT_EQ(st().Cash(1), c.cashAfter) << c.cash;
        EXPECT_FLOAT_EQ(st().IraShares(1), c.iraAfter) << c.cash;
        // Refused or not, the command of the turn is used up.
        EXPECT_EQ(Message(), Padded(kNoMore)) << c.cash;
        EXPECT_EQ(Prompts()[1][20], Padded(c.completes ? "" : ">>>NOT ENOUGH CASH FOR TRANSACTION<<<")) << c.cash;
    }
}

TEST_F(IraTest, FiguresAtAPriceOfFifty) {
    struct Case {
        std::string command;
        float iraBefore, cashAfter, iraAfter;
    };
    const Case cases[] = {
        {"IRA/S/1000", 3000, 1045, 2000},  // INT(45 + 0.5)
        {"IRA/B/1000", 0, 950, 1000},
        {"IRA/s/5000", 700, 1032, 0},      // more than held: the holding (31.5 rounds to 32)
        {"IRA/S/10", 0, 1000, 0},          // an empty IRA: completes, nothing changes
        {"IRA/B/A", 0, 1000, 0},           // "A" reads as 0
    };
    for (const auto& c : cases) {
        Fourth(1000, c.iraBefore);
        st().Price(10) = 50;
        Type({c.command});
        Quiet(2);
        RunTurns();
        EXPECT_EQ(h.random.taken, 2) << c.command;
        EXPECT_FLOAT_EQ(st().Cash(1), c.cashAfter) << c.command;
        EXPECT_FLOAT_EQ(st().IraShares(1), c.iraAfter) << c.command;
        EXPECT_TRUE(st().IraUsed) << c.command;
    }
    // The notice values the IRA at the money-market price.
    EXPECT_EQ(Row(22), Padded(">>>IRA=  0  SHRS  VAL= $ 0 <<<"));
}

}  // namespace
}  // namespace quandril
